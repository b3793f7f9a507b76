/*
 * Compares paths by their text after making them absolute and, where the answer depends on it,
 * following links. A prefix counts only up to a slash, so /a/bc is not inside /a/b.
 */
#include "platform/PathContainment.h"

#include <QDir>
#include <QFileInfo>

namespace PathContainment {

QString resolvedPath(const QString &path) {
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString rest;
    // Climbs to the nearest existing ancestor and collects the missing names. If /home/link points
    // to /data, /home/link/new/x gives rest "/new/x" and the result /data/new/x.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(u'/' + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool isSameOrInside(const QString &inner, const QString &outer) {
    const QString in = resolvedPath(inner);
    const QString out = resolvedPath(outer);
    // The root already ends in a slash; adding another would make a prefix that matches nothing.
    return in == out || in.startsWith(out.endsWith(u'/') ? out : out + u'/');
}

bool isFileInside(const QString &file, const QString &folder) {
    // Empty for what does not exist: a dangling link, a loop.
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return false;
    const QString base = resolvedPath(folder);
    return real.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

bool leadsOutThroughLink(const QString &file, const QString &folder) {
    // Links stay unresolved here on purpose: this asks where the path is written, and
    // isFileInside() then asks where it leads.
    const QString written = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    const QString base = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (!written.startsWith(base + u'/'))
        return false;
    return !isFileInside(file, folder);
}

}
