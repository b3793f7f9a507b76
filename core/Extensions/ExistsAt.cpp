#include "core/Extensions/ExistsAt.h"

#include <QFile>

#include <sys/stat.h>

bool existsAt(const QUrl &url) {
    struct stat status {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
}
