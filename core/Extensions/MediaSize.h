#pragma once

#include <QSize>
#include <QSizeF>
#include <QUrl>

// Sizes of attachment files as the editor shows them.

// Pixel size of the image file's first image; swapped for the rotated EXIF orientations
// (5 to 8). 0 x 0 when it cannot be read.
QSize getImageSize(const QUrl &url);
// Displayed size of the video: the stored frame size through the track's display matrix.
// 0 x 0 without a video track.
QSize getVideoSize(const QUrl &url);
// getVideoSize for a video file (by extension), else getImageSize.
QSize getMediaSize(const QUrl &url);
// The media size with only the width limited to maxWidth, keeping the aspect ratio.
QSizeF getBorderSize(const QUrl &url, qreal maxWidth);
// The same rule on a known size.
QSizeF borderSize(const QSizeF &size, qreal maxWidth);
