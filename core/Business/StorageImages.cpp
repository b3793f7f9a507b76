// Folders that only hold the images notes show.
#include "core/Business/Storage.h"

#include "core/Extensions/UrlExtensions.h"
#include "platform/DirectoryEntries.h"
#include "platform/PosixError.h"

#include <QFile>

#include <sys/stat.h>

void Storage::hideImages(const QString &directory, const QString &srcPath) {
    {
        std::lock_guard guard(imagesPathsLock);
        if (imagesPaths.contains(directory))
            return;
        imagesPaths.append(directory);
    }
    const QUrl url = QUrl::fromLocalFile(directory);
    struct stat status {};
    if (isHidden(url) || ::stat(QFile::encodeName(directory).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    if (!srcPath.contains(u'/') || srcPath.contains(QLatin1String("..")))
        return;
    try {
        if (containsTextFiles(directoryEntries(directory)))
            return;
    } catch (const PosixError &) {
        // What a folder holds is unknown when it cannot be listed: it may hold notes.
        return;
    }
    try {
        setExtendedAttribute(url, QByteArrayLiteral("true"), ExtendedAttributeName::hiddenDirectory);
    } catch (const std::exception &) {
        // A folder that cannot carry the mark is merely listed.
    }
}
