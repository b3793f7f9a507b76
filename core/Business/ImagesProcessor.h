#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class Note;

// Stores pasted or dropped bytes beside a note and finds free names for attachment files.
class ImagesProcessor {
public:
    ImagesProcessor() = delete;

    // Writes the bytes as a new file ("assets/" of a TextBundle; "i/" or "files/" of a flat
    // note's folder) and answers the link path with the name percent-encoded for a query;
    // absent when no name can be found or the file could not be written.
    static std::optional<QString> writeFile(const QByteArray &data, const std::optional<QUrl> &url, const Note &note,
                                            const std::optional<QString> &ext = std::nullopt);
    // A name free in the folder `to` (neither it nor its ".icloud" twin exists): the source's
    // plain file name, else a lower-case UUID with `ext` ("jpg" when none). Only file and web
    // sources have names; any other scheme gives absent.
    static std::optional<QString> getFileName(const std::optional<QUrl> &from, const QUrl &to,
                                              const std::optional<QString> &ext = std::nullopt);
    // Neither the name nor its ".icloud" twin exists in the folder.
    static bool isTaken(const QUrl &folder, const QString &name);
    static QString newUuidName(const QString &ext);
};
