/*
 * Stores a list of window entries as a JSON array and reads it back. read() passes each element
 * through entryOf(), which drops those with a missing or mistyped field; a file that cannot be
 * opened or holds no array gives an empty list. write() keeps the order of the list, makes the
 * folder if needed and leaves the writing to AtomicFile.
 */
#include "app/Helpers/WindowStateFile.h"

#include "app/Helpers/WindowFrame.h"
#include "platform/AtomicFile.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <optional>

namespace {

std::optional<WindowStateFile::Entry> entryOf(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue url = object.value(QLatin1String("url"));
    const QJsonValue frame = object.value(QLatin1String("frame"));
    const QJsonValue main = object.value(QLatin1String("main"));
    const QJsonValue key = object.value(QLatin1String("key"));
    const QJsonValue preview = object.value(QLatin1String("preview"));
    // Types are checked first because the QJsonValue converters would quietly turn a wrong type
    // into a default, such as false for a string.
    if (!url.isString() || !frame.isObject() || !main.isBool() || !key.isBool() || !preview.isBool())
        return std::nullopt;
    // Strict mode refuses badly encoded text; write() stores the address fully encoded to match.
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return std::nullopt;
    // A frame object with unusable numbers does not drop the entry: fromJson() logs it, and the
    // entry is kept without a frame.
    return WindowStateFile::Entry{parsed, WindowFrame::fromJson(frame, QStringLiteral("editors.settings")), main.toBool(),
                                  key.toBool(), preview.toBool()};
}

}

namespace WindowStateFile {

QString path() {
    return StandardFolders::applicationSupport() + QStringLiteral("/editors.settings");
}

QList<Entry> read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return {};
    QList<Entry> entries;
    for (const QJsonValue &value : document.array()) {
        if (std::optional<Entry> entry = entryOf(value))
            entries.append(*entry);
    }
    return entries;
}

bool write(const QString &path, const QList<Entry> &entries) {
    QJsonArray array;
    for (const Entry &entry : entries) {
        // An entry without a frame is written with a width and height of 0. entryOf() needs an
        // object there, and fromJson() refuses the zero size, so the entry reads back without a
        // frame.
        array.append(QJsonObject{{QStringLiteral("url"), entry.url.toString(QUrl::FullyEncoded)},
                                 {QStringLiteral("frame"), WindowFrame::toJson(entry.frame.value_or(QRect()))},
                                 {QStringLiteral("main"), entry.main},
                                 {QStringLiteral("key"), entry.key},
                                 {QStringLiteral("preview"), entry.preview}});
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // A standard exception from the write becomes false, the same answer as for a folder that
    // cannot be made.
    try {
        AtomicFile::write(path, QJsonDocument(array).toJson());
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

}
