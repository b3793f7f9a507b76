/*
 * Every listing runs through listed(), which reads the folder one entry at a time and hands each
 * name to a callback. The public functions either collect the names or pass on the caller's
 * callback.
 */
#include "platform/DirectoryEntries.h"

#include "platform/PosixError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>

namespace {
struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
}

namespace {
void listed(const QString &path, bool exceptFiles, const std::function<void(int folder, const QString &name)> &each) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(path).constData()));
    if (!dir)
        throw posixError(errno);
    // The descriptor belongs to the DIR and closes with it, also when the callback throws, so a
    // callback must not close it.
    const int folder = ::dirfd(dir.get());
    for (;;) {
        // readdir() returns null both at the end and on an error; only errno tells them apart, and
        // the callback may have left a value in it.
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw posixError(errno);
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (exceptFiles && entry->d_type == DT_REG)
            continue;
        each(folder, QFile::decodeName(entry->d_name));
    }
}

QStringList namesIn(const QString &path, bool exceptFiles) {
    QStringList names;
    listed(path, exceptFiles, [&names](int, const QString &name) { names.append(name); });
    return names;
}
}

QStringList directoryEntries(const QString &path) {
    return namesIn(path, false);
}

QStringList directoryEntriesExceptFiles(const QString &path) {
    return namesIn(path, true);
}

void forEachDirectoryEntry(const QString &path, const std::function<void(int folder, const QString &name)> &each) {
    listed(path, false, each);
}
