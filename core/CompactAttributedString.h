#pragma once

#include "core/AttributedString.h"
#include "core/TextRange.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// An attributed string kept small while nothing shows or edits it, as the notes of a large
// library are: the text in UTF-8 (deflated when that pays; most notes are ASCII prose) and the
// runs as lengths over attribute sets that all compact strings share, so ten thousand notes'
// checkboxes cost a few sets. Given the search's fold of the text, it keeps no text of its own:
// the fold's bytes, shared, and what tells the text from them (the capitals, and the stretches of
// other than ASCII as they were). Expanding gives back the same text, runs and edited ranges; an
// attachment comes back as a new object with the same fields, as every attachment is its own.
class CompactAttributedString {
public:
    // Absent for a text UTF-8 cannot carry (a lone surrogate) or with a run too long to count.
    // `folded` is empty or foldForSearch(text.string()) in UTF-8 (FoldedText::utf8); a fold that
    // does not fit the text is not used.
    static std::optional<CompactAttributedString> of(const AttributedString &text, const QByteArray &folded = {});

    AttributedString expanded() const;
    QString string() const;
    // The fold it was made over, sharing its bytes; empty when it keeps the text itself.
    QByteArray folded() const { return m_overFold ? m_text : QByteArray(); }
    qsizetype length() const { return m_length; }
    // Whether any run carries `key`.
    bool hasAttribute(const QString &key) const;
    // What it keeps on the heap, roughly; the shared sets are not counted.
    std::size_t heapBytes() const;

    struct Style;

private:
    // The text in UTF-8, deflated or not; or the fold it differs from by m_changes.
    QByteArray m_text;
    bool m_deflated = false;
    bool m_overFold = false;
    QByteArray m_changes;
    qsizetype m_length = 0;
    // Each run as two numbers of seven bits a byte, its length and its set's index: most runs
    // take two or three bytes.
    QByteArray m_runs;
    std::uint32_t m_runCount = 0;
    std::vector<std::shared_ptr<const Style>> m_styles;
    QList<TextRange> m_edited;
};
