// Thumbnails of image and video attachments and their cache.
#include "core/Business/NoteAttachment.h"

#include "core/Extensions/ImageExtensions.h"
#include "core/Extensions/StringDigests.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/VideoFrameReader.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString encryptionFolderName = QStringLiteral("Encryption");

// Unlocked encrypted notes live below this folder; their pictures never go to disk.
bool isInsideUnlockedNotes(const QUrl &url) {
    const auto base = PrivateTempFolder::path();
    // A URL that is not a local file cannot lie below the folder, and with no private folder there
    // is nothing to compare with.
    if (!base || !url.isLocalFile())
        return false;
    // The closing slash ends the prefix at a folder boundary, so a sibling such as "EncryptionOld"
    // does not match. Both sides are cleaned first, so "." and ".." parts cannot change the
    // answer.
    const QString root = QDir::cleanPath(*base + u'/' + encryptionFolderName) + u'/';
    return QDir::cleanPath(url.toLocalFile()).startsWith(root);
}

std::optional<QImage> loadImage(const QString &path) {
    QImage image;
    if (!image.load(path))
        return std::nullopt;
    return image;
}

}

std::optional<QImage> NoteAttachment::getImage(const QUrl &url, const QSizeF &size, bool isEncrypted) {
    // The source is decoded before the cache is asked, so a kept thumbnail saves the scaling but
    // not the decoding. A caller that wants to skip both asks cachedThumbnail() first.
    std::optional<QImage> picture;
    if (isVideo(url)) {
        picture = generateVideoThumbnail(url, size);
    } else {
        QFile file(url.toLocalFile());
        if (!url.isLocalFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(file.readAll()))
            return std::nullopt;
        picture = image;
    }
    if (!picture)
        return std::nullopt;
    return getCachedOrResizedImage(*picture, url, size, isEncrypted);
}

std::optional<QImage> NoteAttachment::cachedThumbnail(const QUrl &url, bool isEncrypted) {
    if (isEncrypted || isInsideUnlockedNotes(url))
        return std::nullopt;
    const std::optional<QUrl> cacheUrl = getCacheUrl(url, thumbnailsFolderName);
    if (!cacheUrl || !QFileInfo::exists(cacheUrl->toLocalFile()))
        return std::nullopt;
    // A kept file that does not load counts as no thumbnail, so getCachedOrResizedImage() makes it
    // again and replaces it.
    return loadImage(cacheUrl->toLocalFile());
}

QImage NoteAttachment::getCachedOrResizedImage(const QImage &source, const QUrl &url, const QSizeF &size,
                                               bool isEncrypted) {
    // The requested size is not part of the cache key: a kept thumbnail comes back at the size it
    // was made with, and `size` matters only on a miss.
    if (std::optional<QImage> cached = cachedThumbnail(url, isEncrypted))
        return *cached;
    return resizedAndKept(source, url, size, isEncrypted);
}

QImage NoteAttachment::resizedAndKept(const QImage &source, const QUrl &url, const QSizeF &size, bool isEncrypted) {
    // Checked here again because this method can be called without cachedThumbnail(). With no
    // cache URL the method returns before anything is written.
    const bool mayCache = !isEncrypted && !isInsideUnlockedNotes(url);
    const std::optional<QUrl> cacheUrl = mayCache ? getCacheUrl(url, thumbnailsFolderName) : std::nullopt;

    const std::optional<QImage> small = resized(source, size);
    if (!small)
        return source;
    if (!cacheUrl)
        return *small;

    createDirectoryIfNeeded(deletingLastPathComponent(*cacheUrl));
    if (const auto jpeg = jpgData(*small)) {
        // Whole files only: a reader on another queue never sees half a thumbnail.
        QSaveFile file(cacheUrl->toLocalFile());
        // After a short write nothing is committed and QSaveFile drops its temporary file; the
        // caller still gets the picture.
        if (file.open(QIODevice::WriteOnly) && file.write(*jpeg) == jpeg->size())
            file.commit();
    }
    return *small;
}

std::optional<QImage> NoteAttachment::generateVideoThumbnail(const QUrl &url, const QSizeF &size) {
    const auto probe = readVideo(url, true);
    if (!probe || !probe->firstFrame)
        return std::nullopt;
    return resized(*probe->firstFrame, size).value_or(*probe->firstFrame);
}

std::optional<QUrl> NoteAttachment::getCacheUrl(const QUrl &url, const QString &folderName) {
    const auto folder = PrivateTempFolder::subfolder(folderName);
    if (!folder)
        return std::nullopt;
    // The file's size and time are part of the key, so a picture changed in place is drawn anew.
    const QFileInfo info(url.toLocalFile());
    // Line breaks keep size and time apart, so 1 and 23 differ from 12 and 3. A missing or remote
    // file gets -1 and 0, which leaves the URL alone to tell keys apart.
    const QString key = url.toString(QUrl::FullyEncoded) + u'\n' + QString::number(info.exists() ? info.size() : -1)
        + u'\n' + QString::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0);
    return QUrl::fromLocalFile(*folder + u'/' + md5(key) + u'.' + pathExtension(url));
}

void NoteAttachment::createDirectoryIfNeeded(const QUrl &url) {
    const QString path = url.toLocalFile();
    // exists() is false for a link whose target is gone, so links are tested separately and left
    // as they are.
    if (path.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return;
    QDir().mkpath(path);
}
