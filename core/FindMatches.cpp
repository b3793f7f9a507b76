/*
 * Finds a term in a text, steps through the matches with wrap-around and builds the text for
 * replacing them. search() fills the list in ascending order without overlaps, and the other
 * lookups rely on that order for their binary searches. The current match is an index into that
 * list, so each search clears it; restoreCurrent() can then set it again by location.
 */
#include "core/FindMatches.h"

#include "core/Extensions/AttributedStringKey.h"

#include <algorithm>

void FindMatches::search(QStringView text, const QString &term) {
    m_term = term;
    m_ranges.clear();
    m_current.reset();
    if (term.isEmpty())
        return;
    const qsizetype length = term.size();
    // Continues after the whole match: "aa" in "aaaa" is found at 0 and 2, not at 1.
    for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + length, Qt::CaseInsensitive))
        m_ranges.emplace_back(at, length);
}

void FindMatches::restoreCurrent(qsizetype location) {
    const auto found = std::lower_bound(m_ranges.begin(), m_ranges.end(), location,
                                        [](const TextRange &range, qsizetype at) { return range.location < at; });
    // Needs a match starting exactly at the location; otherwise the current match is left as it
    // was.
    if (found != m_ranges.end() && found->location == location)
        m_current = std::size_t(found - m_ranges.begin());
}

std::optional<TextRange> FindMatches::next(qsizetype from) {
    if (m_ranges.empty())
        return std::nullopt;
    std::size_t index = 0;
    if (m_current) {
        // With a current match `from` plays no part. From the last of three, (2 + 1) % 3 leads
        // back to 0.
        index = (*m_current + 1) % m_ranges.size();
    } else {
        const auto found = std::lower_bound(m_ranges.begin(), m_ranges.end(), from,
                                            [](const TextRange &range, qsizetype at) { return range.location < at; });
        // No match at or after `from`: start over at the first.
        index = found == m_ranges.end() ? 0 : std::size_t(found - m_ranges.begin());
    }
    m_current = index;
    return m_ranges[index];
}

std::optional<TextRange> FindMatches::previous(qsizetype from) {
    if (m_ranges.empty())
        return std::nullopt;
    std::size_t index = m_ranges.size() - 1;
    if (m_current) {
        index = *m_current == 0 ? m_ranges.size() - 1 : *m_current - 1;
    } else {
        // The last match that ends before `from`.
        const auto endsBefore = [](const TextRange &range, qsizetype at) { return range.upperBound() <= at; };
        // For matches 0-2, 5-7 and 9-11 and `from` 7, the search stops at index 2, so index 1 is
        // taken. With `from` 1 it stops at the beginning, and the last match stays chosen.
        const auto found = std::lower_bound(m_ranges.begin(), m_ranges.end(), from, endsBefore);
        if (found != m_ranges.begin())
            index = std::size_t(found - m_ranges.begin()) - 1;
    }
    m_current = index;
    return m_ranges[index];
}

// Gives a half-open pair of indexes. A match that merely touches `from` or `to` is left out: with
// matches 0-2, 5-7 and 9-11, the span 6 to 9 gives {1, 2}. Equal indexes mean none.
std::pair<std::size_t, std::size_t> FindMatches::meeting(qsizetype from, qsizetype to) const {
    const auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), from,
                                        [](const TextRange &range, qsizetype at) { return range.upperBound() <= at; });
    // Starting at `first` keeps the pair from ever being reversed.
    const auto last = std::lower_bound(first, m_ranges.end(), to,
                                       [](const TextRange &range, qsizetype at) { return range.location < at; });
    return {std::size_t(first - m_ranges.begin()), std::size_t(last - m_ranges.begin())};
}

std::optional<std::pair<TextRange, AttributedString>>
FindMatches::replacingAll(const AttributedString &text, const std::vector<TextRange> &ranges, const QString &with) {
    // Only the last range is checked against the text, so the ranges must be ascending and must
    // not overlap.
    if (ranges.empty() || ranges.back().upperBound() > text.length())
        return std::nullopt;
    const qsizetype start = ranges.front().location;
    AttributedString result;
    qsizetype at = start;
    for (const TextRange &range : ranges) {
        // Text between two matches is carried over with its attributes.
        if (range.location > at)
            result.append(text.attributedSubstring(TextRange(at, range.location - at)));
        // The term may hold an attachment character: its attachment stays out of plain text.
        AttributedString::Attributes attributes = text.attributes(range.location);
        // The replacement takes the attributes at the match's first character, even when the
        // styling changes within the match.
        attributes.remove(AttributedStringKey::attachment);
        attributes.remove(AttributedStringKey::todo);
        result.append(AttributedString(with, attributes));
        at = range.upperBound();
    }
    // The range is the old span from the first match to the end of the last: matches 2-4 and 6-8
    // give location 2, length 6. One edit of that span replaces them all.
    return std::pair{TextRange(start, at - start), std::move(result)};
}
