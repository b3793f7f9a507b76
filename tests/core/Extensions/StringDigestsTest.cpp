#include "core/Extensions/StringCounts.h"
#include "core/Extensions/StringDigests.h"

#include <gtest/gtest.h>

namespace {
struct DigestRow {
    const char *utf8;
    const char *md5;
    quint64 fnv1a;
};

// Reference values from the published algorithms over the UTF-8 bytes.
const DigestRow digestTable[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", 0xcbf29ce484222325ULL},
    {"a", "0cc175b9c0f1b6a831c399e269772661", 0xaf63dc4c8601ec8cULL},
    {"foobar", "3858f62230ac3c915f300c664312c63f", 0x85944171f73967e8ULL},
    {"é", "66ddcd97cfdeabb2f6fb8a999b4bc76f", 0x0ac21707b7181e01ULL},              // two bytes
    {"日本語", "00110af8b4393ef3f72c50be5b332bec", 0xee9ee2b5c854ef87ULL},         // three bytes each
    {"Ünïcødé 😀 text", "8e6260240aaf4cfadb0e45aed650c71c", 0xe89492ed5c7986f0ULL}, // surrogate pair
    {"a\xcc\x81", "44b83bbc12da505b97ae458cb84798cf", 0xe4d03019034abe73ULL},     // combining mark
};
}

TEST(StringDigests, Md5AndFnv1aOfUtf8Bytes) {
    for (const DigestRow &row : digestTable) {
        const QString text = QString::fromUtf8(row.utf8);
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(md5(text), QString::fromLatin1(row.md5));
        EXPECT_EQ(fnv1a(text), row.fnv1a);
    }
}

TEST(StringDigests, Md5IsAlwaysThirtyTwoLowercaseHexDigits) {
    for (const QString &text : {QString(), QStringLiteral("ABC"), QStringLiteral("/Users/x/Notes"), QString(1000, u'z')}) {
        const QString digest = md5(text);
        ASSERT_EQ(digest.size(), 32);
        for (const QChar c : digest)
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << digest.toStdString();
    }
}

TEST(StringDigests, Fnv1aOfLoneSurrogateAgreesWithUtf8Conversion) {
    QString text;
    text.append(QChar(0xD800));
    text.append(u'a');
    EXPECT_EQ(text.toUtf8(), QByteArray("?a"));
    EXPECT_EQ(fnv1a(text), 0x080d4707b4cbe53dULL);
}

TEST(StringCounts, WordsAreRunsOfBytesOtherThanAsciiSpaceTabAndLineBreaks) {
    const std::pair<const char *, qsizetype> table[] = {
        {"", 0},
        {"  one\ttwo\r\nthree ", 3},
        {"a\xc2\xa0" "b", 1},     // no-break space joins words
        {"a\x0b" "b\x0c" "c", 1}, // so do vertical tab and form feed
        {"héllo wörld", 2},
        {"日本語 テキスト", 2},
        {"😀 👨‍👩‍👧 e\xcc\x81", 3},
        {"\n\n\t ", 0},
    };
    for (const auto &[utf8, words] : table)
        EXPECT_EQ(countWords(QString::fromUtf8(utf8)), words) << utf8;
}

TEST(StringCounts, CharsCountBytesForAsciiAndCharactersOtherwise) {
    const std::pair<const char *, qsizetype> table[] = {
        {"", 0},
        {"a\r\nb", 4},             // ASCII: bytes, so the pair counts twice
        {"\xc3\xa1\r\nb", 3},      // composed accent: characters, the pair once
        {"a\xcc\x81\r\nb", 3},     // decomposed accent is one character
        {"😀", 1},                 // four bytes, two UTF-16 units
        {"👨‍👩‍👧‍👦", 1},              // joined family
        {"🇩🇪🇫🇷", 2},              // two flags
        {"👍🏽x", 2},              // skin-tone modifier
        {"日本語", 3},
    };
    for (const auto &[utf8, chars] : table)
        EXPECT_EQ(countChars(QString::fromUtf8(utf8)), chars) << utf8;
}
