/*
 * Takes URL paths apart and puts them together again as text, without asking the disk. Each
 * function gets the decoded path, works on it, and, when it answers with a URL, rebuilds that from
 * the original so that a non-file URL keeps its other parts.
 */
#include "core/Extensions/UrlPaths.h"

#include <QDir>

namespace {

QString pathOf(const QUrl &url) {
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

// A URL without a scheme comes back as a file URL. File URLs are built anew from the path, so a
// query or fragment is lost.
QUrl withPath(const QUrl &url, const QString &path) {
    if (url.isLocalFile() || url.scheme().isEmpty())
        return QUrl::fromLocalFile(path);
    QUrl result = url;
    // Decoded mode takes a "%" in a file name literally.
    result.setPath(path, QUrl::DecodedMode);
    return result;
}

// The path without trailing slashes, except for the root itself.
QString trimmedPath(const QUrl &url) {
    QString path = pathOf(url);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

qsizetype extensionDot(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? -1 : dot;
}

} // namespace

QUrl standardized(const QUrl &url) {
    const QString path = pathOf(url);
    if (path.isEmpty())
        return url;
    // A note keeps the URL, which keeps this path as it is: of the exact size, not with the
    // room the path was built in.
    QString clean = QDir::cleanPath(path);
    clean.squeeze();
    return withPath(url, clean);
}

QString standardizedPath(const QUrl &url) {
    return standardized(url).path(QUrl::FullyDecoded);
}

QString lastPathComponent(const QUrl &url) {
    const QString path = trimmedPath(url);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString pathExtension(const QUrl &url) {
    return nameExtension(lastPathComponent(url));
}

QString nameExtension(const QString &name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString lastPathComponentWithoutExtension(const QUrl &url) {
    const QString name = lastPathComponent(url);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QUrl deletingLastPathComponent(const QUrl &url) {
    const QString path = trimmedPath(url);
    const qsizetype slash = path.lastIndexOf(u'/');
    // A bare relative name such as "a.md" has "." as its parent.
    if (slash < 0)
        return withPath(url, QStringLiteral("."));
    // The parent of "/a" is "/", where left(0) would give an empty path.
    return withPath(url, slash == 0 ? QStringLiteral("/") : path.left(slash));
}

QUrl appendingPathComponent(const QUrl &url, const QString &component) {
    const QString path = trimmedPath(url);
    if (path.isEmpty())
        return withPath(url, component);
    // After trimming, only the root still ends in "/".
    return withPath(url, path.endsWith(u'/') ? path + component : path + u'/' + component);
}

std::optional<QString> pathInside(const QString &folder, const QString &relative) {
    QString base = QDir::cleanPath(folder);
    // The closing slash stops a sibling from passing: with "/n/" as base, "../nx/a" resolves to
    // "/nx/a" and is refused.
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString path = QDir::cleanPath(base + relative);
    // The size test matters for the root, where "." resolves to the base itself.
    if (!path.startsWith(base) || path.size() == base.size())
        return std::nullopt;
    return path;
}
