/*
 * Defines the format names and a line-based form for URL lists, written by encodeUrls and read
 * back by decodeUrls.
 */
#include "core/Extensions/PasteboardType.h"

namespace PasteboardType {
const QString note = QStringLiteral("es.quirn.pasteboard.note");
const QString project = QStringLiteral("es.quirn.pasteboard.project");
const QString attributed = QStringLiteral("es.quirn.pasteboard.attributed");
}

namespace PasteboardType {

QByteArray encodeUrls(const QList<QUrl> &urls) {
    QByteArray data;
    for (const QUrl &url : urls)
        data += url.toEncoded() + "\r\n";
    return data;
}

QList<QUrl> decodeUrls(const QByteArray &data) {
    QList<QUrl> urls;
    // Trimming takes off the \r, so both line endings are read, and the empty piece behind the
    // last line break is skipped.
    for (const QByteArray &line : data.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(trimmed, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            urls.append(url);
    }
    return urls;
}

}
