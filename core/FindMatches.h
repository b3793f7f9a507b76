#pragma once

#include "core/AttributedString.h"
#include "core/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

// The matches of a find term in a text and the one stepped to. The term is plain text, case is
// ignored; matches never overlap. Knows nothing of widgets.
class FindMatches {
public:
    // Finds every match of `term`; an empty term finds none. Forgets the current match.
    void search(QStringView text, const QString &term);
    const QString &term() const { return m_term; }
    const std::vector<TextRange> &ranges() const { return m_ranges; }
    // The index of the match stepped to, none right after a search.
    std::optional<std::size_t> current() const { return m_current; }
    // Makes the match at `location` current again after a new search, when there is one.
    void restoreCurrent(qsizetype location);

    // Steps forward from the current match, or from `from` without one; wraps after the last.
    std::optional<TextRange> next(qsizetype from);
    // Steps back from the current match, or from `from` without one; wraps before the first.
    std::optional<TextRange> previous(qsizetype from);

    // The indices [first, last) of the matches that meet [from, to).
    std::pair<std::size_t, std::size_t> meeting(qsizetype from, qsizetype to) const;

    // Every match within `text` replaced by `with`, as one edit: the range from the first match
    // to the end of the last and what takes its place. Text between matches keeps its
    // attributes (attachments among them); each replacement takes those of its match's start.
    static std::optional<std::pair<TextRange, AttributedString>>
    replacingAll(const AttributedString &text, const std::vector<TextRange> &ranges, const QString &with);

private:
    QString m_term;
    std::vector<TextRange> m_ranges;
    std::optional<std::size_t> m_current;
};
