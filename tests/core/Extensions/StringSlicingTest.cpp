/*
 * Covers cutting strings, turning link texts into URLs and drawing random strings. The slicing
 * functions count in two ways: substring and substringWith take UTF-16 ranges and give no value
 * for a bad one, while characterAt and characterRange count whole graphemes and give an empty
 * string instead.
 */
#include "core/Extensions/StringRandom.h"
#include "core/Extensions/StringSlicing.h"
#include "core/Extensions/StringUrl.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(StringSlicing, SubstringOfUtf16Range) {
    const QString text = QString::fromUtf8("a😀bc");
    // The text has five UTF-16 units: a at 0, the emoji at 1 and 2, b at 3 and c at 4. So {5, 0}
    // is a valid empty range at the end, while {4, 2} would end at 6 and is refused.
    const std::pair<TextRange, std::optional<QString>> table[] = {
        {{0, 1}, QStringLiteral("a")},
        {{1, 2}, QString::fromUtf8("😀")},
        {{5, 0}, QString()},
        {{0, 5}, text},
        {{4, 2}, std::nullopt},
        {{-1, 1}, std::nullopt},
        {TextRange::none(), std::nullopt},
        {{2, -1}, std::nullopt},
    };
    for (const auto &[range, expected] : table) {
        SCOPED_TRACE(testing::Message() << range.location << "," << range.length);
        EXPECT_EQ(substring(text, range), expected);
        const auto view = substringWith(text, range);
        // Stops a mismatch here, before the expected value is read below.
        ASSERT_EQ(view.has_value(), expected.has_value());
        if (view) {
            EXPECT_EQ(view->toString(), *expected);
        }
    }
}

TEST(StringSlicing, CharacterOffsetsCountGraphemes) {
    // Four characters: accented e, emoji, family and x, so offset 4 is already past the end.
    const QString text = QString::fromUtf8("e\xcc\x81😀👨‍👩‍👧x");
    EXPECT_EQ(characterAt(text, 0), QString::fromUtf8("e\xcc\x81"));
    EXPECT_EQ(characterAt(text, 2), QString::fromUtf8("👨‍👩‍👧"));
    EXPECT_EQ(characterAt(text, 3), QStringLiteral("x"));
    EXPECT_EQ(characterAt(text, 4), QString());
    EXPECT_EQ(characterAt(text, -1), QString());
    // The end is exclusive: 1 to 3 gives characters 1 and 2. An end past the text is cut to its
    // length, and one before the start gives an empty string.
    EXPECT_EQ(characterRange(text, 1, 3).toString(), QString::fromUtf8("😀👨‍👩‍👧"));
    EXPECT_EQ(characterRange(text, 3, 99).toString(), QStringLiteral("x"));
    EXPECT_EQ(characterRange(text, 3, 1).toString(), QString());
}

TEST(StringUrl, LinkTextsBecomeUrls) {
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/srv/notes/Work/"));
    // Only the relative path needs the folder; without one it stays a relative URL.
    EXPECT_EQ(createURL(QStringLiteral("./i/pic.png"), folder), QUrl::fromLocalFile(QStringLiteral("/srv/notes/Work/i/pic.png")));
    EXPECT_EQ(createURL(QStringLiteral("./i/pic.png")), QUrl(QStringLiteral("./i/pic.png")));
    EXPECT_EQ(createURL(QStringLiteral("/tmp/a b.md"), folder), QUrl::fromLocalFile(QStringLiteral("/tmp/a b.md")));
    EXPECT_EQ(createURL(QStringLiteral("~/Notes/a.md")), QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Notes/a.md")));
    EXPECT_EQ(createURL(QStringLiteral("https://example.com/a?b=1#c")), QUrl(QStringLiteral("https://example.com/a?b=1#c")));
    EXPECT_EQ(createURL(QString()), std::nullopt);
    EXPECT_EQ(createURL(QStringLiteral("http://exa mple.com")), std::nullopt);
}

TEST(StringRandom, DrawsOnlyFromTheSixtyTwoCharacters) {
    const QString alphabet = randomStringAlphabet();
    EXPECT_EQ(alphabet, QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_EQ(randomString(0), QString());
    EXPECT_EQ(randomString(-3), QString());

    const QString key = randomString(20);
    ASSERT_EQ(key.size(), 20);
    for (const QChar c : key)
        EXPECT_TRUE(alphabet.contains(c)) << key.toStdString();

    // Over many draws every character turns up, the first and last of the alphabet included.
    QSet<QChar> seen;
    // 20000 even draws over 62 characters average about 322 each, so missing one by chance is
    // practically impossible.
    const QString many = randomString(20000);
    for (const QChar c : many)
        seen.insert(c);
    EXPECT_EQ(seen.size(), 62);
}
