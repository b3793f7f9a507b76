#pragma once

#include "core/TextRange.h"

#include <QList>

#include <map>
#include <optional>

// The comments and strings already found in a text, which later modes and keywords must
// not touch. Kept sorted and disjoint so each test is a lookup, not a scan: a long block
// holds thousands of them.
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
    bool isEmpty() const { return m_ends.empty(); }

private:
    std::map<qsizetype, qsizetype> m_ends; // start -> end
};
