/*
 * Takes text with attribute runs through the JSON form used for the pasteboard and back. The two
 * directions differ in strictness: encoding drops or clips what does not fit, whereas decoding
 * refuses the whole payload over one bad field and reports why. The refusal cases start from a
 * payload the encoder wrote, change it through parse and serialise, and hand it to decode. The
 * last test takes the same path with an AttributedString instead of separate text and runs.
 */
#include "core/AttributedPasteboardPayload.h"
#include "core/AttributedString.h"
#include "core/Extensions/AttributedStringKey.h"

#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

using PayloadRun = AttributedPasteboardPayload::Run;

namespace {

// Data that is not a JSON object gives an empty object here, since QJsonDocument then holds none,
// so a wrong payload shows up as missing fields.
QJsonObject parse(const QByteArray &data) {
    return QJsonDocument::fromJson(data).object();
}

QByteArray serialise(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(AttributedPasteboardPayload, RoundTripsTheCarriedAttributes) {
    // Run positions below count from this text: "See" is 0 to 3, "#tag" 4 to 8, the image markup
    // 13 to 26 and the check mark sits at 27. The characters between them belong to no run.
    const QString text = QStringLiteral("See #tag and ![img](a.png) \u2713");
    QFont font(QStringLiteral("Source Code Pro"), 14);
    font.setBold(true);
    const QList<PayloadRun> runs = {
        {TextRange(0, 3), {{AttributedStringKey::font, font}, {AttributedStringKey::foregroundColor, QColor(1, 2, 3, 200)}}},
        {TextRange(4, 4), {{AttributedStringKey::tag, QStringLiteral("tag")}, {AttributedStringKey::kern, 1.5},
                           {AttributedStringKey::link, QUrl(QStringLiteral("quirnel://tag/tag"))}}},
        {TextRange(13, 13), {{AttributedStringKey::attachmentUrl, QUrl::fromLocalFile(QStringLiteral("/n/a.png"))},
                             {AttributedStringKey::attachmentPath, QStringLiteral("a.png")},
                             {AttributedStringKey::attachmentTitle, QStringLiteral("img")},
                             {AttributedStringKey::attachmentSave, QByteArray("\x89PNG\0\x01", 6)}}},
        {TextRange(27, 1), {{AttributedStringKey::todo, 1}, {AttributedStringKey::strikethrough, 1},
                            {AttributedStringKey::link, QStringLiteral("a plain target")}}},
    };
    const QByteArray data = AttributedPasteboardPayload::encode(text, runs);
    QString error;
    const auto decoded = AttributedPasteboardPayload::decode(data, &error);
    // This must be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(decoded.has_value()) << error.toStdString();
    EXPECT_EQ(decoded->text, text);
    // The loop indexes the decoded runs by the original count, so a difference has to end the test
    // here.
    ASSERT_EQ(decoded->runs.size(), runs.size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(decoded->runs[i].range, runs[i].range);
        // Only the key names are compared here; the values of several types are checked one by one
        // below.
        EXPECT_EQ(decoded->runs[i].attributes.keys(), runs[i].attributes.keys()) << i;
    }
    EXPECT_EQ(decoded->runs[0].attributes.value(AttributedStringKey::font).value<QFont>(), font);
    EXPECT_EQ(decoded->runs[0].attributes.value(AttributedStringKey::foregroundColor).value<QColor>(),
              QColor(1, 2, 3, 200));
    // The length is spelled out because the bytes hold a zero, at which QByteArray would otherwise
    // stop after four of the six.
    EXPECT_EQ(decoded->runs[2].attributes.value(AttributedStringKey::attachmentSave).toByteArray(),
              QByteArray("\x89PNG\0\x01", 6));
    // A link may be given as a URL object or as plain text, and both forms have to survive.
    EXPECT_EQ(decoded->runs[1].attributes.value(AttributedStringKey::link).toUrl(), QUrl(QStringLiteral("quirnel://tag/tag")));
    EXPECT_EQ(decoded->runs[3].attributes.value(AttributedStringKey::link).toString(), QStringLiteral("a plain target"));
}

TEST(AttributedPasteboardPayload, WritesOnlyWhatItWouldReadBack) {
    const QString text = QStringLiteral("abcdef");
    const QList<PayloadRun> runs = {
        // Not carried at all: the styler's markers, the attachment object, a secret marker.
        {TextRange(0, 2), {{AttributedStringKey::accountSecret, true}, {AttributedStringKey::highlight, QColor(Qt::red)}}},
        // Of the wrong kind for its key: dropped, the rest of the run stays.
        {TextRange(2, 2), {{AttributedStringKey::todo, 7}, {AttributedStringKey::tag, 3},
                           {AttributedStringKey::attachmentUrl, QUrl(QStringLiteral("https://x/a.png"))},
                           {AttributedStringKey::kern, 2}}},
        // Out of order, overlapping and beyond the text: clipped.
        {TextRange(1, 2), {{AttributedStringKey::strikethrough, 1}}},
        {TextRange(5, 10), {{AttributedStringKey::strikethrough, 1}}},
    };
    // Since decode refuses a payload with a single bad attribute, getting a value back at all
    // shows that encode had already filtered the runs.
    const auto decoded = AttributedPasteboardPayload::decode(AttributedPasteboardPayload::encode(text, runs));
    ASSERT_TRUE(decoded.has_value());
    // Five characters of reasoning per run: 0 to 2 loses both attributes and vanishes, and 1 to 3
    // comes first after sorting. The run 2 to 4 then starts at 3, where the earlier one ends, and
    // 5 to 15 is cut at the text's end, 6.
    ASSERT_EQ(decoded->runs.size(), 3);
    EXPECT_EQ(decoded->runs[0].range, TextRange(1, 2));
    EXPECT_EQ(decoded->runs[1].range, TextRange(3, 1));
    EXPECT_EQ(decoded->runs[1].attributes.keys(), QStringList{AttributedStringKey::kern});
    EXPECT_EQ(decoded->runs[2].range, TextRange(5, 1));
}

TEST(AttributedPasteboardPayload, RefusesAnythingElse) {
    const QByteArray good = AttributedPasteboardPayload::encode(
        QStringLiteral("hello"), {{TextRange(0, 5), {{AttributedStringKey::tag, QStringLiteral("t")}}}});
    // The untouched payload must pass first, or the refusals below would prove nothing about the
    // changes made to it.
    ASSERT_TRUE(AttributedPasteboardPayload::decode(good).has_value());

    const QJsonObject base = parse(good);
    // Replaces the runs of a copy and leaves format, version and text valid, so a refusal comes
    // down to the run that was passed in.
    const auto withRun = [&](const QJsonObject &run) {
        QJsonObject root = base;
        root.insert(QStringLiteral("runs"), QJsonArray{run});
        return serialise(root);
    };
    // Location and length are JSON values rather than integers, so that cases can pass fractions,
    // text or numbers too large for an integer.
    const auto run = [](QJsonValue location, QJsonValue length, const QJsonObject &attributes) {
        return QJsonObject{{QStringLiteral("location"), location}, {QStringLiteral("length"), length},
                           {QStringLiteral("attributes"), attributes}};
    };
    // Each attribute value travels with its type name, which lets a case pair a known key with a
    // type it does not accept.
    const auto value = [](const char *type, const QJsonValue &v) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), v}};
    };
    const QJsonObject tag{{AttributedStringKey::tag, value("string", QStringLiteral("t"))}};

    QJsonObject otherVersion = base;
    otherVersion.insert(QStringLiteral("version"), 2);
    QJsonObject otherFormat = base;
    otherFormat.insert(QStringLiteral("format"), QStringLiteral("something"));
    QJsonObject noText = base;
    noText.remove(QStringLiteral("text"));

    // Positions are judged against "hello", 5 characters long: location 3 with length 3 would end
    // at 6. Unlike the writer, the reader does not clip such a run, nor does it skip an attribute
    // it does not know.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"binary archive", QByteArray("bplist00\xd4\x01\x02", 11)},
        {"JSON array", "[1,2]"},
        {"other version", serialise(otherVersion)},
        {"other format", serialise(otherFormat)},
        {"no text", serialise(noText)},
        {"run past the end", withRun(run(3, 3, tag))},
        {"negative location", withRun(run(-1, 2, tag))},
        {"empty run", withRun(run(0, 0, tag))},
        {"fractional length", withRun(run(0, 1.5, tag))},
        {"huge length", withRun(run(0, 1e300, tag))},
        {"length as text", withRun(run(0, QStringLiteral("2"), tag))},
        {"unknown attribute", withRun(run(0, 1, {{QStringLiteral("NSAttachment"), value("string", QStringLiteral("x"))}}))},
        {"secret marker", withRun(run(0, 1, {{AttributedStringKey::accountSecret, value("integer", 1)}}))},
        {"wrong kind", withRun(run(0, 1, {{AttributedStringKey::tag, value("integer", 1)}}))},
        {"bad colour", withRun(run(0, 1, {{AttributedStringKey::foregroundColor, value("color", QStringLiteral("red"))}}))},
        {"todo out of range", withRun(run(0, 1, {{AttributedStringKey::todo, value("integer", 2)}}))},
        {"remote attachment", withRun(run(0, 1, {{AttributedStringKey::attachmentUrl, value("url", QStringLiteral("https://x/a"))}}))},
        {"bad base64", withRun(run(0, 1, {{AttributedStringKey::attachmentSave, value("bytes", QStringLiteral("!!"))}}))},
        {"no attributes", withRun(run(0, 1, {}))},
        {"too large", QByteArray(AttributedPasteboardPayload::maximumSize + 1, ' ')},
    };
    for (const auto &[name, data] : cases) {
        QString error;
        EXPECT_FALSE(AttributedPasteboardPayload::decode(data, &error).has_value()) << name;
        // Whatever the cause, the message starts with the same words, and callers can show it as
        // it is.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Pasteboard data refused: "))) << name;
    }

    // Overlapping or unordered runs are refused as well.
    QJsonObject twoRuns = base;
    // The runs 2 to 4 and 1 to 3 are each valid alone; together they break both the order and the
    // rule against overlap.
    twoRuns.insert(QStringLiteral("runs"), QJsonArray{run(2, 2, tag), run(1, 2, tag)});
    EXPECT_FALSE(AttributedPasteboardPayload::decode(serialise(twoRuns)).has_value());
}

TEST(AttributedPasteboardPayload, CarriesAnAttributedString) {
    // "- [x]" takes 0 to 5, "done" 6 to 10 and "#work" 11 to 16, which leaves the spaces at 5 and
    // 10 bare.
    AttributedString text(QStringLiteral("- [x] done #work"));
    text.addAttribute(AttributedStringKey::todo, 1, TextRange(0, 5));
    text.addAttribute(AttributedStringKey::strikethrough, 1, TextRange(6, 4));
    text.addAttribute(AttributedStringKey::tag, QStringLiteral("work"), TextRange(11, 5));
    text.addAttribute(AttributedStringKey::concealedSyntaxHidden, true, TextRange(0, 2));

    const auto decoded = AttributedPasteboardPayload::decodeAttributedString(AttributedPasteboardPayload::encode(text));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->string(), text.string());
    TextRange range;
    EXPECT_EQ(decoded->attribute(AttributedStringKey::todo, 0, &range).toInt(), 1);
    EXPECT_EQ(range, TextRange(0, 5));
    // Asking at 12, inside the tag, must still give the range from its start at 11.
    EXPECT_EQ(decoded->attribute(AttributedStringKey::tag, 12, &range).toString(), QStringLiteral("work"));
    EXPECT_EQ(range, TextRange(11, 5));
    EXPECT_FALSE(decoded->attribute(AttributedStringKey::concealedSyntaxHidden, 0).isValid());
    EXPECT_TRUE(decoded->attributes(5).isEmpty());
}
