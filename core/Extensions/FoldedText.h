#pragma once

#include "core/Extensions/Utf8Text.h"

#include <QByteArray>
#include <QString>

// A folded term made ready for a search of many folded texts: its UTF-8 encoded once, not once
// per text.
class FoldedTerm {
public:
    explicit FoldedTerm(const QString &folded);

    const QString &text() const { return m_text; }

private:
    friend class FoldedText;
    QString m_text;
    QByteArray m_utf8;
    // False for a lone surrogate, which no stored UTF-8 text holds.
    bool m_encodable = true;
};

// A text folded for the search (foldForSearch), kept in UTF-8: in most notes nearly every
// character is ASCII, so the search's copy of every text costs about half of a second UTF-16
// copy. UTF-8 keeps code points whole, so a byte match is a character match; a text with a lone
// surrogate, which UTF-8 cannot hold, stays in UTF-16.
class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(const QString &folded);

    bool isEmpty() const { return m_text.isEmpty(); }
    // The UTF-8 bytes, shared; empty for a text kept in UTF-16.
    const QByteArray &utf8() const { return m_text.utf8(); }
    // Whether the folded term occurs in it, as QString::contains would answer.
    bool contains(const QString &foldedTerm) const { return contains(FoldedTerm(foldedTerm)); }
    bool contains(const FoldedTerm &term) const;

private:
    Utf8Text m_text;
};
