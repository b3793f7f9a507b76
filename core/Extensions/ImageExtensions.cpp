/*
 * Makes bitmaps whose pixel counts are a point size times a scale, and paints into them in points,
 * as each canvas carries its scale as device pixel ratio. crop uses resized to get an image that
 * covers the target, then paints it at the origin of a second canvas, whose edges cut off the
 * surplus. A bitmap that cannot be made travels up as an empty optional.
 */
#include "core/Extensions/ImageExtensions.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Scale factors like 100/300*300 land just below the whole number; do not lose a pixel to that.
qreal floorTolerant(qreal value) {
    return std::floor(value + 1e-9);
}

// Pixel counts are truncated: 10.5 points make 10 pixels at scale 1 and 21 at scale 2.
std::optional<QImage> transparentCanvas(const QSizeF &size, qreal scale) {
    // Written as a negation so that a NaN scale is refused as well.
    if (!(scale > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    const qreal pixelWidth = std::trunc(size.width() * scale);
    const qreal pixelHeight = std::trunc(size.height() * scale);
    // Tested while still floating point, because converting a value outside the range of int is
    // undefined.
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > INT_MAX || pixelHeight > INT_MAX)
        return std::nullopt;
    QImage canvas(int(pixelWidth), int(pixelHeight), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    // The pixels of a new QImage are uninitialised until filled.
    canvas.fill(Qt::transparent);
    canvas.setDevicePixelRatio(scale);
    return canvas;
}

} // namespace

qreal backingScaleFactor() {
    if (!qGuiApp)
        return 1;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

QImage tint(const QImage &image, const QColor &color) {
    if (image.isNull())
        return image;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull())
        return image;
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter measures in points on an image with a device pixel ratio, so the rectangle takes
    // the point size, not the pixel size.
    painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
    return copy;
}

std::optional<QImage> resized(const QImage &image, const QSizeF &size) {
    return resized(image, size, backingScaleFactor());
}

std::optional<QImage> resized(const QImage &image, const QSizeF &size, qreal scale) {
    if (image.isNull())
        return std::nullopt;
    auto canvas = transparentCanvas(size, scale);
    if (!canvas)
        return std::nullopt;
    QPainter painter(&*canvas);
    // Source writes the image's pixels, alpha included, instead of blending them with the canvas.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    // The painter has to let go of the canvas before it is returned.
    painter.end();
    return canvas;
}

std::optional<QImage> crop(const QImage &image, const QSizeF &size) {
    return crop(image, size, backingScaleFactor());
}

std::optional<QImage> crop(const QImage &image, const QSizeF &size, qreal scale) {
    const QSizeF source = image.deviceIndependentSize();
    if (image.isNull() || source.width() <= 0 || source.height() <= 0)
        return std::nullopt;
    // The larger ratio makes the scaled image cover both sides: 400 x 300 into 100 x 100 gives
    // max(0.25, 0.333), so the scaled size is 133 x 100 and 33 points are cut from the width.
    const qreal ratio = std::max(size.width() / source.width(), size.height() / source.height());
    const QSizeF scaledSize(floorTolerant(source.width() * ratio), floorTolerant(source.height() * ratio));
    const auto scaled = resized(image, scaledSize, scale);
    if (!scaled)
        return std::nullopt;

    auto thumbnail = transparentCanvas(size, scale);
    if (!thumbnail)
        return std::nullopt;
    // Keep the left and top edges; the surplus goes from the right and the bottom.
    QPainter painter(&*thumbnail);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), *scaled);
    painter.end();
    return thumbnail;
}

std::optional<QByteArray> jpgData(const QImage &image) {
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        return std::nullopt;
    return data;
}
