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
// checkboxes cost a few sets. Expanding gives back the same text, runs and edited ranges; an
// attachment comes back as a new object with the same fields, as every attachment is its own.
class CompactAttributedString {
public:
    // Absent for a text UTF-8 cannot carry (a lone surrogate) or with a run too long to count.
    static std::optional<CompactAttributedString> of(const AttributedString &text);

    AttributedString expanded() const;
    QString string() const;
    qsizetype length() const { return m_length; }
    // Whether any run carries `key`.
    bool hasAttribute(const QString &key) const;
    // What it keeps on the heap, roughly; the shared sets are not counted.
    std::size_t heapBytes() const;

    struct Style;

private:
    struct Run {
        std::uint32_t length;
        std::uint32_t style;
    };
    QByteArray m_text;
    bool m_deflated = false;
    qsizetype m_length = 0;
    std::vector<Run> m_runs;
    std::vector<std::shared_ptr<const Style>> m_styles;
    QList<TextRange> m_edited;
};
