/*
 * Keeps a sorted array of ranges that share no unit and answers whether a position or range
 * touches one of them. Both tests look up the first range ending after a position and then check
 * where it starts. Adding joins overlapping ranges, which keeps that search valid, and the walk
 * gives the same answers for positions that only move forward.
 */
#include "core/highlighter/ProtectedRanges.h"

#include <algorithm>
#include <iterator>

ProtectedRanges::ProtectedRanges(const QList<TextRange> &ranges) {
    for (const TextRange &range : ranges)
        add(range);
}

std::vector<TextRange>::const_iterator ProtectedRanges::firstEndingAfter(qsizetype position) const {
    // Disjoint and sorted by start, so sorted by end too.
    return std::upper_bound(m_ranges.cbegin(), m_ranges.cend(), position,
                            [](qsizetype at, const TextRange &range) { return at < range.upperBound(); });
}

std::optional<TextRange> ProtectedRanges::containing(qsizetype position) const {
    // This is the only candidate, since earlier ranges have ended. With [2,5) and [8,10), position
    // 5 finds the second, which starts too late, so the answer is none.
    const auto it = firstEndingAfter(position);
    if (it != m_ranges.cend() && it->location <= position)
        return *it;
    return std::nullopt;
}

bool ProtectedRanges::overlaps(TextRange range) const {
    if (range.length <= 0)
        return false;
    const auto it = firstEndingAfter(range.location);
    return it != m_ranges.cend() && it->location < range.upperBound();
}

void ProtectedRanges::add(TextRange range) {
    if (range.length <= 0)
        return;
    qsizetype start = range.location;
    qsizetype end = range.upperBound();
    // Join every range that overlaps the new one.
    auto first = firstEndingAfter(start);
    // Ranges that only touch stay separate: adding [5,8) next to [2,5) joins nothing.
    auto last = first;
    while (last != m_ranges.cend() && last->location < end) {
        start = std::min(start, last->location);
        end = std::max(end, last->upperBound());
        ++last;
    }
    // Erasing returns the place where the joined range keeps the order.
    const auto at = m_ranges.erase(first, last);
    m_ranges.insert(at, TextRange(start, end - start));
}

void ProtectedRanges::addDisjoint(const std::vector<TextRange> &ranges) {
    if (ranges.empty())
        return;
    // The preconditions are not checked here; overlapping input would break the searches.
    std::vector<TextRange> merged;
    merged.reserve(m_ranges.size() + ranges.size());
    std::merge(m_ranges.cbegin(), m_ranges.cend(), ranges.cbegin(), ranges.cend(), std::back_inserter(merged),
               [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    m_ranges = std::move(merged);
}

std::vector<TextRange>::const_iterator ProtectedRanges::Walk::firstEndingAfter(qsizetype position) {
    // Mostly the answer is the last one or close after it.
    if (m_at != m_ranges.cend() && m_at->upperBound() <= position)
        m_at = std::upper_bound(m_at + 1, m_ranges.cend(), position,
                                [](qsizetype at, const TextRange &range) { return at < range.upperBound(); });
    return m_at;
}

std::optional<TextRange> ProtectedRanges::Walk::containing(qsizetype position) {
    const auto it = firstEndingAfter(position);
    if (it != m_ranges.cend() && it->location <= position)
        return *it;
    return std::nullopt;
}

bool ProtectedRanges::Walk::overlaps(TextRange range) {
    if (range.length <= 0)
        return false;
    const auto it = firstEndingAfter(range.location);
    return it != m_ranges.cend() && it->location < range.upperBound();
}
