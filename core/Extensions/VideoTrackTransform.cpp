/*
 * Walks the nested boxes of a movie file to the first video track and reads the matrix from its
 * header box. One walker, forEachBox, serves every level: a visitor returns true to go on and
 * false to stop, and descends by walking the body of the box it was given. Bodies are skipped by
 * seeking, so media data is not read.
 */
#include "core/Extensions/VideoTrackTransform.h"

#include <QFile>
#include <QtEndian>

#include <functional>

namespace {

// Offsets count from the start of the file; `end` is the first byte after the box.
struct Box {
    QByteArray type;
    qint64 bodyStart = 0;
    qint64 end = 0;
};

// Calls visit for each box between from and to; stops at the first malformed header.
void forEachBox(QFile &file, qint64 from, qint64 to, const std::function<bool(const Box &)> &visit) {
    qint64 at = from;
    while (at + 8 <= to) {
        if (!file.seek(at))
            return;
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return;
        qint64 size = qFromBigEndian<quint32>(header.constData());
        qint64 bodyStart = at + 8;
        // Size 1 means the real size follows the type as 64 bits, making the header 16 bytes; size
        // 0 means the box runs to the end of its parent.
        if (size == 1) {
            const QByteArray large = file.read(8);
            if (large.size() != 8)
                return;
            size = qint64(qFromBigEndian<quint64>(large.constData()));
            bodyStart += 8;
        } else if (size == 0) {
            size = to - at;
        }
        // A size smaller than its header could keep the walk from advancing, and one too large
        // would leave the parent. A 64-bit size that turns negative is refused here too.
        if (size < bodyStart - at || size > to - at)
            return;
        if (!visit(Box{header.mid(4, 4), bodyStart, at + size}))
            return;
        at += size;
    }
}

std::optional<Box> child(QFile &file, const Box &parent, const char *type) {
    std::optional<Box> found;
    forEachBox(file, parent.bodyStart, parent.end, [&](const Box &box) {
        if (box.type == type)
            found = box;
        return !found;
    });
    return found;
}

QByteArray readAt(QFile &file, qint64 at, qint64 length) {
    if (!file.seek(at))
        return {};
    return file.read(length);
}

bool isVideoTrack(QFile &file, const Box &trak) {
    const auto mdia = child(file, trak, "mdia");
    const auto hdlr = mdia ? child(file, *mdia, "hdlr") : std::nullopt;
    // Version and flags, pre-defined, then the handler type.
    return hdlr && readAt(file, hdlr->bodyStart + 8, 4) == "vide";
}

std::optional<QTransform> matrixOf(QFile &file, const Box &tkhd) {
    const QByteArray version = readAt(file, tkhd.bodyStart, 1);
    if (version.size() != 1)
        return std::nullopt;
    // Times, track id and duration are 32 bits in version 0 and 64 in version 1.
    const qint64 matrixAt = tkhd.bodyStart + (version[0] == 1 ? 4 + 32 : 4 + 20) + 16;
    // The matrix starts 4 + 20 + 16 = 40 bytes into the body, or 52 in version 1, and holds nine
    // values of 4 bytes.
    if (matrixAt + 36 > tkhd.end)
        return std::nullopt;
    const QByteArray m = readAt(file, matrixAt, 36);
    if (m.size() != 36)
        return std::nullopt;
    // Signed 16.16 fixed point: 0x00010000 is 1.0 and 0xFFFF0000 is -1.0.
    const auto fixed = [&](int index) { return qFromBigEndian<qint32>(m.constData() + 4 * index) / 65536.0; };
    // Stored as a, b, u, c, d, v, x, y, w; u, v and w are the projective column.
    return QTransform(fixed(0), fixed(1), fixed(3), fixed(4), fixed(6), fixed(7));
}

}

std::optional<QTransform> preferredVideoTransform(const QUrl &url) {
    if (!url.isLocalFile())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QTransform> result;
    forEachBox(file, 0, file.size(), [&](const Box &top) {
        if (top.type != "moov")
            return true;
        forEachBox(file, top.bodyStart, top.end, [&](const Box &trak) {
            if (trak.type != "trak" || !isVideoTrack(file, trak))
                return true;
            if (const auto tkhd = child(file, trak, "tkhd"))
                result = matrixOf(file, *tkhd);
            // The first video track ends the search even when its matrix could not be read.
            return false;
        });
        return false;
    });
    return result;
}
