#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file's contents so that a crash at any moment leaves either the old or the new
// contents, never a mix or an empty file.
namespace AtomicFile {
// Writes `data` into a new hidden file beside `path`, flushes it to the disk and renames it over
// `path` (a symbolic link is followed, so the link stays). A replaced file's permission bits and
// extended attributes carry over; a new file gets 0666 less the umask. Throws PosixError; the
// old file is then untouched and no temporary file is left behind.
// `unsynced` skips the flushes, for files made again at will (pages): readers still never see
// half a file, but a crash may leave the old one.
enum class Durability { synced, unsynced };
void write(const QString &path, const QByteArray &data, Durability durability = Durability::synced);
// The same for a file that has exactly `mode` from the moment it exists, replaced or new (key files).
void write(const QString &path, const QByteArray &data, unsigned int mode);
// The rename lets a write replace a file the user may not write, or whose bits grant nobody
// writing (0444): a writer of the user's own files asks first. Throws PosixError (EACCES,
// EROFS) unless the file does not exist yet or the user may write it; a link is followed.
void checkReplaceable(const QString &path);
bool isReplaceable(const QString &path);
// The name of a temporary file that a write makes beside its target: watchers of a folder
// see it come and go and must not take it for a file of its own.
bool isTemporaryName(const QString &fileName);
}
