/*
 * Converts to local time before taking the date or time, so a UTC moment near midnight can show
 * the neighbouring day.
 */
#include "core/Extensions/DateFormatting.h"

#include <QLocale>

QString formatDateForDisplay(const QDateTime &date) {
    return QLocale::system().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

QString formatTimeForDisplay(const QDateTime &date) {
    return QLocale::system().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}
