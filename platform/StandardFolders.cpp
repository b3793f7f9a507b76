/*
 * Works out where the app keeps its settings, data, caches and documents, by adding its folder
 * name to the standard locations. The paths are just computed; ensure() is what creates a folder.
 */
#include "platform/StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const QString kAppFolder = QStringLiteral("Quirnel");

QString underLocation(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + kAppFolder;
}
}

namespace StandardFolders {

QString home() {
    return QDir::homePath();
}

QString configuration() {
    return underLocation(QStandardPaths::GenericConfigLocation);
}

QString applicationSupport() {
    return underLocation(QStandardPaths::GenericDataLocation);
}

QString caches() {
    return underLocation(QStandardPaths::GenericCacheLocation);
}

QString documents() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty text when it cannot determine the location.
    return location.isEmpty() ? home() + QStringLiteral("/Documents") : location;
}

QString defaultStorageRoot() {
    return documents() + QLatin1Char('/') + kAppFolder;
}

// Creates missing parents too, and an existing folder counts as success. An empty path is refused.
bool ensure(const QString &path) {
    return !path.isEmpty() && QDir().mkpath(path);
}

}
