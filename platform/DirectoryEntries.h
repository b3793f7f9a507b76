#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Names of the items directly inside the folder at `path`, in the file system's order, without
// "." and "..". Hidden items are included. Throws PosixError when the folder cannot be opened or
// read, so that a folder that cannot be listed is never taken for an empty one.
QStringList directoryEntries(const QString &path);
// The same, without the items the folder itself records as regular files: what may be a folder
// or a link to one. Items of a file system that records no kinds are all kept.
QStringList directoryEntriesExceptFiles(const QString &path);
// The names of directoryEntries(), each handed to `each` as it is read with a descriptor of the
// open folder, valid during the call: reads relative to it do not walk the folder's path again.
void forEachDirectoryEntry(const QString &path, const std::function<void(int folder, const QString &name)> &each);
