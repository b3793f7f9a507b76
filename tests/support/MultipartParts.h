#pragma once

// Reads a multipart/form-data body back into its parts, strictly: every part opens with the
// boundary line, has well-formed header lines and ends with CR LF; the body ends with the
// closing line. Anything else reads as absent.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <optional>

struct MultipartPart {
    QByteArray name;
    std::optional<QByteArray> filename;
    QByteArray contentType; // empty for a text field
    QByteArray data;
};

inline std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &body, const QByteArray &boundary) {
    static const QRegularExpression disposition(
        QStringLiteral("^form-data; name=\"([^\"\\r\\n]*)\"(?:; filename=\"([^\"\\r\\n]*)\")?$"));
    const QByteArray opening = "--" + boundary + "\r\n";
    const QByteArray delimiter = "\r\n--" + boundary;
    if (!body.startsWith(opening))
        return std::nullopt;
    QList<MultipartPart> parts;
    qsizetype at = opening.size();
    while (true) {
        const qsizetype end = body.indexOf(delimiter, at);
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (end < 0 || headersEnd < 0 || headersEnd > end)
            return std::nullopt;
        MultipartPart part;
        bool named = false;
        const QByteArray block = body.mid(at, headersEnd - at);
        QList<QByteArray> lines;
        for (qsizetype from = 0; from <= block.size();) {
            const qsizetype lineEnd = block.indexOf("\r\n", from);
            lines.append(block.mid(from, (lineEnd < 0 ? block.size() : lineEnd) - from));
            from = lineEnd < 0 ? block.size() + 1 : lineEnd + 2;
        }
        for (const QByteArray &header : lines) {
            // A lone CR or LF inside a header line would have started a line of its own.
            if (header.contains('\r') || header.contains('\n'))
                return std::nullopt;
            if (header.startsWith("Content-Disposition: ")) {
                const auto match = disposition.match(QString::fromUtf8(header.mid(21)));
                if (!match.hasMatch())
                    return std::nullopt;
                part.name = match.captured(1).toUtf8();
                if (match.capturedStart(2) >= 0)
                    part.filename = match.captured(2).toUtf8();
                named = true;
            } else if (header.startsWith("Content-Type: ")) {
                part.contentType = header.mid(14);
            } else {
                return std::nullopt;
            }
        }
        if (!named)
            return std::nullopt;
        part.data = body.mid(headersEnd + 4, end - headersEnd - 4);
        parts.append(part);
        at = end + delimiter.size();
        if (body.mid(at) == "--\r\n")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
    }
}
