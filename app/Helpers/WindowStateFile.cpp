#include "app/Helpers/WindowStateFile.h"

#include "platform/AtomicFile.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <exception>
#include <optional>

namespace {

std::optional<int> whole(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) > 1e6)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QRect> frameOf(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject frame = value.toObject();
    const auto x = whole(frame.value(QLatin1String("x")));
    const auto y = whole(frame.value(QLatin1String("y")));
    const auto width = whole(frame.value(QLatin1String("width")));
    const auto height = whole(frame.value(QLatin1String("height")));
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

std::optional<WindowStateFile::Entry> entryOf(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue url = object.value(QLatin1String("url"));
    const std::optional<QRect> frame = frameOf(object.value(QLatin1String("frame")));
    const QJsonValue main = object.value(QLatin1String("main"));
    const QJsonValue key = object.value(QLatin1String("key"));
    const QJsonValue preview = object.value(QLatin1String("preview"));
    if (!url.isString() || !frame || !main.isBool() || !key.isBool() || !preview.isBool())
        return std::nullopt;
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return std::nullopt;
    return WindowStateFile::Entry{parsed, *frame, main.toBool(), key.toBool(), preview.toBool()};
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
        const QJsonObject frame{{QStringLiteral("x"), entry.frame.x()},
                                {QStringLiteral("y"), entry.frame.y()},
                                {QStringLiteral("width"), entry.frame.width()},
                                {QStringLiteral("height"), entry.frame.height()}};
        array.append(QJsonObject{{QStringLiteral("url"), entry.url.toString(QUrl::FullyEncoded)},
                                 {QStringLiteral("frame"), frame},
                                 {QStringLiteral("main"), entry.main},
                                 {QStringLiteral("key"), entry.key},
                                 {QStringLiteral("preview"), entry.preview}});
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    try {
        AtomicFile::write(path, QJsonDocument(array).toJson());
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

}
