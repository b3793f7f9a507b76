/*
 * Builds small pictures, sounds and videos in memory, from the inside out: the low helpers append
 * integers in a fixed byte order or wrap a finished body in a RIFF chunk or MP4 box, whose size is
 * then known. Qt encodes only the pictures themselves. MediaFixtures takes in the detail
 * namespace, so its helpers can be called from tests as well. The builders answer bytes, which
 * writeFile() puts on disk.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <cmath>

// Small media files written byte by byte, so tests need no encoder program:
// jpegWithOrientation (EXIF orientation 1 to 8), mjpegAvi (Motion-JPEG frames, the first in
// `first`), silentWav, mp4WithTrackMatrix (a video track header with that display matrix and
// no samples, after a sound track).
namespace MediaFixturesDetail {

// The byte order does not depend on the machine. RIFF files take the little-endian forms; MP4
// boxes, the JPEG segment length and the "MM" TIFF block take the big-endian ones.
inline void le32(QByteArray &b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
inline void le16(QByteArray &b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void be32(QByteArray &b, quint32 v) {
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}
inline void be16(QByteArray &b, quint16 v) {
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

// The size field counts neither the 8 bytes of header nor the padding that keeps the next chunk at
// an even offset: 5 bytes of data give size 5 and a chunk of 14 bytes. `id` must have four
// characters.
inline QByteArray riffChunk(const char *id, const QByteArray &data) {
    QByteArray b(id, 4);
    le32(b, quint32(data.size()));
    b += data;
    if (data.size() % 2)
        b.append('\0');
    return b;
}

// The list type counts as data: 10 bytes of content give a size of 14.
inline QByteArray riffList(const char *type, const QByteArray &data) {
    return riffChunk("LIST", QByteArray(type, 4) + data);
}

// Unlike in RIFF, the size includes the 8 bytes of header, so an empty box has size 8.
inline QByteArray mp4Box(const char *type, const QByteArray &body) {
    QByteArray b;
    be32(b, quint32(body.size() + 8));
    return b + QByteArray(type, 4) + body;
}

inline QByteArray encodedImage(QSize size, QColor color, const char *format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray jpeg(QSize size, QColor color) {
    return encodedImage(size, color, "JPEG");
}

inline QByteArray png(QSize size, QColor color) {
    return encodedImage(size, color, "PNG");
}

}

namespace MediaFixtures {
using namespace MediaFixturesDetail;

inline QByteArray jpegWithOrientation(QSize size, int orientation) {
    const QByteArray plain = jpeg(size, Qt::darkGreen);
    // The length is given because the zero byte would otherwise end the string after "MM".
    QByteArray tiff("MM\0\x2a", 4);
    // Offset of the first directory, counted from "MM": right after this 8-byte header.
    be32(tiff, 8);
    be16(tiff, 1);          // one entry
    be16(tiff, 0x0112);     // Orientation
    be16(tiff, 3);          // SHORT
    be32(tiff, 1);
    // A SHORT fills only the first two bytes of the four-byte value field; the zero after it fills
    // the rest.
    be16(tiff, quint16(orientation));
    be16(tiff, 0);
    be32(tiff, 0);          // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: 6 + 26 bytes of payload give 34.
    be16(app1, quint16(payload.size() + 2));
    app1 += payload;
    // The segment goes right behind the two-byte start marker. The pixels stay as they are; only
    // the tag asks for a turn.
    return plain.left(2) + app1 + plain.mid(2);
}

inline QByteArray mjpegAvi(QSize size, int frames, QColor first, QColor rest) {
    const quint32 w = quint32(size.width()), h = quint32(size.height()), n = quint32(frames);
    QByteArray avih;
    // 40000 microseconds a frame are 25 frames a second, which the scale of 1 and rate of 25 in
    // the stream header must match.
    for (quint32 v : {40000u, 0u, 0u, 0x10u, n, 0u, 1u, 0u, w, h, 0u, 0u, 0u, 0u})
        le32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    le32(strh, 0);
    le16(strh, 0);
    le16(strh, 0);
    for (quint32 v : {0u, 1u, 25u, 0u, n, 0u, 0xFFFFFFFFu, 0u})
        le32(strh, v);
    // The frame rectangle has 16-bit fields, so width and height must fit them.
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        le16(strh, v);
    QByteArray strf;
    // The size of this header itself: the fields up to the last zero add up to 40 bytes.
    le32(strf, 40);
    le32(strf, w);
    le32(strf, h);
    le16(strf, 1);
    le16(strf, 24);
    strf += "MJPG";
    for (quint32 v : {w * h * 3, 0u, 0u, 0u, 0u})
        le32(strf, v);
    const QByteArray hdrl =
        riffList("hdrl", riffChunk("avih", avih) + riffList("strl", riffChunk("strh", strh) + riffChunk("strf", strf)));

    // Starts with its list type, so that its size is at once the offset the index needs, counted
    // from that word. The first frame is at 4; if it has 101 bytes, the second is at 4 + 8 + 101 +
    // 1 = 114.
    QByteArray movi("movi", 4);
    QByteArray index;
    for (int i = 0; i < frames; ++i) {
        const QByteArray frame = jpeg(size, i == 0 ? first : rest);
        // The index entry has to be made before `movi` grows, or it would point behind its frame.
        index += "00dc";
        le32(index, 0x10);
        le32(index, quint32(movi.size()));
        le32(index, quint32(frame.size()));
        movi += riffChunk("00dc", frame);
    }
    // `movi` has its type already, so it is wrapped with riffChunk(); riffList() would add a
    // second one.
    return riffChunk("RIFF", QByteArray("AVI ", 4) + hdrl + riffChunk("LIST", movi) + riffChunk("idx1", index));
}

inline QByteArray silentWav() {
    // One second of 16-bit mono: 8000 samples of 2 bytes make the 16000 bytes a second in the
    // format chunk and the 16000 zeros of data.
    const quint32 samples = 8000;
    QByteArray fmt;
    le16(fmt, 1);
    le16(fmt, 1);
    le32(fmt, 8000);
    le32(fmt, 16000);
    le16(fmt, 2);
    le16(fmt, 16);
    return riffChunk("RIFF", QByteArray("WAVE", 4) + riffChunk("fmt ", fmt)
                                 + riffChunk("data", QByteArray(int(samples * 2), '\0')));
}

inline QByteArray trackHeader(double a, double b, double c, double d) {
    // 16.16 fixed point: 1 becomes 65536 and -1 becomes 0xFFFF0000. The step through qint32 is
    // needed because converting a negative floating-point number straight to an unsigned type is
    // undefined.
    const auto fixed = [](double v) { return quint32(qint32(std::lround(v * 65536))); };
    QByteArray tkhd;
    be32(tkhd, 0);              // version 0, flags
    for (quint32 v : {0u, 0u, 1u, 0u, 0u}) // times, track id, reserved, duration
        be32(tkhd, v);
    for (int i = 0; i < 4; ++i) // reserved, layer, alternate group, volume
        be32(tkhd, 0);
    // The matrix row by row. Its last value has 30 fraction bits and not 16, so 1 is 0x40000000
    // there.
    for (quint32 v : {fixed(a), fixed(b), 0u, fixed(c), fixed(d), 0u, 0u, 0u, 0x40000000u})
        be32(tkhd, v);
    // The stored size is the same for every matrix; a reader has to apply the turn itself.
    be32(tkhd, fixed(1920));
    be32(tkhd, fixed(1080));
    return mp4Box("tkhd", tkhd);
}

inline QByteArray handler(const char *type) {
    // Eight zero bytes come before the handler type; the 13 after it are 12 reserved bytes and the
    // end of an empty name.
    QByteArray hdlr(8, '\0');
    hdlr += type;
    hdlr += QByteArray(13, '\0');
    return mp4Box("mdia", mp4Box("hdlr", hdlr));
}

// A sound track with a quarter turn first, so a reader that takes the wrong track shows it.
inline QByteArray mp4WithTrackMatrix(double a, double b, double c, double d) {
    QByteArray ftyp("isom", 4);
    be32(ftyp, 0);
    ftyp += "isom";
    const QByteArray sound = mp4Box("trak", trackHeader(0, 1, -1, 0) + handler("soun"));
    const QByteArray video = mp4Box("trak", trackHeader(a, b, c, d) + handler("vide"));
    return mp4Box("ftyp", ftyp) + mp4Box("moov", sound + video);
}

// Replaces an existing file, but the folder must be there already. A short write answers false
// too.
inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}
