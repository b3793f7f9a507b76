#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <optional>

// A range of UTF-16 code units in a text: where it starts and how many units it covers.
// Every offset into note text is counted this way, so ranges from the regex engine, the
// attributed text and the editor agree without conversion.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    constexpr TextRange() = default;
    constexpr TextRange(qsizetype loc, qsizetype len) : location(loc), length(len) {}

    // Marks "no range", as a search that finds nothing reports it.
    static constexpr qsizetype notFound = -1;
    static constexpr TextRange none() { return TextRange(notFound, 0); }

    constexpr qsizetype upperBound() const { return location + length; }
    constexpr bool isNotFound() const { return location == notFound; }
    constexpr bool isEmpty() const { return length == 0; }
    constexpr bool contains(qsizetype index) const { return index >= location && index < upperBound(); }
    constexpr bool contains(const TextRange &other) const {
        return other.location >= location && other.upperBound() <= upperBound();
    }

    // Overlap of two ranges; nullopt when they share no unit.
    constexpr std::optional<TextRange> intersection(const TextRange &other) const {
        const qsizetype start = std::max(location, other.location);
        const qsizetype end = std::min(upperBound(), other.upperBound());
        if (end <= start)
            return std::nullopt;
        return TextRange(start, end - start);
    }
    constexpr bool intersects(const TextRange &other) const { return intersection(other).has_value(); }

    // The part inside a text of that length: the location limited to the text, the end to
    // between the location and the text's end.
    constexpr TextRange clampedTo(qsizetype textLength) const {
        const qsizetype start = std::clamp<qsizetype>(location, 0, textLength);
        return TextRange(start, std::clamp<qsizetype>(upperBound(), start, textLength) - start);
    }

    // Smallest range covering both.
    constexpr TextRange unionWith(const TextRange &other) const {
        const qsizetype start = std::min(location, other.location);
        const qsizetype end = std::max(upperBound(), other.upperBound());
        return TextRange(start, end - start);
    }

    friend constexpr bool operator==(const TextRange &a, const TextRange &b) = default;
};

// `range` overlaps at least one of `ranges`.
inline bool intersectsAny(const TextRange &range, const QList<TextRange> &ranges) {
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const TextRange &other) { return range.intersects(other); });
}

// The ranges, in their order, with what lies in `removed` cut out of them.
inline QList<TextRange> rangesWithout(const QList<TextRange> &ranges, TextRange removed) {
    QList<TextRange> left;
    left.reserve(ranges.size() + 1);
    for (const TextRange &range : ranges) {
        if (range.upperBound() <= removed.location || range.location >= removed.upperBound()) {
            left.append(range);
            continue;
        }
        if (range.location < removed.location)
            left.append(TextRange(range.location, removed.location - range.location));
        if (range.upperBound() > removed.upperBound())
            left.append(TextRange(removed.upperBound(), range.upperBound() - removed.upperBound()));
    }
    return left;
}

// The ranges in text order, those that overlap or touch joined into one.
inline QList<TextRange> joinedRanges(QList<TextRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    qsizetype kept = 0;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (kept > 0 && ranges[i].location <= ranges[kept - 1].upperBound())
            ranges[kept - 1] = ranges[kept - 1].unionWith(ranges[i]);
        else
            ranges[kept++] = ranges[i];
    }
    ranges.resize(kept);
    return ranges;
}
