/*
 * Finds objects by pattern matching instead of parsing the whole PDF grammar, so it relies on the
 * layout that Qt writes. read indexes the objects by number, takes the page numbers from the page
 * tree, then follows each page to its resources and content stream. It tracks the current
 * transform through that stream and records an image with its place at each draw. ink takes one
 * such record and gives the bounds of its dark pixels in the same page points.
 */
#pragma once

// Enough of PDF to see where the ink of a printed page lies: the pages of a PDF that Qt's PDF
// writer made, each with the images it shows and the rectangle each covers on the page. A
// printed note reaches the paper as one page image, so its ink is the image's dark pixels.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QTransform>

#include <optional>

namespace PdfPageImages {

// An image that could not be decoded is null, but its place is still recorded.
struct PlacedImage {
    QImage image;
    // Where the image lies, in points from the page's top left corner.
    QRectF rect;
};

struct Page {
    QSizeF size;
    QList<PlacedImage> images;
};

namespace detail {

// The stream holds the bytes as stored, still compressed if the dictionary names a filter; it is
// empty for an object without one.
struct Object {
    QByteArray dictionary;
    QByteArray stream;
};

// Gives the object number of an indirect entry: "/Length 12 0 R" gives 12. Without a match it
// gives -1, which no object has, so looking it up yields an empty object.
inline int reference(const QByteArray &dictionary, const char *key) {
    const QRegularExpression pattern(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
    const auto match = pattern.match(QString::fromLatin1(dictionary));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Gives a direct number only. For "/Length 12 0 R" the lookahead rejects 12 because " 0 R"
// follows, and rejects the shorter match 1 because a digit follows, so the result is absent and
// the caller can try reference instead.
inline std::optional<double> number(const QByteArray &dictionary, const char *key) {
    const QRegularExpression pattern(QStringLiteral("/%1\\s+([-\\d.]+)(?![\\d.]|\\s+\\d+\\s+R)").arg(QLatin1String(key)));
    const auto match = pattern.match(QString::fromLatin1(dictionary));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

inline QHash<int, Object> objects(const QByteArray &pdf) {
    // First every object's place, so that a stream's length kept in a later object is known.
    static const QRegularExpression start(QStringLiteral("(?:^|\\n)(\\d+) 0 obj\\s"));
    QHash<int, qsizetype> places;
    // Latin-1 gives one character per byte, so match positions in the text are also byte positions
    // in the PDF.
    const QString text = QString::fromLatin1(pdf);
    for (auto it = start.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        places.insert(match.captured(1).toInt(), match.capturedEnd());
    }
    // The whole body of an object that has no stream, such as the digits of a length kept on its
    // own; empty for an unknown number.
    const auto plain = [&](int id) -> QByteArray {
        const qsizetype at = places.value(id, -1);
        return at < 0 ? QByteArray() : pdf.mid(at, pdf.indexOf("endobj", at) - at).trimmed();
    };
    QHash<int, Object> found;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const qsizetype at = it.value();
        const qsizetype streamAt = pdf.indexOf("stream", at);
        const qsizetype end = pdf.indexOf("endobj", at);
        Object object;
        // A "stream" found after this object's "endobj" belongs to a later object.
        if (streamAt >= 0 && streamAt < end) {
            object.dictionary = pdf.mid(at, streamAt - at);
            // Skips the six letters of "stream" and the line ending after them, CR LF or LF, which
            // are not part of the data.
            qsizetype data = streamAt + 6;
            if (pdf.at(data) == '\r')
                ++data;
            if (pdf.at(data) == '\n')
                ++data;
            // The data is cut by its length, since binary bytes could contain any closing word; -1
            // means that the length is not a direct number.
            qsizetype length = qsizetype(number(object.dictionary, "Length").value_or(-1));
            if (length < 0)
                length = plain(reference(object.dictionary, "Length")).toLongLong();
            object.stream = pdf.mid(data, length);
        } else {
            object.dictionary = plain(it.key());
        }
        found.insert(it.key(), object);
    }
    return found;
}

inline QByteArray inflated(const QByteArray &data) {
    // qUncompress wants the size first; it grows its buffer past a small guess.
    QByteArray sized(4, '\0');
    // The size is big-endian, so 0x10 in the second byte means 0x00100000, a guess of 1 MiB.
    sized[1] = 0x10;
    return qUncompress(sized + data);
}

// Leaves JPEG data to Qt and reads anything else as samples of one byte, one per pixel for gray
// and three for RGB.
inline QImage decoded(const Object &image) {
    const QByteArray &d = image.dictionary;
    if (d.contains("/DCTDecode")) {
        // Zero lifts Qt's limit on the memory of a decoded image, which a page at print resolution
        // can exceed. The setting holds for the whole process.
        QImageReader::setAllocationLimit(0);
        return QImage::fromData(image.stream, "JPEG");
    }
    const int width = int(number(d, "Width").value_or(0));
    const int height = int(number(d, "Height").value_or(0));
    const QByteArray raw = d.contains("/FlateDecode") ? inflated(image.stream) : image.stream;
    const bool gray = d.contains("/DeviceGray");
    const int channels = gray ? 1 : 3;
    // Too few bytes give a null image instead of a read past the end: 100 by 50 pixels in RGB need
    // 15000. The cast keeps the product from overflowing an int.
    if (width <= 0 || height <= 0 || raw.size() < qsizetype(width) * height * channels)
        return {};
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Rows follow each other without padding, so each starts at a multiple of width times
        // channels.
        const auto *line = reinterpret_cast<const uchar *>(raw.constData()) + qsizetype(y) * width * channels;
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = gray ? qRgb(line[x], line[x], line[x])
                          : qRgb(line[x * 3], line[x * 3 + 1], line[x * 3 + 2]);
    }
    return result;
}

} // namespace detail

// The pages in order, as the page tree lists them.
inline QList<Page> read(const QByteArray &pdf) {
    using namespace detail;
    const QHash<int, Object> all = objects(pdf);
    QList<int> kids;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!it->dictionary.contains("/Type /Pages"))
            continue;
        static const QRegularExpression entry(QStringLiteral("(\\d+)\\s+0\\s+R"));
        const QByteArray &d = it->dictionary;
        const qsizetype open = d.indexOf("/Kids");
        // Only the text between the brackets: "/Kids [4 0 R 9 0 R]" adds 4 and 9, in that order.
        const QString list = QString::fromLatin1(d.mid(d.indexOf('[', open), d.indexOf(']', open) - d.indexOf('[', open)));
        for (auto kid = entry.globalMatch(list); kid.hasNext();)
            kids.append(kid.next().captured(1).toInt());
    }
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
    static const QRegularExpression xobject(QStringLiteral("/(\\w+)\\s+(\\d+)\\s+0\\s+R"));
    // A name keeps its slash, which tells it from an operator; the slash is cut off when the image
    // is looked up.
    static const QRegularExpression token(QStringLiteral("[^\\s/]+|/\\w+"));
    QList<Page> pages;
    for (const int id : kids) {
        const QByteArray &d = all.value(id).dictionary;
        Page page;
        const auto media = box.match(QString::fromLatin1(d));
        // The third and fourth numbers are the right and top edges, which equal the size as long
        // as the box starts at 0 0.
        page.size = QSizeF(media.captured(3).toDouble(), media.captured(4).toDouble());
        // The page's image names, from its resources.
        QByteArray resources = all.value(reference(d, "Resources")).dictionary;
        const qsizetype xobjects = resources.indexOf("/XObject");
        // Stops at the first ">>", so references in other resource entries after it are not taken
        // for images.
        const QByteArray names = resources.mid(xobjects, resources.indexOf(">>", xobjects) - xobjects);
        QHash<QString, int> images;
        for (auto it = xobject.globalMatch(QString::fromLatin1(names)); it.hasNext();) {
            const auto match = it.next();
            images.insert(match.captured(1), match.captured(2).toInt());
        }
        // The content: q, Q and cm move the image's unit square; Do draws it.
        const Object content = all.value(reference(d, "Contents"));
        const QByteArray ops = content.dictionary.contains("/FlateDecode") ? inflated(content.stream) : content.stream;
        QList<QTransform> saved;
        QTransform ctm;
        QStringList operands;
        for (auto it = token.globalMatch(QString::fromLatin1(ops)); it.hasNext();) {
            const QString word = it.next().captured(0);
            if (word == u"q") {
                saved.append(ctm);
            } else if (word == u"Q") {
                // A Q without a matching q leaves the transform as it is.
                if (!saved.isEmpty())
                    ctm = saved.takeLast();
            } else if (word == u"cm" && operands.size() >= 6) {
                const QStringList m = operands.mid(operands.size() - 6);
                // The new matrix goes on the left because Qt applies the left factor first. After
                // "2 0 0 2 0 0 cm" and "1 0 0 1 10 5 cm" the origin moves to 10, 5 and is then
                // doubled to 20, 10.
                ctm = QTransform(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble(), m[4].toDouble(),
                                 m[5].toDouble()) * ctm;
            } else if (word == u"Do" && !operands.isEmpty() && images.contains(operands.last().mid(1))) {
                const Object &image = all.value(images.value(operands.last().mid(1)));
                // The unit square on the page, turned so that y runs down from the top.
                const QRectF square = ctm.mapRect(QRectF(0, 0, 1, 1));
                // Here bottom is the larger y, the image's upper edge in PDF terms. On a page 842
                // points high, an image from y 100 to y 300 gets the top 542.
                page.images.append({decoded(image), QRectF(square.left(), page.size.height() - square.bottom(),
                                                           square.width(), square.height())});
            }
            // An operator uses up its operands. Numbers and names do not begin with a letter, so
            // they are kept for the next operator.
            if (word == u"q" || word == u"Q" || word == u"cm" || word == u"Do" || word.front().isLetter())
                operands.clear();
            else
                operands.append(word);
        }
        pages.append(page);
    }
    return pages;
}

// The smallest rectangle, in page points, that holds every pixel of the image darker than white.
inline QRectF ink(const PlacedImage &placed, int threshold = 230) {
    // In this format each scan line can be read as an array of QRgb.
    const QImage image = placed.image.convertToFormat(QImage::Format_RGB32);
    // The bounds start inside out, so the first dark pixel sets all four, and right stays -1 if
    // there is none.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(pixels[x]) < threshold) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // No ink gives an empty rectangle. A null image also ends here, before the divisions by its
    // width and height.
    if (right < 0)
        return {};
    const double sx = placed.rect.width() / image.width();
    const double sy = placed.rect.height() / image.height();
    // Both end pixels count, hence the + 1. With 100 pixels across 50 points, dark columns 10 to
    // 19 start 5 points in and are 5 points wide.
    return QRectF(placed.rect.left() + left * sx, placed.rect.top() + top * sy, (right - left + 1) * sx,
                  (bottom - top + 1) * sy);
}

} // namespace PdfPageImages
