#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Path pieces of a URL, with the rules file names follow everywhere in the library: a trailing
// "/" does not count as a component, and a leading dot starts a name rather than an extension.

// The URL with "." and ".." components resolved and repeated or trailing "/" removed.
QUrl standardized(const QUrl &url);
// The decoded path of the standardized URL.
QString standardizedPath(const QUrl &url);

// The last component of the path ("" for an empty path, "/" for the root).
QString lastPathComponent(const QUrl &url);
// The text after the last dot of the last component; "" when there is none.
QString pathExtension(const QUrl &url);
// The same for a file's name.
QString nameExtension(const QString &name);
// The last component without its extension and the dot before it.
QString lastPathComponentWithoutExtension(const QUrl &url);

QUrl deletingLastPathComponent(const QUrl &url);
QUrl appendingPathComponent(const QUrl &url, const QString &component);

// `relative` appended to `folder` with "." and ".." resolved, when the result lies inside the
// folder (the folder itself does not count); absent when it climbs out. Links are not followed.
std::optional<QString> pathInside(const QString &folder, const QString &relative);
