#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Extended attributes of files and folders. Names are given without the "user." namespace,
// which is added here and stripped again when listing; only that namespace is listed.
// Every failure throws PosixError with the errno of the failed call. Symbolic links are followed.
namespace ExtendedAttributes {
QByteArray get(const QString &path, const QString &name);
// Creates or replaces the attribute.
void set(const QString &path, const QString &name, const QByteArray &value);
// Fails also when the attribute is absent.
void remove(const QString &path, const QString &name);
// Names in the order the file system lists them.
QStringList list(const QString &path);
}
