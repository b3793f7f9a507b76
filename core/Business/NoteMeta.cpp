/*
 * Converts note records to and from the JSON of the notes cache. Writing turns each record into an
 * object and packs them into one array. Reading tries NoteCacheReader first and otherwise parses
 * the whole document and checks it record by record. The helpers each check one kind of value and
 * throw DecodingError with the key in the message. Both directions use the same key constants, so
 * changing one also changes which existing cache files can be read.
 */
#include "core/Business/NoteMeta.h"

#include "core/Business/NoteCacheReader.h"
#include "core/DecodingError.h"
#include "core/Extensions/ReferenceDate.h"
#include "core/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString urlKey = QStringLiteral("url");
const QString attachmentsKey = QStringLiteral("attachments");
const QString imageUrlKey = QStringLiteral("imageUrl");
const QString titleKey = QStringLiteral("title");
const QString previewKey = QStringLiteral("preview");
const QString modificationDateKey = QStringLiteral("modificationDate");
const QString creationDateKey = QStringLiteral("creationDate");
const QString pinnedKey = QStringLiteral("pinned");
const QString tagsKey = QStringLiteral("tags");
const QString selectedRangeKey = QStringLiteral("selectedRange");

// Encoded in full because urlFrom parses strictly: a space is written as %20, where a raw one
// would be refused on reading.
QString urlText(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded);
}

QUrl urlFrom(const QJsonValue &value, const QString &key) {
    const QString text = JsonFields::string(value, key);
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw DecodingError(QStringLiteral("The value of \"%1\" is not a valid URL.").arg(key));
    return url;
}

QJsonArray urlArray(const QList<QUrl> &urls) {
    QJsonArray array;
    for (const QUrl &url : urls)
        array.append(urlText(url));
    return array;
}

// Absent and empty stay apart: a missing key gives nullopt, an empty array gives an empty list,
// and toJson writes the two differently. One bad item fails the whole list.
std::optional<QList<QUrl>> optionalUrls(const QJsonObject &object, const QString &key) {
    const auto value = JsonFields::optional(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        throw DecodingError(QStringLiteral("The value of \"%1\" is not an array of URLs.").arg(key));
    QList<QUrl> urls;
    for (const QJsonValue &item : value->toArray())
        urls.append(urlFrom(item, key));
    return urls;
}

// A value can fail twice here: as something other than a number, or as a number that yields no
// date.
QDateTime dateFrom(const QJsonObject &object, const QString &key) {
    const auto date = dateSinceReferenceDate(JsonFields::number(JsonFields::required(object, key), key));
    if (!date)
        throw DecodingError(QStringLiteral("The value of \"%1\" is not a date.").arg(key));
    return *date;
}

std::optional<TextRange> rangeFrom(const QJsonObject &object) {
    const auto value = JsonFields::optional(object, selectedRangeKey);
    if (!value)
        return std::nullopt;
    // toArray() gives an empty array for a value of another kind, so it can be called before the
    // check. [5, 3] becomes location 5 and length 3; [5] throws.
    const QJsonArray pair = value->toArray();
    if (!value->isArray() || pair.size() != 2)
        throw DecodingError(QStringLiteral("The value of \"selectedRange\" is not a pair of integers."));
    return TextRange(JsonFields::integer(pair[0], selectedRangeKey), JsonFields::integer(pair[1], selectedRangeKey));
}

} // namespace

QJsonObject NoteMeta::toJson() const {
    QJsonObject object;
    object.insert(urlKey, urlText(url));
    if (attachments)
        object.insert(attachmentsKey, urlArray(*attachments));
    if (imageUrl)
        object.insert(imageUrlKey, urlArray(*imageUrl));
    object.insert(titleKey, title);
    object.insert(previewKey, preview);
    object.insert(modificationDateKey, timeIntervalSinceReferenceDate(modificationDate));
    object.insert(creationDateKey, timeIntervalSinceReferenceDate(creationDate));
    object.insert(pinnedKey, pinned);
    // Written even when there are no tags, since fromJson requires the key.
    object.insert(tagsKey, QJsonArray::fromStringList(tags));
    // QJsonValue has separate int, qint64 and double constructors; the casts choose the 64-bit
    // integer one.
    if (selectedRange)
        object.insert(selectedRangeKey, QJsonArray{static_cast<qint64>(selectedRange->location),
                                                   static_cast<qint64>(selectedRange->length)});
    return object;
}

// Only the keys named here are looked up, so others in the object are ignored. A new field should
// be read as optional if caches written without it are still to load, because one missing required
// key throws.
NoteMeta NoteMeta::fromJson(const QJsonObject &object) {
    using namespace JsonFields;
    NoteMeta meta;
    meta.url = urlFrom(required(object, urlKey), urlKey);
    meta.attachments = optionalUrls(object, attachmentsKey);
    meta.imageUrl = optionalUrls(object, imageUrlKey);
    meta.title = string(required(object, titleKey), titleKey);
    meta.preview = string(required(object, previewKey), previewKey);
    meta.modificationDate = dateFrom(object, modificationDateKey);
    meta.creationDate = dateFrom(object, creationDateKey);
    meta.pinned = boolean(required(object, pinnedKey), pinnedKey);
    meta.tags = strings(required(object, tagsKey), tagsKey);
    meta.selectedRange = rangeFrom(object);
    return meta;
}

QByteArray NoteMeta::encode(const QList<NoteMeta> &records) {
    QJsonArray array;
    for (const NoteMeta &record : records)
        array.append(record.toJson());
    QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // Decoding drops a raw U+FEFF that opens a text as a byte order mark, so a title would lose
    // it with each rewrite; escaped it is read back as written. Outside texts JSON is ASCII.
    if (json.contains("\xEF\xBB\xBF"))
        json.replace("\xEF\xBB\xBF", "\\ufeff");
    return json;
}

QList<NoteMeta> NoteMeta::decode(const QByteArray &json) {
    // The direct reader takes what a cache usually holds; the rest, errors included, is read
    // the general way.
    if (auto records = NoteCacheReader::read(json))
        return std::move(*records);
    QJsonParseError error;
    // Qt reports a parse error through the argument and returns a null document. Checking the
    // error first keeps broken JSON from being reported as a document that is not an array.
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1.").arg(error.errorString()));
    if (!document.isArray())
        throw DecodingError(QStringLiteral("The data is not a JSON array."));
    QList<NoteMeta> records;
    for (const QJsonValue &item : document.array()) {
        // toObject() would turn any other kind into an empty object, and the error would then
        // blame a missing key instead of the record.
        if (!item.isObject())
            throw DecodingError(QStringLiteral("A record is not a JSON object."));
        records.append(fromJson(item.toObject()));
    }
    return records;
}
