#include "core/highlighter/ProtectedRanges.h"

#include <algorithm>

ProtectedRanges::ProtectedRanges(const QList<TextRange> &ranges) {
    for (const TextRange &range : ranges)
        add(range);
}

std::optional<TextRange> ProtectedRanges::containing(qsizetype position) const {
    auto it = m_ends.upper_bound(position);
    if (it == m_ends.begin())
        return std::nullopt;
    --it;
    if (it->second > position)
        return TextRange(it->first, it->second - it->first);
    return std::nullopt;
}

bool ProtectedRanges::overlaps(TextRange range) const {
    if (range.length <= 0 || m_ends.empty())
        return false;
    // The last range starting before the range's end is the only candidate, as they are disjoint.
    auto it = m_ends.lower_bound(range.upperBound());
    if (it == m_ends.begin())
        return false;
    --it;
    return it->second > range.location && it->second > it->first;
}

void ProtectedRanges::add(TextRange range) {
    if (range.length <= 0)
        return;
    qsizetype start = range.location;
    qsizetype end = range.upperBound();
    // Join every range that overlaps the new one.
    auto it = m_ends.upper_bound(start);
    if (it != m_ends.begin()) {
        auto before = std::prev(it);
        if (before->second > start)
            it = before;
    }
    while (it != m_ends.end() && it->first < end) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        it = m_ends.erase(it);
    }
    m_ends.emplace(start, end);
}
