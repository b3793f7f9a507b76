#pragma once

#include "core/AttributedString.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

// One attachment file of a note as the editor and the preview picture it: images and videos
// as thumbnails kept in the private temporary folder, any other file as a placard with its
// name, size and a paperclip.
class NoteAttachment {
public:
    explicit NoteAttachment(const QUrl &url);
    virtual ~NoteAttachment() = default;
    NoteAttachment(const NoteAttachment &) = delete;
    NoteAttachment &operator=(const NoteAttachment &) = delete;

    QUrl url() const { return m_url; }

    // " name – size 📎 "
    virtual QString getImageText() const;
    // The caption's width in the placard font.
    virtual qreal getImageWidth(const QString &caption) const;
    // The placard: as wide as its caption, as high as the editor font plus 6.
    virtual QImage getAttachmentImage() const;
    // The caption centred on the placard background, at that size in points.
    virtual QImage imageFromText(const QString &caption, const QSizeF &size) const;

    // The picture of an image or video file at that size, or the thumbnail already kept for
    // this version of the file; absent when the file cannot be read or decoded. Nothing is
    // written to disk for an encrypted note's attachment (`isEncrypted`, or any file inside the
    // unlocked notes' folder).
    static std::optional<QImage> getImage(const QUrl &url, const QSizeF &size, bool isEncrypted = false);
    // The thumbnail kept of this version of the file, if there is one; never for an encrypted
    // note's attachment.
    static std::optional<QImage> cachedThumbnail(const QUrl &url, bool isEncrypted = false);
    // The kept thumbnail if there is one, else the resized picture (then kept unless
    // `isEncrypted`), else the source picture unchanged.
    static QImage getCachedOrResizedImage(const QImage &source, const QUrl &url, const QSizeF &size,
                                          bool isEncrypted = false);
    // The resized picture, kept as the thumbnail unless `isEncrypted`; the source unchanged when
    // it cannot be resized. For a caller that asked cachedThumbnail() first.
    static QImage resizedAndKept(const QImage &source, const QUrl &url, const QSizeF &size, bool isEncrypted = false);
    // The frame at time zero at that size; absent when none can be made.
    static std::optional<QImage> generateVideoThumbnail(const QUrl &url, const QSizeF &size);
    // Where the thumbnail of this version of the file lives in the named folder of the private
    // temporary folder: md5 of the URL, the file's size and its modification time, then "."
    // and the path extension. Absent when the private folder cannot be used.
    static std::optional<QUrl> getCacheUrl(const QUrl &url, const QString &folderName);
    // Creates the folder with its parents when nothing exists at the path; errors are ignored.
    static void createDirectoryIfNeeded(const QUrl &url);
    // Up to 10000: "<n> bytes"; above: megabytes as "%.2f MB".
    static QString formatFileSize(std::int64_t size);
    // Font, text and background colour for the current appearance, centred paragraph.
    static AttributedString::Attributes createTextAttributes(const QFont &font);

    static QFont placardFont();
    static const QString thumbnailsFolderName; // "ThumbnailsBig"

private:
    const QUrl m_url;
};
