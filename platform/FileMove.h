#pragma once

#include <QDateTime>
#include <QString>

// Moving and copying files and folders without ever replacing what exists at the destination.
namespace FileMove {
// Renames `from` to `to`; across file systems the item is copied (contents, permission bits,
// modification times, extended attributes, symbolic links as links) and the original removed.
// Throws PosixError (EEXIST when something is at `to`); a failed copy leaves nothing at `to`.
void moveItem(const QString &from, const QString &to);
// Copies the file or folder as moveItem does across file systems; throws PosixError likewise.
void copyItem(const QString &from, const QString &to);
// Removes the file, or the folder with everything in it; throws PosixError.
void removeItem(const QString &path);
// Sets the modification time (milliseconds kept); throws PosixError.
void setModificationTime(const QString &path, const QDateTime &date);
}
