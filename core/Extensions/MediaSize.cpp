/*
 * Finds the size at which a media file is shown: an image's sides are swapped for a quarter turn,
 * a video's go through the track's transform. getMediaSize picks one of the two, and the border
 * functions shrink the result to a width but do not enlarge it.
 */
#include "core/Extensions/MediaSize.h"

#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/VideoTrackTransform.h"
#include "core/VideoFrameReader.h"

#include <QImageIOHandler>
#include <QImageReader>

#include <cmath>

QSize getImageSize(const QUrl &url) {
    if (!url.isLocalFile())
        return {0, 0};
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return {0, 0};
    // The four EXIF orientations that turn the picture by a quarter all carry the 90° bit.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return size.transposed();
    return size;
}

QSize getVideoSize(const QUrl &url) {
    const auto probe = readVideo(url, false);
    if (!probe)
        return {0, 0};
    const QSize natural = probe->naturalSize;
    const QTransform t = preferredVideoTransform(url).value_or(QTransform());
    // Only the linear part applies to a size, as for a vector.
    const qreal width = t.m11() * natural.width() + t.m21() * natural.height();
    const qreal height = t.m12() * natural.width() + t.m22() * natural.height();
    // A quarter turn with m12 = 1 and m21 = -1 takes 1920 x 1080 to -1080 x 1920; abs drops the
    // sign.
    return {int(std::lround(std::abs(width))), int(std::lround(std::abs(height)))};
}

QSize getMediaSize(const QUrl &url) {
    return isVideo(url) ? getVideoSize(url) : getImageSize(url);
}

QSizeF borderSize(const QSizeF &size, qreal maxWidth) {
    // 800 x 600 with maxWidth 400 gives 400 x 300. With maxWidth at 0 or more, a zero width does
    // not reach the division.
    if (maxWidth < size.width())
        return {maxWidth, maxWidth / size.width() * size.height()};
    return size;
}

QSizeF getBorderSize(const QUrl &url, qreal maxWidth) {
    return borderSize(QSizeF(getMediaSize(url)), maxWidth);
}
