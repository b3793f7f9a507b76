/*
 * Checks that NoteMeta survives a trip to JSON and back, and pins down which stored forms are
 * accepted or refused. The tests share fullRecord(), a value with its optional fields set, and
 * objectOf(), which turns a JSON literal into the object fromJson() takes. Encoding is checked on
 * the output of toJson(), single records go through fromJson(), and arrays go through decode(),
 * where a malformed record must surface as a DecodingError.
 */
#include "core/Business/NoteMeta.h"
#include "core/DecodingError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The "Z" in the literals makes the result UTC. Without it Qt reads the text as local time, and
// the expected second counts would shift with the machine's time zone.
QDateTime utc(const char *iso) {
    return QDateTime::fromString(QLatin1String(iso), Qt::ISODateWithMs);
}

// Covers spaces in paths, a non-ASCII letter, quotes, a date before 2001, and an imageUrl that is
// present but empty, which must stay distinct from an absent one. The fractions .250 and .500 are
// exact in binary, so the dates can be compared for equality after the round trip.
NoteMeta fullRecord() {
    return NoteMeta{
        .url = QUrl::fromLocalFile(QStringLiteral("/notes/My Ideas/Plan B.md")),
        .attachments = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/notes/files/a b.pdf"))},
        .imageUrl = QList<QUrl>{},
        .title = QStringLiteral("Plan B"),
        .preview = QStringLiteral("Über \"quoted\""),
        .modificationDate = utc("2024-03-01T10:20:30.250Z"),
        .creationDate = utc("1999-12-31T23:59:59.500Z"),
        .pinned = true,
        .tags = {QStringLiteral("work"), QStringLiteral("work/q1")},
        .selectedRange = TextRange(12, 0),
    };
}

QJsonObject objectOf(const char *json) {
    // Qt reports a parse error as a null document, so a mistyped literal arrives here as an empty
    // object, not as a failure.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(NoteMeta, RoundTripsThroughJson) {
    const NoteMeta full = fullRecord();
    NoteMeta bare = full;
    bare.attachments.reset();
    bare.imageUrl.reset();
    bare.selectedRange.reset();
    // Tags have no absent state, unlike the three fields reset above, so an empty list has to come
    // back as an empty list.
    bare.tags.clear();
    const QList<NoteMeta> records{full, bare};
    EXPECT_EQ(NoteMeta::decode(NoteMeta::encode(records)), records);

    // Absent optionals are left out; the URL is stored percent-encoded.
    const QJsonObject json = bare.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("attachments")));
    EXPECT_FALSE(json.contains(QStringLiteral("selectedRange")));
    EXPECT_EQ(json[QStringLiteral("url")].toString(), QStringLiteral("file:///notes/My%20Ideas/Plan%20B.md"));
    // The range is stored as a two-number array, location then length. A zero length is still a
    // range and must not be dropped as absent.
    EXPECT_EQ(full.toJson()[QStringLiteral("selectedRange")].toVariant().toList(), (QVariantList{12, 0}));
}

TEST(NoteMeta, DatesAreSecondsSince2001) {
    NoteMeta meta = fullRecord();
    meta.modificationDate = utc("2001-01-01T00:00:00Z");
    // One and a half seconds before the reference date, so the stored number must be negative and
    // keep its fraction: -1.5.
    meta.creationDate = utc("2000-12-31T23:59:58.500Z");
    const QJsonObject json = meta.toJson();
    EXPECT_EQ(json[QStringLiteral("modificationDate")].toDouble(), 0.0);
    EXPECT_EQ(json[QStringLiteral("creationDate")].toDouble(), -1.5);

    const NoteMeta decoded = NoteMeta::fromJson(objectOf(R"({"url":"file:///a.md","title":"","preview":"",
        "modificationDate":731072000.125,"creationDate":-978307200,"pinned":false,"tags":[]})"));
    // 731072000 seconds are 8461 days and 41600 seconds: 2024-03-02 at 11:33:20, with .125 kept as
    // milliseconds. The creation date lies 978307200 seconds before 2001, which is the Unix epoch.
    EXPECT_EQ(decoded.modificationDate, utc("2024-03-02T11:33:20.125Z"));
    EXPECT_EQ(decoded.creationDate, utc("1970-01-01T00:00:00Z"));
}

TEST(NoteMeta, OptionalKeysMissingOrNullAreAbsent) {
    const NoteMeta meta = NoteMeta::fromJson(objectOf(R"({"url":"file:///a.md","title":"t","preview":"p",
        "modificationDate":1,"creationDate":2,"pinned":true,"tags":["x"],"attachments":null,"imageUrl":[],
        "unknown":{"ignored":1}})"));
    // Null counts as absent, just like a missing key, while an empty array counts as present. The
    // unknown key must not cause a failure.
    EXPECT_EQ(meta.attachments, std::nullopt);
    EXPECT_EQ(meta.imageUrl, QList<QUrl>{});
    EXPECT_EQ(meta.selectedRange, std::nullopt);
}

TEST(NoteMeta, OneBadRecordFailsTheWholeArray) {
    const char *good = R"({"url":"file:///a.md","title":"","preview":"","modificationDate":1,"creationDate":1,
        "pinned":false,"tags":[]})";
    // If the good record itself failed to decode, the loop below would see its exceptions for the
    // wrong reason.
    ASSERT_NO_THROW(NoteMeta::decode(QByteArray("[") + good + "]"));
    // Each entry carries a single fault, such as a missing key, a wrong JSON type, an empty URL,
    // or a range that is fractional or too short, so an exception can be traced to one rule.
    const char *bad[] = {
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":1,"creationDate":1,"tags":[]})",
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":"1","creationDate":1,"pinned":false,"tags":[]})",
        R"({"url":"file:///b.md","title":null,"preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[]})",
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":1,"tags":[]})",
        R"({"url":"","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[]})",
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[1]})",
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[],
            "selectedRange":[1.5,0]})",
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[],
            "selectedRange":[1]})",
        R"({"url":"file:///b.md","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[],
            "imageUrl":"file:///i.png"})",
        R"("not a record")",
    };
    for (const char *record : bad) {
        // The valid record comes first, so decoding has already succeeded once when it meets the
        // bad one. It must still throw, not return the part it has.
        const QByteArray array = QByteArray("[") + good + "," + record + "]";
        EXPECT_THROW(NoteMeta::decode(array), DecodingError) << record;
    }
    EXPECT_THROW(NoteMeta::decode("{}"), DecodingError);
    EXPECT_THROW(NoteMeta::decode("[{"), DecodingError);
}
