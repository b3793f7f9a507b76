/*
 * Checks folders with lstat, which reports a symbolic link as itself, so a link to a suitable
 * folder is refused. isPrivate() only looks, while ensure() may create the folder or tighten its
 * mode.
 */
#include "platform/PrivateFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

bool isPrivate(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool ensure(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it is acceptable.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Reached only for a real folder of this user; one with mode 0755, for example, is narrowed to
    // 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

}
