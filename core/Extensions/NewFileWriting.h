#pragma once

#include <QByteArray>
#include <QString>

// File creation that never replaces an existing file: another note's attachment may already
// carry the name. Each answers false with the reason in `error` when nothing was created.

// Written completely under a temporary name in the same folder, then linked into place.
bool writeNewFile(const QString &path, const QByteArray &data, QString &error);
// Renamed when both are on one file system, else copied and the source removed.
bool moveToNewFile(const QString &source, const QString &destination, QString &error);
bool copyToNewFile(const QString &source, const QString &destination, QString &error);

// A file name taken from outside (a pasted or dropped name, a clip, a URL) as a plain name:
// only its last component, without leading dots, so it cannot point elsewhere or hide.
// Empty when nothing is left.
QString plainFileName(const QString &name);
