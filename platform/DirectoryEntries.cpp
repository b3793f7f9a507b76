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
QStringList listed(const QString &path, bool exceptFiles) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(path).constData()));
    if (!dir)
        throw posixError(errno);
    QStringList names;
    for (;;) {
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
        names.append(QFile::decodeName(entry->d_name));
    }
    return names;
}
}

QStringList directoryEntries(const QString &path) {
    return listed(path, false);
}

QStringList directoryEntriesExceptFiles(const QString &path) {
    return listed(path, true);
}
