/*
 * Checks the direct reader of the note cache against the general path through QJsonDocument and
 * NoteMeta::fromJson. Most tests pass raw JSON bytes to expectSameAsGeneral, which compares both
 * readers and then what NoteMeta::decode gives for the same bytes. The direct reader may decline
 * an input by returning nothing, but any records it does return must equal the general ones. The
 * remaining tests hold its URLs against QUrl's strict parsing and look at how tag strings share
 * memory.
 */
#include "core/Business/NoteCacheReader.h"
#include "core/Business/NoteMeta.h"
#include "core/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the general reader makes of the bytes: the records, or nothing when it refuses them.
std::optional<QList<NoteMeta>> generalRead(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON is not enough: "{}" parses without an error but is no array, so both conditions
    // are needed.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    // Refusal is all or nothing. One element that is no object, or one DecodingError, discards the
    // records already collected, so callers never see part of a cache.
    QList<NoteMeta> records;
    try {
        for (const QJsonValue &item : document.array()) {
            if (!item.isObject())
                return std::nullopt;
            records.append(NoteMeta::fromJson(item.toObject()));
        }
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    return records;
}

// Whatever the direct reader answers must be what the general reader answers; what it leaves
// alone goes to the general reader.
void expectSameAsGeneral(const QByteArray &json, bool directReads) {
    const auto direct = NoteCacheReader::read(json);
    // Checked apart from the records, because an input that moved from the direct to the general
    // reader would still decode to equal records and go unnoticed.
    EXPECT_EQ(direct.has_value(), directReads) << json.toStdString();
    if (direct) {
        const auto general = generalRead(json);
        // Stops the helper before the dereference below. An answer from the direct reader where
        // the general one refuses is a failure in itself.
        ASSERT_TRUE(general.has_value()) << json.toStdString();
        EXPECT_EQ(*direct, *general) << json.toStdString();
        for (qsizetype i = 0; i < direct->size(); ++i) {
            // Equal URLs may still differ in their stored form; the cache writes that form back.
            EXPECT_EQ(direct->at(i).url.toString(QUrl::FullyEncoded), general->at(i).url.toString(QUrl::FullyEncoded));
            EXPECT_EQ(direct->at(i).title.size(), general->at(i).title.size());
        }
    }
    // Turns a DecodingError into an empty optional, so that a refusal by decode can be compared
    // like a result. This runs for declined inputs too, and for those it is the only check on the
    // outcome.
    const auto decoded = [&] {
        try {
            return std::optional(NoteMeta::decode(json));
        } catch (const DecodingError &) {
            return std::optional<QList<NoteMeta>>();
        }
    }();
    EXPECT_EQ(decoded, generalRead(json)) << json.toStdString();
}

// Puts `fields` straight before the closing brace, so it must be empty or start with a comma.
// Naming a key that the fixed part already has, such as "pinned", gives a record with a duplicate
// key.
QByteArray record(const char *fields) {
    return QByteArray(R"({"url":"file:///n/a.md","title":"t","preview":"p","modificationDate":1,)"
                      R"("creationDate":2,"pinned":false,"tags":[])") +
           fields + "}";
}

QByteArray array(const QByteArray &item) {
    return "[" + item + "]";
}

} // namespace

// What encode writes must be read directly, without falling back, and equal the records it was
// made from.
TEST(NoteCacheReader, ReadsWrittenCachesAsTheGeneralReaderDoes) {
    QList<NoteMeta> records;
    const QStringList paths = {
        QStringLiteral("/notes/plain.md"), QStringLiteral("/notes/My Ideas/Plan B.md"),
        QStringLiteral("/notes/Über/naïve café.md"), QStringLiteral("/notes/100% sure #1?.md"),
        QStringLiteral("/notes/[x] {y} a+b=c&d;e,f'g!.md"), QStringLiteral("/notes/emoji 😀.textbundle"),
    };
    for (const QString &path : paths) {
        NoteMeta meta;
        // fromLocalFile takes the path literally, so the percent sign, "#" and "?" in "100% sure
        // #1?.md" belong to the file name and have to be percent-encoded in the URL instead of
        // starting a fragment or query.
        meta.url = QUrl::fromLocalFile(path);
        // Mixes characters that JSON must escape (tab, quote, backslash, line break, U+0001) with
        // ones that take two, three and four bytes in UTF-8.
        meta.title = QStringLiteral("Tab\tquote\" back\\slash\nline \u0001 \u00e9 😀 \u2028");
        meta.preview = path;
        meta.modificationDate = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        // A moment before 1970 with a part of a second: it lies half a second before
        // -5,000,000,000 s, so both the sign and the fraction must survive.
        meta.creationDate = QDateTime::fromMSecsSinceEpoch(-5'000'000'000'500, Qt::UTC);
        // The record is appended at the end of the loop, so size() is its own index here: records
        // 0, 2 and 4 are pinned.
        meta.pinned = records.size() % 2 == 0;
        meta.tags = {QStringLiteral("work"), QStringLiteral("ünï/cödé")};
        meta.attachments = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/notes/files/a b.pdf"))};
        // Present but empty, unlike the reset value that records[1] gets below.
        meta.imageUrl = QList<QUrl>{};
        meta.selectedRange = TextRange(12, 0);
        records.append(meta);
    }
    records[1].attachments.reset();
    records[1].imageUrl.reset();
    records[1].selectedRange.reset();
    records[1].tags.clear();

    const QByteArray written = NoteMeta::encode(records);
    // An empty optional never equals a list, so this also fails when the direct reader declines.
    ASSERT_EQ(NoteCacheReader::read(written), records);
    expectSameAsGeneral(written, true);
    // Going through QJsonDocument adds line breaks and indentation and puts the keys in
    // QJsonObject's sorted order, so the direct reader may depend on neither the layout nor the
    // key order that encode uses.
    expectSameAsGeneral(QJsonDocument(QJsonDocument::fromJson(written).array()).toJson(QJsonDocument::Indented), true);
    expectSameAsGeneral("[]", true);
    expectSameAsGeneral(" \r\n\t[ ] ", true);
}

TEST(NoteCacheReader, AgreesWithTheGeneralReaderOnUnusualRecords) {
    struct Row {
        QByteArray json;
        bool directReads;
    };
    // The rows sit at the edges of what is taken. 9007199254740992 is 2^53, up to which a double
    // holds every integer, and is read; 9007199254740994 is declined. 1e999 overflows a double,
    // 1e-310 is below the smallest normal one and 1e-400 rounds to zero. An unknown key may
    // repeat, a known one may not. The "bad" rows hold malformed UTF-8: an overlong form, an
    // encoded surrogate, a value past U+10FFFF and a stray 0xFF in a key.
    const Row rows[] = {
        // Standard JSON the direct reader takes.
        {array(record("")), true},
        {array(record(R"(,"attachments":null,"imageUrl":null,"selectedRange":null)")), true},
        {array(record(R"(,"selectedRange":[9007199254740992,-0])")), true},
        {array(record(R"(,"unknown":{"nested":[1,2.5e-3,{"deep":true}],"x":null},"more":"\u00e9")")), true},
        {array(record(R"(,"extra":1,"extra":2)")), true},
        {array(R"({"tags":["a\u0041\/\b\f\n\r\t"],"pinned":true,"url":"file:///n/%7Ea%2fb%C3%A9.md",)"
               R"("creationDate":-1.5E+2,"modificationDate":0.001,"preview":"\uD83D\uDE00","title":"\uDC00\uD800"})"),
         true},
        {array(record(R"(,"attachments":["file:///n/a%20b.pdf","https://example.org/x?y=1#z"])")), true},
        {"\xEF\xBB\xBF" + array(record("")), true},
        // Left to the general reader, which takes some of them and refuses the rest.
        {array(record(R"(,"pinned":true)")), false},
        {array(record(R"(,"title":"\x")")), false},
        {array(record(",\"more\":\"a\x01\"")), false},
        {array(record(R"(,"n":.5)")), false},
        {array(record(R"(,"n":1.)")), false},
        {array(record(R"(,"n":01)")), false},
        {array(record(R"(,"n":1e999)")), false},
        {array(record(R"(,"n":1e-310)")), false},
        {array(record(R"(,"n":1e-400)")), false},
        {array(record(R"(,"\u0078":1)")), false},
        {array(record(",\"bad\":\"\xC0\x80\"")), false},
        {array(record(",\"bad\":\"\xED\xA0\x80\"")), false},
        {array(record(",\"bad\":\"\xF4\x90\x80\x80\"")), false},
        {array(record(",\"bad\xFF\":1")), false},
        {array(record(R"(,"selectedRange":[1.5,0])")), false},
        {array(record(R"(,"selectedRange":[1])")), false},
        {array(record(R"(,"selectedRange":[1,2,3])")), false},
        {array(record(R"(,"selectedRange":[9007199254740994,0])")), false},
        {array(record(R"(,"imageUrl":"file:///i.png")")), false},
        {array(record(R"(,"attachments":[""])")), false},
        {array(record(R"(,"attachments":[null])")), false},
        {array(R"({"url":"file:///n/a.md","title":null,"preview":"","modificationDate":1,"creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"","title":"","preview":"","modificationDate":1,"creationDate":1,"pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"file:///n/a%2.md","title":"","preview":"","modificationDate":1,"creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"file:///n/a b.md","title":"","preview":"","modificationDate":1,"creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"not a url at all","title":"","preview":"","modificationDate":1,"creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"http://[::1","title":"","preview":"","modificationDate":1,"creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"file:///n/a.md","title":"","preview":"","modificationDate":"1","creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"file:///n/a.md","title":"","preview":"","modificationDate":1e13,"creationDate":1,)"
               R"("pinned":false,"tags":[]})"),
         false},
        {array(R"({"url":"file:///n/a.md","title":"","preview":"","creationDate":1,"pinned":false,"tags":[]})"), false},
        {array(record(R"(,"tags":[1])")), false},
        {array(record("") + ","), false},
        {array(record("")) + " x", false},
        {array("\"not a record\""), false},
        {"{}", false},
        {"[{", false},
        {"", false},
        {QByteArray(200, '[') + QByteArray(200, ']'), false},
    };
    for (const Row &row : rows)
        expectSameAsGeneral(row.json, row.directReads);
}

// A U+FEFF where UTF-8 decoding takes it for a byte order mark: at the start of a text, or
// right after an escape.
TEST(NoteCacheReader, ByteOrderMarksInsideTexts) {
    // Inserts the title bytes unescaped, so a test can choose between a raw mark and a JSON
    // escape. "\\n" in the C++ source reaches the reader as the two characters of an escape.
    const auto titled = [](const QByteArray &title) {
        return array(R"({"url":"file:///n/a.md","title":")" + title +
                     R"(","preview":"","modificationDate":1,"creationDate":2,"pinned":false,"tags":[])" + "}");
    };
    const QByteArray mark("\xEF\xBB\xBF");
    struct Row {
        QByteArray title;
        bool directReads;
    };
    // Only the position of the raw bytes matters: in the middle of a word they are read directly,
    // and the same character written as an escape is fine even at the start.
    const Row read[] = {
        {mark + "Idea", false},
        {"Line\\n" + mark + "next", false},
        {mark + mark, false},
        {"mid" + mark + "dle", true},
        {"\\ufeffIdea", true},
    };
    for (const Row &row : read)
        expectSameAsGeneral(titled(row.title), row.directReads);

    // Written and read again, as every start from the cache and quit does, a title stays as it is.
    for (const QString &title : {QStringLiteral("\uFEFFIdea"), QStringLiteral("\uFEFF\uFEFF"),
                                 QStringLiteral("Line\n\uFEFFnext"), QStringLiteral("caf\u00e9\uFEFF")}) {
        NoteMeta meta;
        meta.url = QUrl::fromLocalFile(QStringLiteral("/n/\uFEFFa.md"));
        meta.title = title;
        meta.preview = title;
        meta.tags = {title};
        meta.modificationDate = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
        meta.creationDate = meta.modificationDate;
        const QByteArray written = NoteMeta::encode({meta});
        // Read directly even for titles that start with the mark, though the raw bytes are
        // declined there in the rows above. So encode has to write the mark in another form at
        // those places.
        expectSameAsGeneral(written, true);
        // Together with the encode above this makes two full rounds of writing and reading, which
        // would show a mark that is lost once per round.
        const QList<NoteMeta> again = NoteMeta::decode(NoteMeta::encode(NoteMeta::decode(written)));
        ASSERT_EQ(again.size(), 1);
        EXPECT_EQ(again.first(), meta) << title.toStdString();
    }
}

TEST(NoteCacheReader, PlainUrlTextsGiveTheStrictlyParsedUrl) {
    // The texts the direct reader parses tolerantly: each must equal the strict parse exactly.
    const char *texts[] = {
        "file:///n/a%20b.md",      "file:///n/%7e%7E%41.md",    "file:///n/a%2fb.md",   "file:///n/a%25.md",
        "file:///n/(1)!$&'*+,;=:@", "file:///n/caf%C3%A9.md",    "file:///n/%FF%00.md",  "file://host/n/a.md",
        "file:///n/./x/../a.md",   "https://u:p@example.org:8080/a/b", "mailto:a@b.c", "file:/n/a.md",
        "file:///n/a%2.md",        "file:///n/a.md%",
    };
    for (const char *text : texts) {
        // arg() is called once and does not look again at the text it inserted, so sequences such
        // as "%2f" in the URL stay as they are.
        const QString json = QStringLiteral(R"([{"url":"%1","title":"","preview":"","modificationDate":1,)"
                                            R"("creationDate":1,"pinned":false,"tags":[]}])")
                                 .arg(QLatin1String(text));
        const auto direct = NoteCacheReader::read(json.toUtf8());
        const QUrl strict(QLatin1String(text), QUrl::StrictMode);
        if (!strict.isValid()) {
            EXPECT_FALSE(direct.has_value()) << text;
            continue;
        }
        ASSERT_TRUE(direct.has_value()) << text;
        EXPECT_EQ(direct->first().url, strict) << text;
        EXPECT_EQ(direct->first().url.toString(QUrl::FullyEncoded), strict.toString(QUrl::FullyEncoded)) << text;
    }
}

TEST(NoteCacheReader, TagsOfEveryRecordShareOneStringPerName) {
    const QByteArray fields = R"("title":"T","preview":"P","modificationDate":1,"creationDate":1,"pinned":false)";
    const auto records = NoteCacheReader::read("[{" + fields + R"(,"url":"file:///n/a.md","tags":["home","work","home"]},{)" +
                                               fields + R"(,"url":"file:///n/b.md","tags":["work"]}])");
    ASSERT_TRUE(records && records->size() == 2);
    const QStringList &first = records->at(0).tags;
    const QStringList &second = records->at(1).tags;
    ASSERT_EQ(first, (QStringList{QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("home")}));
    // Compares addresses, not characters: equal pointers show that both QStrings share one buffer,
    // while separate copies of "home" would pass a comparison by value. The next line asks the
    // same across two records.
    EXPECT_EQ(first.at(0).constData(), first.at(2).constData());
    EXPECT_EQ(first.at(1).constData(), second.at(0).constData());
    // Every note keeps its list: no spare room behind it.
    EXPECT_EQ(first.capacity(), first.size());
}
