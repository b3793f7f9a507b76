// Folders that only hold the images notes show.
#include "core/Business/Storage.h"

#include "core/Extensions/UrlExtensions.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

bool holdsNoteFiles(const QString &folder) {
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext())
        if (Storage::isValidNote(QUrl::fromLocalFile(it.next())))
            return true;
    return false;
}

}

void Storage::hideImages(const QString &directory, const QString &srcPath) {
    {
        std::lock_guard guard(imagesPathsLock);
        if (imagesPaths.contains(directory))
            return;
        imagesPaths.append(directory);
    }
    const QUrl url = QUrl::fromLocalFile(directory);
    if (!QFileInfo(directory).isDir() || isHidden(url) || !srcPath.contains(u'/') || srcPath.contains(QStringLiteral("..")))
        return;
    if (holdsNoteFiles(directory))
        return;
    try {
        setExtendedAttribute(url, QByteArrayLiteral("true"), ExtendedAttributeName::hiddenDirectory);
    } catch (const std::exception &) {
        // A folder that cannot carry the mark is merely listed.
    }
}
