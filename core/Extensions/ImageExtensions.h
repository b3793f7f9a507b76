#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>

#include <optional>

// Sizes are in points; an image's point size is its pixel size divided by its device pixel ratio.

// Backing scale of the primary screen, 1 without one.
qreal backingScaleFactor();

// A copy filled with the colour through source-atop, so the colour takes the image's shape
// and alpha; the image unchanged when it has no pixels.
QImage tint(const QImage &image, const QColor &color);

// Exactly that size (aspect ratio not kept), at the given scale or the screen's; absent when
// the bitmap cannot be made.
std::optional<QImage> resized(const QImage &image, const QSizeF &size);
std::optional<QImage> resized(const QImage &image, const QSizeF &size, qreal scale);

// A thumbnail of exactly that size: scaled to fill it, keeping the top-left part.
std::optional<QImage> crop(const QImage &image, const QSizeF &size);
std::optional<QImage> crop(const QImage &image, const QSizeF &size, qreal scale);

// JPEG with the encoder's default quality; absent for an image without pixels.
std::optional<QByteArray> jpgData(const QImage &image);
