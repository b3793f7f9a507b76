#pragma once

#include <QDateTime>
#include <QString>

// Dates and times for list rows, in the user's locale as it is at the moment of the call.

// The short date form, no time.
QString formatDateForDisplay(const QDateTime &date);
// The short time form, no date.
QString formatTimeForDisplay(const QDateTime &date);
