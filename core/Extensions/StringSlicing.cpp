/*
 * Cuts pieces out of a text by two measures. The TextRange functions count UTF-16 units and either
 * refuse a range that does not fit or clamp it; the character functions turn grapheme offsets into
 * unit offsets through a boundary list built on each call.
 */
#include "core/Extensions/StringSlicing.h"

#include "core/Extensions/Graphemes.h"

#include <algorithm>

namespace {
// Comparing with what is left after the location avoids the sum location + length, which could
// overflow. An empty range at the very end fits: (3, 0) in "abc".
bool fits(const QString &text, TextRange range) {
    return range.location >= 0 && range.length >= 0 && range.location <= text.size() &&
           range.length <= text.size() - range.location;
}
}

QString safeSubstring(const QString &text, TextRange range) {
    if (text.isEmpty() || range.length <= 0)
        return {};
    // A location past the end moves to the last unit, so (5, 2) in "abc" gives "c".
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, text.length() - 1);
    return text.mid(location, std::min(range.length, text.length() - location));
}

std::optional<QString> substring(const QString &text, TextRange range) {
    if (!fits(text, range))
        return std::nullopt;
    return text.mid(range.location, range.length);
}

std::optional<QStringView> substringWith(const QString &text, TextRange range) {
    if (!fits(text, range))
        return std::nullopt;
    return QStringView(text).mid(range.location, range.length);
}

QString characterAt(const QString &text, qsizetype index) {
    return characterRange(text, index, index + 1).toString();
}

QStringView characterRange(const QString &text, qsizetype from, qsizetype to) {
    from = std::max<qsizetype>(from, 0);
    if (to <= from || text.isEmpty())
        return QStringView(text).left(0);
    const QList<qsizetype> bounds = Graphemes::boundaries(text);
    // The list also holds the end of the text, hence one entry more than there are characters. For
    // "abc" from 1 to 9, the offsets become 1 and 3, giving "bc".
    const qsizetype characters = bounds.size() - 1;
    const qsizetype start = bounds[std::min(from, characters)];
    const qsizetype end = bounds[std::min(to, characters)];
    return QStringView(text).mid(start, end - start);
}
