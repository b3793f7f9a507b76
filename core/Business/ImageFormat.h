#pragma once

#include <QByteArray>
#include <QString>

// The image kind named by the first bytes of a buffer. Its text code is also the extension
// under which pasted or dropped data of that kind is stored.
enum class ImageFormat {
    png,
    jpg,
    gif,
    tiff,
    webp,
    heic,
    unknown,
};

// "png", "jpg", "gif", "tiff", "webp", "heic" or "unknown".
QString rawValue(ImageFormat format);

// Only the first byte decides png, jpg and gif; tiff needs its four-byte signature, WebP and
// HEIC their twelve-byte headers. An empty buffer is unknown.
ImageFormat imageFormatGet(const QByteArray &bytes);
