/*
 * Turns URLs into compact JSON and back; read first fetches the bytes stored under the note type.
 * An empty array decodes to an empty list, which differs from the absent result for a payload that
 * is missing or malformed.
 */
#include "core/Extensions/NotePasteboard.h"

#include "core/Extensions/PasteboardType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>

namespace NotePasteboard {

QByteArray encode(const QList<QUrl> &urls) {
    QJsonArray array;
    // Fully encoded because decode parses the strings in strict mode.
    for (const QUrl &url : urls)
        array.append(url.toString(QUrl::FullyEncoded));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<QUrl>> decode(const QByteArray &data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QUrl> urls;
    for (const QJsonValue &value : document.array()) {
        const QUrl url(value.toString(), QUrl::StrictMode);
        // One bad entry spoils the whole payload: a partial list would move the wrong notes.
        if (!value.isString() || !url.isValid() || !url.isLocalFile())
            return std::nullopt;
        urls.append(url);
    }
    return urls;
}

std::optional<QList<QUrl>> read(const QMimeData &data) {
    if (!data.hasFormat(PasteboardType::note))
        return std::nullopt;
    return decode(data.data(PasteboardType::note));
}

}
