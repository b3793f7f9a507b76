/*
 * Tests paths with POSIX calls: lstat describes a link itself, stat what it leads to.
 */
#include "core/Extensions/ExistsAt.h"

#include <QFile>

#include <sys/stat.h>

bool existsAt(const QUrl &url) {
    struct stat status {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
}

bool existsFollowingLinks(const QString &path, bool *isDirectory) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // Written on success only; a failed call leaves the caller's value as it was.
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode);
    return true;
}
