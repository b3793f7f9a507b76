/*
 * Checks how bytes become text: valid UTF-8 is decoded as such, and other bytes in an encoding
 * detected from their content. The strict decoder and the valid prefix length cover input that is
 * broken or cut off.
 */
#include "core/Extensions/TextDecoding.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

TEST(TextDecodingTest, ValidUtf8IsTakenAsItIs) {
    // The literal is split because a hex escape takes in all hex digits after it, and the b of
    // "ber" is one.
    EXPECT_EQ(decodeText(QByteArray("\xC3\x9C" "ber \xF0\x9F\x98\x80")), QStringLiteral("Über \U0001F600"));
    EXPECT_EQ(decodeText(QByteArray()), QString());
    // A byte-order mark is not part of the text.
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBFhi")), QStringLiteral("hi"));
}

TEST(TextDecodingTest, OtherEncodingsAreDetected) {
    // In Latin-1 each accent here is one high byte followed by ASCII, which is invalid UTF-8, so
    // detection has to decide.
    const QString latin = QStringLiteral("Café crème, déjà vu: à la française, s'il vous plaît. Ça répète l'été.");
    EXPECT_EQ(decodeText(latin.toLatin1()), latin);

    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QString text = QStringLiteral("Grüße aus Köln\nzweite Zeile");
    const QByteArray bytes = utf16.encode(text);
    EXPECT_EQ(decodeText(bytes), text);
}

TEST(TextDecodingTest, StrictUtf8RejectsBrokenSequences) {
    EXPECT_FALSE(decodeStrictUtf8(QByteArray("caf\xE9")));
    EXPECT_FALSE(decodeStrictUtf8(QByteArray("\xC0\xAF")));       // overlong "/"
    EXPECT_FALSE(decodeStrictUtf8(QByteArray("\xED\xA0\x80")));   // a surrogate
    EXPECT_TRUE(decodeStrictUtf8(QByteArray("plain")));
}

// Lengths are in bytes: "Über" has four characters but gives 5. Valid bytes after a broken one do
// not count.
TEST(TextDecodingTest, ValidPrefixEndsBeforeACutOrBrokenCharacter) {
    struct Case {
        QByteArray bytes;
        qsizetype length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\x9C" "ber", 5},
        {"ab\xC3", 2},             // cut in the middle of "Ü"
        {"ab\xF0\x9F\x98", 2},     // cut emoji
        {"ab\xE9" "cd", 2},        // Latin-1 byte
        {"\xF0\x9F\x98\x80!", 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validUtf8PrefixLength(c.bytes), c.length) << c.bytes.toHex().constData();
}
