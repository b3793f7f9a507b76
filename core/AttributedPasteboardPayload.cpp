/*
 * Turns text with attribute runs into a compact JSON document for the pasteboard and back. Both
 * directions share the table in carried(), which fixes the attribute keys that travel and the kind
 * of value each must have. Writing is lenient and drops attributes it cannot carry, while reading
 * is strict and refuses the whole payload at the first thing out of place. Reading helpers report
 * a refusal by throwing Invalid, which decode() turns into an empty result and a message. The
 * AttributedString overloads only convert to and from the run list.
 */
#include "core/AttributedPasteboardPayload.h"

#include "core/Extensions/AttributedStringKey.h"

#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Written into each payload and compared on reading, so a changed name makes payloads written
// under the old one unreadable.
const QString formatName = QStringLiteral("es.quirn.pasteboard.attributed");
// Counted in QString units and checked on reading by boundedString(). Attachment data does not go
// through that check, and is bounded by the payload's total size instead.
constexpr qsizetype maximumFieldLength = 4096; // fonts, URLs, tags, paths, titles

enum class Kind { string, integer, real, color, font, fileUrl, urlOrString, bytes, todo };

// What travels, and as what. The editor restyles pasted text, so the styler's own markers and
// the search highlight are not carried; attachments travel by their URL, path, title and data.
const QMap<QString, Kind> &carried() {
    // A key missing here is left out by encode() and makes decode() refuse the payload, so after
    // adding a key, readers that lack it reject payloads that use it.
    static const QMap<QString, Kind> kinds = {
        {AttributedStringKey::font, Kind::font},
        {AttributedStringKey::foregroundColor, Kind::color},
        {AttributedStringKey::backgroundColor, Kind::color},
        {AttributedStringKey::link, Kind::urlOrString},
        {AttributedStringKey::strikethrough, Kind::integer},
        {AttributedStringKey::kern, Kind::real},
        {AttributedStringKey::tag, Kind::string},
        {AttributedStringKey::todo, Kind::todo},
        {AttributedStringKey::attachmentUrl, Kind::fileUrl},
        {AttributedStringKey::attachmentPath, Kind::string},
        {AttributedStringKey::attachmentTitle, Kind::string},
        {AttributedStringKey::attachmentSave, Kind::bytes},
    };
    return kinds;
}

// Private to this translation unit: it is thrown while decoding and caught in decode(), so callers
// see an empty result instead of an exception.
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Marked noreturn so the checks below can go on as if their condition held, and decodeValue() may
// end with a call to it.
[[noreturn]] void invalid(const QString &reason) {
    throw Invalid(reason.toStdString());
}

// Looks at the stored type, not at whether the value converts, so a bool or the text "1" is no
// integer.
bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The JSON form of one value, or absent when the value is not of the key's kind.
std::optional<QJsonObject> encodeValue(Kind kind, const QVariant &value) {
    // Each value carries its type beside it, for instance {"type":"integer","value":1};
    // decodeValue() expects exactly these two fields.
    const auto tagged = [](const char *type, const QJsonValue &v) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), v}};
    };
    // Types are compared exactly because QVariant converts freely: the text "1" would otherwise
    // pass as the number 1.
    const int type = value.typeId();
    switch (kind) {
    case Kind::string:
        if (type == QMetaType::QString)
            return tagged("string", value.toString());
        return std::nullopt;
    case Kind::integer:
        if (isInteger(value))
            return tagged("integer", value.toLongLong());
        return std::nullopt;
    case Kind::todo:
        if (isInteger(value) && (value.toLongLong() == 0 || value.toLongLong() == 1))
            return tagged("integer", value.toLongLong());
        return std::nullopt;
    case Kind::real:
        // JSON has no form for infinity or NaN, so such values are dropped.
        if ((type == QMetaType::Double || type == QMetaType::Float || isInteger(value)) &&
            std::isfinite(value.toDouble()))
            return tagged("real", value.toDouble());
        return std::nullopt;
    case Kind::color:
        // HexArgb puts alpha first and always gives eight digits, the form the reader insists on:
        // opaque (16, 32, 48) becomes "#ff102030".
        if (type == QMetaType::QColor && value.value<QColor>().isValid())
            return tagged("color", value.value<QColor>().name(QColor::HexArgb));
        return std::nullopt;
    case Kind::font:
        if (type == QMetaType::QFont)
            return tagged("font", value.value<QFont>().toString());
        return std::nullopt;
    case Kind::fileUrl:
        if (type == QMetaType::QUrl && value.toUrl().isLocalFile())
            return tagged("url", value.toUrl().toString(QUrl::FullyEncoded));
        return std::nullopt;
    case Kind::urlOrString:
        // URL and text get different tags, so a link comes back as the type it had.
        if (type == QMetaType::QUrl && value.toUrl().isValid())
            return tagged("url", value.toUrl().toString(QUrl::FullyEncoded));
        if (type == QMetaType::QString)
            return tagged("string", value.toString());
        return std::nullopt;
    case Kind::bytes:
        if (type == QMetaType::QByteArray)
            return tagged("bytes", QString::fromLatin1(value.toByteArray().toBase64()));
        return std::nullopt;
    }
    return std::nullopt;
}

QString boundedString(const QJsonValue &value, const QString &key) {
    if (!value.isString())
        invalid(QStringLiteral("value of %1 is not text").arg(key));
    const QString text = value.toString();
    if (text.size() > maximumFieldLength)
        invalid(QStringLiteral("value of %1 is too long").arg(key));
    return text;
}

// JSON numbers are read as doubles, so wholeness is checked here: 3.0 gives 3 and 3.5 is refused.
// A missing field is not a number either and is refused the same way.
qint64 exactInteger(const QJsonValue &value, const QString &what) {
    if (!value.isDouble())
        invalid(QStringLiteral("%1 is not a number").arg(what));
    const double number = value.toDouble();
    // Beyond 2^53 a double no longer holds every integer exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        invalid(QStringLiteral("%1 is not a whole number").arg(what));
    return qint64(number);
}

QUrl strictUrl(const QString &text, const QString &key) {
    // Strict mode keeps QUrl from repairing malformed input. The scheme is asked for separately,
    // because a relative reference such as "notes/a.md" is a valid QUrl.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        invalid(QStringLiteral("value of %1 is not a URL").arg(key));
    return url;
}

QVariant decodeValue(const QString &key, Kind kind, const QJsonValue &json) {
    if (!json.isObject())
        invalid(QStringLiteral("value of %1 is not an object").arg(key));
    const QJsonObject object = json.toObject();
    // Two fields with both names present leave no room for a third, so unknown extras are refused.
    if (object.size() != 2 || !object.contains(QStringLiteral("type")) || !object.contains(QStringLiteral("value")))
        invalid(QStringLiteral("value of %1 has unexpected fields").arg(key));
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue value = object.value(QStringLiteral("value"));
    // The kind comes from the key, not from the payload; the tag in the payload only has to agree
    // with it.
    const auto expect = [&](const char *wanted) {
        if (type != QLatin1String(wanted))
            invalid(QStringLiteral("value of %1 is not of kind %2").arg(key, QLatin1String(wanted)));
    };

    switch (kind) {
    case Kind::string:
        expect("string");
        return boundedString(value, key);
    case Kind::integer:
        expect("integer");
        return exactInteger(value, key);
    case Kind::todo: {
        expect("integer");
        const qint64 state = exactInteger(value, key);
        if (state != 0 && state != 1)
            invalid(QStringLiteral("value of %1 is neither 0 nor 1").arg(key));
        // Narrowed to int, the type checkbox attachments store for this key; the check above
        // leaves only 0 and 1.
        return int(state);
    }
    case Kind::real:
        expect("real");
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            invalid(QStringLiteral("value of %1 is not a number").arg(key));
        return value.toDouble();
    case Kind::color: {
        expect("color");
        // Anchored with \A and \z because $ would also match before a final line feed. The pattern
        // is needed because QColor::fromString also takes names such as "red" and shorter hex
        // forms.
        static const QRegularExpression hexArgb(QStringLiteral("\\A#[0-9A-Fa-f]{8}\\z"));
        const QString text = boundedString(value, key);
        if (!hexArgb.match(text).hasMatch())
            invalid(QStringLiteral("value of %1 is not a colour").arg(key));
        return QColor::fromString(text);
    }
    case Kind::font: {
        expect("font");
        QFont font;
        if (!font.fromString(boundedString(value, key)))
            invalid(QStringLiteral("value of %1 is not a font").arg(key));
        return font;
    }
    case Kind::fileUrl: {
        expect("url");
        const QUrl url = strictUrl(boundedString(value, key), key);
        if (!url.isLocalFile())
            invalid(QStringLiteral("value of %1 is not a file URL").arg(key));
        return url;
    }
    case Kind::urlOrString:
        // Text is tried first; a tag that is neither "string" nor "url" is then refused by
        // expect().
        if (type == QLatin1String("string"))
            return boundedString(value, key);
        expect("url");
        return strictUrl(boundedString(value, key), key);
    case Kind::bytes: {
        expect("bytes");
        if (!value.isString())
            invalid(QStringLiteral("value of %1 is not text").arg(key));
        // By default the decoder skips characters outside the alphabet, so it is told to stop at
        // them; damaged data is then refused instead of coming back altered.
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            invalid(QStringLiteral("value of %1 is not base64").arg(key));
        return *decoded;
    }
    }
    invalid(QStringLiteral("unknown kind"));
}

AttributedPasteboardPayload::Decoded decodeDocument(const QByteArray &data) {
    // Checked before parsing, so an oversized payload costs no parse. Exactly maximumSize bytes
    // are still accepted.
    if (data.size() > AttributedPasteboardPayload::maximumSize)
        invalid(QStringLiteral("payload is too large"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        invalid(QStringLiteral("payload is not a JSON object"));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != formatName)
        invalid(QStringLiteral("payload has another format"));
    // Compared as JSON values, so the type counts too: the version written as text does not equal
    // the number.
    if (root.value(QStringLiteral("version")) != QJsonValue(AttributedPasteboardPayload::version))
        invalid(QStringLiteral("payload has an unknown version"));
    if (!root.value(QStringLiteral("text")).isString() || !root.value(QStringLiteral("runs")).isArray())
        invalid(QStringLiteral("payload lacks its text or runs"));

    AttributedPasteboardPayload::Decoded decoded;
    decoded.text = root.value(QStringLiteral("text")).toString();
    // The position after the last accepted run. Runs must come in ascending order without overlap,
    // but gaps between them are allowed.
    qsizetype end = 0;
    for (const QJsonValue &entry : root.value(QStringLiteral("runs")).toArray()) {
        if (!entry.isObject())
            invalid(QStringLiteral("run is not an object"));
        const QJsonObject run = entry.toObject();
        const qint64 location = exactInteger(run.value(QStringLiteral("location")), QStringLiteral("run location"));
        const qint64 length = exactInteger(run.value(QStringLiteral("length")), QStringLiteral("run length"));
        // As `location` is at least `end`, it is never negative, and subtracting it avoids the
        // overflow that location + length could have. In a text of 10, a run at 4 of length 6 fits
        // (6 > 6 is false), while one at 5 of length 6 is refused (6 > 5). A location of 12 leaves
        // -2, which any positive length exceeds.
        if (location < end || length <= 0 || length > decoded.text.size() - location)
            invalid(QStringLiteral("run range is outside the text, empty or out of order"));
        end = location + length;

        const QJsonValue attributes = run.value(QStringLiteral("attributes"));
        // encode() writes no run without attributes, so an empty set is refused as well.
        if (!attributes.isObject() || attributes.toObject().isEmpty())
            invalid(QStringLiteral("run has no attributes"));
        AttributedPasteboardPayload::Run result{TextRange(location, length), {}};
        const QJsonObject object = attributes.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto kind = carried().constFind(it.key());
            // One unknown key refuses the whole payload instead of being skipped. The key is cut
            // to 64 characters to keep the message short.
            if (kind == carried().constEnd())
                invalid(QStringLiteral("attribute %1 is not accepted").arg(it.key().left(64)));
            result.attributes.insert(it.key(), decodeValue(it.key(), *kind, it.value()));
        }
        decoded.runs.append(result);
    }
    return decoded;
}

} // namespace

// Builds the payload from runs in any order, overlapping or reaching past the text, and writes
// them sorted and apart as decodeDocument() demands. Attributes that are not carried, or whose
// value has the wrong type, are dropped without notice.
QByteArray AttributedPasteboardPayload::encode(const QString &text, const QList<Run> &runs) {
    QList<Run> ordered = runs;
    // Stable, so of runs starting at the same place the one the caller listed first keeps the
    // shared part.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Run &a, const Run &b) { return a.range.location < b.range.location; });
    QJsonArray encodedRuns;
    qsizetype end = 0;
    for (const Run &run : ordered) {
        // Clipped to the text and to what earlier runs left, so the reader never refuses our own payload.
        const auto inside = run.range.intersection(TextRange(end, text.size() - end));
        if (!inside)
            continue;
        QJsonObject attributes;
        for (auto it = run.attributes.begin(); it != run.attributes.end(); ++it) {
            const auto kind = carried().constFind(it.key());
            if (kind == carried().constEnd())
                continue;
            if (const auto value = encodeValue(*kind, it.value()))
                attributes.insert(it.key(), *value);
        }
        if (attributes.isEmpty())
            continue;
        // Moved only once the run is known to be written, so a run with nothing to carry takes no
        // room from later ones: after such a run over 0 to 5, one over 2 to 5 keeps its full
        // range.
        end = inside->upperBound();
        encodedRuns.append(QJsonObject{{QStringLiteral("location"), qint64(inside->location)},
                                       {QStringLiteral("length"), qint64(inside->length)},
                                       {QStringLiteral("attributes"), attributes}});
    }
    // decodeDocument() looks for exactly these four names, so a renamed field has to change in
    // both places.
    const QJsonObject root{{QStringLiteral("format"), formatName},
                           {QStringLiteral("version"), version},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("runs"), encodedRuns}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Only refusals are caught; other exceptions pass through. `error` may be null and is left
// untouched on success.
std::optional<AttributedPasteboardPayload::Decoded> AttributedPasteboardPayload::decode(const QByteArray &data,
                                                                                        QString *error) {
    try {
        return decodeDocument(data);
    } catch (const Invalid &failure) {
        if (error)
            *error = QStringLiteral("Pasteboard data refused: ") + QString::fromStdString(failure.what());
        return std::nullopt;
    }
}

QByteArray AttributedPasteboardPayload::encode(const AttributedString &text) {
    QList<Run> runs;
    text.enumerateAttributes(TextRange(0, text.length()),
                             [&](const AttributedString::Attributes &attributes, TextRange range, bool &) {
                                 // Stretches without attributes need no run: the whole text
                                 // travels separately, and the reader accepts gaps.
                                 if (!attributes.isEmpty())
                                     runs.append({range, attributes});
                             });
    return encode(text.string(), runs);
}

std::optional<AttributedString> AttributedPasteboardPayload::decodeAttributedString(const QByteArray &data,
                                                                                    QString *error) {
    const auto decoded = decode(data, error);
    if (!decoded)
        return std::nullopt;
    AttributedString result(decoded->text);
    // The ranges need no further check, since decode() has already held them against this same
    // text. Text between runs gets no attributes.
    for (const Run &run : decoded->runs)
        result.setAttributes(run.attributes, run.range);
    return result;
}
