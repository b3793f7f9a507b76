#pragma once

#include "core/TextRange.h"

#include <algorithm>

// The part of range that lies inside a text of textLength units: the location is held to
// 0...textLength and the end to location...textLength. Safe for any values, even none().
inline TextRange clampedRange(TextRange range, qsizetype textLength) {
    const qsizetype location = range.location;
    const qsizetype length = std::max<qsizetype>(range.length, 0);
    const qsizetype start = std::clamp<qsizetype>(location, 0, textLength);
    qsizetype end = textLength;
    if (location < 0)
        end = std::clamp<qsizetype>(location + length, 0, textLength);
    else if (location < textLength && length <= textLength - location)
        end = location + length;
    return TextRange(start, std::max(end, start) - start);
}
