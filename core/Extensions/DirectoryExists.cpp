/*
 * Asks QFileInfo about the local path; a link to a folder counts too.
 */
#include "core/Extensions/DirectoryExists.h"

#include <QFileInfo>

bool directoryExists(const QUrl &url) {
    const QFileInfo info(url.toLocalFile());
    return info.exists() && info.isDir();
}
