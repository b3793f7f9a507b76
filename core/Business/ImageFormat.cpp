#include "core/Business/ImageFormat.h"

namespace {

// Strict ASCII: a byte of 0x80 or above does not decode.
bool asciiEquals(const QByteArray &bytes, qsizetype from, const char *expected) {
    const QByteArray part = bytes.mid(from, qsizetype(qstrlen(expected)));
    for (const char c : part)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return part == expected;
}

bool isWebp(const QByteArray &bytes) {
    // Bytes 4 to 7 are the RIFF size and may hold any value; only the two tags are text.
    return bytes.size() >= 12 && asciiEquals(bytes, 0, "RIFF") && asciiEquals(bytes, 8, "WEBP");
}

// Byte order and the number 42 in that order: one letter "I" or "M" is as likely plain text.
bool isTiff(const QByteArray &bytes) {
    return bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4));
}

bool isHeic(const QByteArray &bytes) {
    if (bytes.size() < 12)
        return false;
    for (const char *brand : {"heic", "heix", "hevc", "hevx"})
        if (asciiEquals(bytes, 8, brand))
            return true;
    return false;
}

}

QString rawValue(ImageFormat format) {
    switch (format) {
    case ImageFormat::png: return QStringLiteral("png");
    case ImageFormat::jpg: return QStringLiteral("jpg");
    case ImageFormat::gif: return QStringLiteral("gif");
    case ImageFormat::tiff: return QStringLiteral("tiff");
    case ImageFormat::webp: return QStringLiteral("webp");
    case ImageFormat::heic: return QStringLiteral("heic");
    case ImageFormat::unknown: break;
    }
    return QStringLiteral("unknown");
}

ImageFormat imageFormatGet(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return ImageFormat::unknown;
    switch (static_cast<unsigned char>(bytes[0])) {
    case 0x89: return ImageFormat::png;
    case 0xFF: return ImageFormat::jpg;
    case 0x47: return ImageFormat::gif;
    case 0x49:
    case 0x4D: return isTiff(bytes) ? ImageFormat::tiff : ImageFormat::unknown;
    case 0x52: return isWebp(bytes) ? ImageFormat::webp : ImageFormat::unknown;
    case 0x00: return isHeic(bytes) ? ImageFormat::heic : ImageFormat::unknown;
    default: return ImageFormat::unknown;
    }
}
