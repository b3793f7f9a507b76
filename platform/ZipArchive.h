#pragma once

#include <QString>
#include <QStringList>

// Plain ZIP archives (deflate, no ZIP password, UTF-8 entry names). Every call either finishes or
// throws ZipArchiveError; a failed zip leaves no archive behind.
namespace ZipArchive {

// The folder's files and subfolders, recursively. With keepParentFolder the folder itself is
// the one top entry ("Note.textbundle/text.md"); without, its contents are ("text.md").
// Symbolic links are left out, to files and folders alike: their targets may lie outside the
// folder, and an archive that leaves the machine must not carry them.
void zipFolder(const QString &folder, const QString &archive, bool keepParentFolder);

// The given files at the archive's top level, each under its own file name; a link among them
// is taken as the file it leads to.
void zipFiles(const QStringList &files, const QString &archive);

// Unpacks into the folder, which is created when missing. Refuses the whole archive, before
// writing anything, when an entry is absolute, climbs out with "..", is a symbolic link or is
// password-protected; refuses to write through a link already inside the folder.
void unzip(const QString &archive, const QString &destination);

// The entry names as stored ("info.json", "assets/", "assets/photo.jpg"), in archive order,
// after the same checks unzip makes; nothing is written.
QStringList list(const QString &archive);

}
