#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The decoded "info.json" of a TextBundle. Only read: the file is written as text by the note.
struct TextBundleInfo {
    std::int64_t version = 0;
    QString type;
    std::optional<QString> flatExtension;
    std::optional<std::int64_t> created;  // seconds since 1970-01-01 00:00:00 UTC
    std::optional<std::int64_t> modified; // seconds since 1970-01-01 00:00:00 UTC

    // "version" and "type" are required; unknown keys are ignored, null counts as absent.
    // Throws DecodingError for text that is not such an object.
    static TextBundleInfo decode(const QByteArray &json);
};
