#pragma once

#include "core/TextRange.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the notes cache keeps of one note: enough to list, sort and filter it without reading
// its file. The only place where a note's pin survives between runs.
struct NoteMeta {
    QUrl url;
    std::optional<QList<QUrl>> attachments;
    std::optional<QList<QUrl>> imageUrl;
    QString title;
    QString preview;
    QDateTime modificationDate;
    QDateTime creationDate;
    bool pinned = false;
    QStringList tags;
    std::optional<TextRange> selectedRange;

    // Dates as seconds since 2001-01-01 00:00:00 UTC, URLs in their absolute encoded form, the
    // range as [location, length]; absent optional fields are left out.
    QJsonObject toJson() const;
    // Throws DecodingError when a required key is missing or any key holds another kind.
    static NoteMeta fromJson(const QJsonObject &object);

    // A cache file: one compact JSON array of records. One bad record fails the whole array.
    static QByteArray encode(const QList<NoteMeta> &records);
    static QList<NoteMeta> decode(const QByteArray &json);

    friend bool operator==(const NoteMeta &, const NoteMeta &) = default;
};
