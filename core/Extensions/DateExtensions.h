#pragma once

#include <QDateTime>

#include <optional>

// The date with its fraction of a second dropped; absent for an invalid date.
std::optional<QDateTime> removeNanoseconds(const QDateTime &date);

// Later at whole-second precision, so a file written within the same second as the known
// date does not count as newer. False when either date is invalid.
bool isGreaterThan(const QDateTime &date, const QDateTime &other);
