#include "app/View/RowThumbnailCache.h"

#include "core/Business/Storage.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/Extensions/StringDigests.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

namespace {

// Both sides with links resolved: a library reached through a link is still the library, and a
// link inside it leads nowhere else.
bool isInside(const QString &canonicalPath, const QStringList &folders) {
    for (const QString &folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && canonicalPath.startsWith(root + u'/'))
            return true;
    }
    return false;
}

// A file's thumbnail is named by its real path, size and time: a changed image gets a new one.
QString keyOf(const QFileInfo &real) {
    return md5(real.filePath() + u'\n' + QString::number(real.size()) + u'\n'
               + QString::number(real.lastModified().toMSecsSinceEpoch()));
}

void report(const QString &path, const QString &why) {
    std::printf("No thumbnail for \"%s\": %s\n", qPrintable(path), qPrintable(why));
    std::fflush(stdout);
}

} // namespace

std::optional<QString> RowThumbnailCache::folder() {
    const std::optional<QUrl> cache = Storage::getCacheDir();
    if (!cache)
        return std::nullopt;
    const QString path = cache->toLocalFile() + QStringLiteral("/MainNotesList");
    // Made again when it was removed while the application runs; private to the user.
    if (QDir().mkdir(path) || QFileInfo(path).isDir())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

std::optional<QString> RowThumbnailCache::key(const QUrl &image) {
    if (!image.isLocalFile())
        return std::nullopt;
    const QFileInfo info(QFileInfo(QDir::cleanPath(image.toLocalFile())).canonicalFilePath());
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return keyOf(info);
}

std::optional<QImage> RowThumbnailCache::thumbnail(const Source &source) {
    // Never fetched from elsewhere, and never a device, a FIFO or a file outside the library.
    if (!source.image.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(source.image.toLocalFile());
    const QFileInfo info(QFileInfo(path).canonicalFilePath());
    if (!info.exists() || !info.isFile() || !isInside(info.filePath(), source.allowedFolders)) {
        if (!info.exists())
            report(path, QStringLiteral("no such file"));
        return std::nullopt;
    }
    const QString name = keyOf(info);

    quint64 forgets = 0;
    {
        const std::lock_guard lock(m_lock);
        forgets = m_forgets;
        QCache<QString, QImage> &memory = source.encrypted ? m_encrypted : m_memory;
        if (const QImage *kept = memory.object(name))
            return *kept;
    }

    const std::optional<QString> cacheFolder = source.encrypted ? std::nullopt : folder();
    const QString file = cacheFolder ? *cacheFolder + u'/' + name : QString();
    std::optional<QImage> image;
    if (!file.isEmpty()) {
        if (QImage stored(file, "JPG"); !stored.isNull())
            image = std::move(stored);
    }
    std::optional<QByteArray> data;
    if (!image) {
        image = make(info.filePath());
        if (!image)
            return std::nullopt;
        ++m_made;
        if (!file.isEmpty())
            data = jpgData(*image);
    }
    if (beforeKeeping)
        beforeKeeping();
    // Stored and kept under the lock, so a forget that ran meanwhile is seen and none runs
    // while the file is written.
    const std::lock_guard lock(m_lock);
    if (forgets != m_forgets)
        return image;
    if (data) {
        // An unwritable cache only means the thumbnail is made again next time.
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly) && out.write(*data) == data->size())
            out.commit();
    }
    (source.encrypted ? m_encrypted : m_memory).insert(name, new QImage(*image));
    return image;
}

std::optional<QImage> RowThumbnailCache::make(const QString &path) const {
    QImageReader reader(path);
    if (!reader.canRead()) {
        report(path, reader.errorString());
        return std::nullopt;
    }
    // Decoded at about the thumbnail's size: a photo is never decoded whole.
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 2 * side && full.height() > 2 * side) {
        const qreal scale = std::max(2.0 * side / full.width(), 2.0 * side / full.height());
        reader.setScaledSize(QSize(qCeil(full.width() * scale), qCeil(full.height() * scale)));
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        report(path, reader.errorString());
        return std::nullopt;
    }
    std::optional<QImage> cropped = crop(decoded, QSizeF(side, side), 1.0);
    if (!cropped || cropped->isNull()) {
        report(path, QStringLiteral("the image could not be cropped"));
        return std::nullopt;
    }
    return cropped;
}

void RowThumbnailCache::forgetEncrypted() {
    const std::lock_guard lock(m_lock);
    ++m_forgets;
    m_encrypted.clear();
}

void RowThumbnailCache::forget(const QStringList &keys) {
    const std::optional<QString> cacheFolder = folder();
    const std::lock_guard lock(m_lock);
    ++m_forgets;
    for (const QString &name : keys) {
        m_memory.remove(name);
        m_encrypted.remove(name);
        if (cacheFolder)
            QFile::remove(*cacheFolder + u'/' + name);
    }
}

bool RowThumbnailCache::holds(const QString &name) const {
    const std::optional<QString> cacheFolder = folder();
    const std::lock_guard lock(m_lock);
    return m_memory.contains(name) || m_encrypted.contains(name)
        || (cacheFolder && QFileInfo::exists(*cacheFolder + u'/' + name));
}
