/*
 * Both digests work on the UTF-8 form of a text, but reach it differently. md5 converts the whole
 * string and hands the bytes to Qt in one call. fnv1a walks the UTF-16 units, works out the bytes
 * of each scalar and passes them in UTF-8 order to mix, which updates the running hash through its
 * reference.
 */
#include "core/Extensions/StringDigests.h"

#include <QCryptographicHash>

QString md5(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace {
constexpr quint64 fnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr quint64 fnvPrime = 0x100000001b3ULL;

// The XOR comes before the multiplication: the other order is plain FNV-1 and gives other values.
// The product wraps modulo 2^64, which unsigned arithmetic defines.
inline void mix(quint64 &hash, quint8 byte) {
    hash ^= byte;
    hash *= fnvPrime;
}
}

// Encodes UTF-8 on the fly so a whole note is hashed without a copy. A lone surrogate counts as
// "?", the byte QString::toUtf8() writes for it, so both views of a text agree.
quint64 fnv1a(const QString &text) {
    quint64 hash = fnvOffsetBasis;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            mix(hash, static_cast<quint8>(c));
            continue;
        }
        if (c < 0x800) {
            // Two-byte form: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            mix(hash, static_cast<quint8>(0xC0 | (c >> 6)));
            mix(hash, static_cast<quint8>(0x80 | (c & 0x3F)));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), p[i + 1].unicode());
                // Steps over the low half, which the next round would otherwise hash as a lone
                // surrogate.
                ++i;
                mix(hash, static_cast<quint8>(0xF0 | (c >> 18)));
                mix(hash, static_cast<quint8>(0x80 | ((c >> 12) & 0x3F)));
                mix(hash, static_cast<quint8>(0x80 | ((c >> 6) & 0x3F)));
                mix(hash, static_cast<quint8>(0x80 | (c & 0x3F)));
            } else {
                mix(hash, '?');
            }
            continue;
        }
        mix(hash, static_cast<quint8>(0xE0 | (c >> 12)));
        mix(hash, static_cast<quint8>(0x80 | ((c >> 6) & 0x3F)));
        mix(hash, static_cast<quint8>(0x80 | (c & 0x3F)));
    }
    return hash;
}
