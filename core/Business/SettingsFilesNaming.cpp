/*
 * Makes a base name for a new note file from the chosen scheme: a fixed text, the current time or
 * a random UUID.
 */
#include "core/Business/SettingsFilesNaming.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

namespace {
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
}

QString getName(SettingsFilesNaming naming) {
    switch (naming) {
    case SettingsFilesNaming::untitledNote:
        return QStringLiteral("Untitled Note");
    case SettingsFilesNaming::date:
        return QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMddHHmmss"));
    case SettingsFilesNaming::altDate: {
        // "a" must give the fixed markers AM and PM whatever the user's locale says.
        const QDateTime now = QDateTime::currentDateTime();
        const QTime time = now.time();
        // "hh" without a marker in the format counts to 23, so the hour is reduced first: 0
        // becomes 12 with AM, 12 stays 12 with PM, and 15 becomes 3, written 03.
        const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        const QString marker = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        const QLocale locale;
        return locale.toString(now.date(), QStringLiteral("yyyy-MM-dd ")) +
               locale.toString(QTime(hour12, time.minute(), time.second()), QStringLiteral("hh.mm.ss ")) + marker;
    }
    case SettingsFilesNaming::uuid:
    // Both renaming schemes start out with a UUID as well.
    case SettingsFilesNaming::autoRename:
    case SettingsFilesNaming::autoRenameNew:
        break;
    }
    return newUuid();
}
