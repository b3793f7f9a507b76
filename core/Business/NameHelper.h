#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class Project;

// Free file names for new notes, so no note overwrites another. Tests the disk only; creates
// nothing, so a name is free at the moment of its test.
class NameHelper {
public:
    NameHelper() = delete;

    // "<name>.<ext>" in the folder, else "<name> 2.<ext>", "<name> 3.<ext>" and so on; a name
    // ending in a blank and a number counts on from that number. The name is trimmed of spaces
    // and tabs and loses ":", "/", NUL and leading dots; with nothing left, the naming setting's
    // base name is used. A name is shortened to keep the file name within 255 bytes.
    static QUrl getUniqueFileName(const QString &name, int postfix, const Project &project, const QString &ext);

    // A free file for a copy of `file` in `dstDir` (else the file's own folder): "<base> Copy",
    // then "<base> Copy 2", "<base> Copy 3" and so on, a base's own copy suffix dropped first.
    static QUrl generateCopy(const QUrl &file, const std::optional<QUrl> &dstDir = std::nullopt, int number = 1);
};
