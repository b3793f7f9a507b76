/*
 * Converts both ways through whole milliseconds since the Unix epoch, shifted by one constant.
 * Dates made from seconds are in UTC, whatever zone the original had.
 */
#include "core/Extensions/ReferenceDate.h"

#include <cmath>

namespace {
constexpr qint64 referenceDateMSecsSinceEpoch = 978307200000LL;
// About 285,000 years either way: far inside what QDateTime and a 64-bit count of
// milliseconds can hold.
constexpr double limitSeconds = 9.0e12;
}

double timeIntervalSinceReferenceDate(const QDateTime &date) {
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateSinceReferenceDate(double seconds) {
    // Comes before llround, whose result is unspecified when it does not fit; at the limit,
    // seconds * 1000 is 9.0e15, which does.
    if (!std::isfinite(seconds) || std::fabs(seconds) > limitSeconds)
        return std::nullopt;
    const auto msecs = static_cast<qint64>(std::llround(seconds * 1000.0));
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs + referenceDateMSecsSinceEpoch, Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
