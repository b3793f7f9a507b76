#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Extended attributes of files and folders. Names are given without the "user." namespace,
// which is added here and stripped again when listing; only that namespace is listed.
// Every failure throws PosixError with the errno of the failed call. Symbolic links are followed.
namespace ExtendedAttributes {
QByteArray get(const QString &path, const QString &name);
// The same without throwing: absent on any failure, a missing attribute included. Cheap
// enough to ask of every file of a folder listing.
std::optional<QByteArray> find(const QString &path, const QString &name);
// Creates or replaces the attribute.
void set(const QString &path, const QString &name, const QByteArray &value);
// Fails also when the attribute is absent.
void remove(const QString &path, const QString &name);
// Names in the order the file system lists them.
QStringList list(const QString &path);
}
