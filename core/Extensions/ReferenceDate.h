#pragma once

#include <QDateTime>

#include <optional>

// Points in time as seconds since 2001-01-01 00:00:00 UTC, the form the notes cache keeps.
// Precision is that of QDateTime: whole milliseconds.

// 0 for an invalid date.
double timeIntervalSinceReferenceDate(const QDateTime &date);
// Absent for a value that is not finite or lies outside the dates QDateTime can hold.
std::optional<QDateTime> dateSinceReferenceDate(double seconds);
