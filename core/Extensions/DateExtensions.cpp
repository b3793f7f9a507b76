#include "core/Extensions/DateExtensions.h"

std::optional<QDateTime> removeNanoseconds(const QDateTime &date) {
    if (!date.isValid())
        return std::nullopt;
    // Cut on the absolute time rather than rebuilding from local calendar fields: every zone
    // offset is a whole number of seconds, and rebuilding would shift a date in the repeated
    // hour at the end of daylight saving time by an hour.
    const qint64 msecs = date.toMSecsSinceEpoch();
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    QDateTime result = QDateTime::fromSecsSinceEpoch(seconds);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

bool isGreaterThan(const QDateTime &date, const QDateTime &other) {
    const auto first = removeNanoseconds(date);
    const auto second = removeNanoseconds(other);
    if (!first || !second)
        return false;
    return *first > *second;
}
