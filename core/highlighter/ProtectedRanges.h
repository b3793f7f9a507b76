#pragma once

#include "core/TextRange.h"

#include <QList>

#include <optional>
#include <vector>

// The comments and strings already found in a text, which later modes and keywords must
// not touch. Kept sorted and disjoint in one array, so each test is a binary search over
// memory that stays in the cache: a long block holds thousands of them.
class ProtectedRanges {
public:
    ProtectedRanges() = default;
    // Overlapping ranges of the list are joined.
    explicit ProtectedRanges(const QList<TextRange> &ranges);

    // The range whose start is at or before position and whose end is after it.
    std::optional<TextRange> containing(qsizetype position) const;
    // Whether the range shares a unit with any protected range; empty ranges share none.
    bool overlaps(TextRange range) const;
    void add(TextRange range);
    // Adds ranges that are sorted, share no unit with each other and none with those held, in
    // one pass.
    void addDisjoint(const std::vector<TextRange> &ranges);
    bool isEmpty() const { return m_ranges.empty(); }

    // The same tests for positions that never go back, as one mode's pass asks them: each
    // search starts where the last one ended. The ranges must not change meanwhile.
    class Walk {
    public:
        explicit Walk(const ProtectedRanges &ranges) : m_ranges(ranges.m_ranges), m_at(m_ranges.cbegin()) {}
        std::optional<TextRange> containing(qsizetype position);
        bool overlaps(TextRange range);

    private:
        std::vector<TextRange>::const_iterator firstEndingAfter(qsizetype position);

        const std::vector<TextRange> &m_ranges;
        std::vector<TextRange>::const_iterator m_at;
    };

private:
    // The first range that ends after position.
    std::vector<TextRange>::const_iterator firstEndingAfter(qsizetype position) const;

    std::vector<TextRange> m_ranges; // sorted by start; disjoint, none empty
};
