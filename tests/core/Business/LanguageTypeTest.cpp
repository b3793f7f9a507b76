/*
 * Checks that a LanguageType converts to and from its number, its display name and its code. A
 * single table holds the expected values and the first test walks it, while the second feeds in
 * values that match no row. The fallbacks differ: an unknown number gives no value, an unknown
 * code gives 0 and an unknown name gives English.
 */
#include "core/Business/LanguageType.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {
struct LanguageRow {
    int number;
    LanguageType type;
    const char *name; // UTF-8
    const char *code;
};

// The numbers are written out and not taken from the row position, so rows may be reordered, but
// renumbering an enumerator fails the test.
const LanguageRow languageTable[] = {
    {0, LanguageType::English, "English", "en"},
    {1, LanguageType::Russian, "Русский", "ru"},
    {2, LanguageType::Ukrainian, "Українська", "uk"},
    {3, LanguageType::Deutsch, "Deutsch", "de"},
    {4, LanguageType::Spanish, "Spanish", "es"},
    {5, LanguageType::Arabic, "Arabic", "ar"},
    {6, LanguageType::Chinese, "Chinese (Simplified)", "zh-Hans"},
    {7, LanguageType::Korean, "Korean", "ko"},
    {8, LanguageType::French, "French", "fr"},
    {9, LanguageType::Dutch, "Dutch", "nl-NL"},
    {10, LanguageType::Portuguese, "Portuguese (Portugal)", "pt-PT"},
    {11, LanguageType::Italian, "Italian", "it"},
    {12, LanguageType::Hebrew, "Hebrew", "he"},
    {13, LanguageType::Japanese, "Japanese", "ja"},
    {14, LanguageType::PtBr, "Portuguese (Brazilian)", "pt-BR"},
    {15, LanguageType::Czech, "Czech", "cs"},
    {16, LanguageType::Hindi, "Hindi", "hi"},
    {17, LanguageType::Turkish, "Turkish", "tr"},
    {18, LanguageType::ChineseTraditional, "Chinese (Traditional)", "zh-Hant"},
    {19, LanguageType::Persian, "Persian (فارسی)", "fa"},
};
}

TEST(LanguageType, EveryCaseMapsBothWaysByNumberNameAndCode) {
    for (const LanguageRow &row : languageTable) {
        SCOPED_TRACE(row.number);
        // Names such as "Русский" need UTF-8 decoding; the codes are plain ASCII, for which
        // Latin-1 is enough.
        const QString name = QString::fromUtf8(row.name);
        const QString languageCode = QString::fromLatin1(row.code);
        EXPECT_EQ(rawValue(row.type), row.number);
        EXPECT_EQ(languageTypeFromRawValue(row.number), row.type);
        EXPECT_EQ(description(row.type), name);
        EXPECT_EQ(code(row.type), languageCode);
        EXPECT_EQ(languageTypeWithName(name), row.type);
        // The lookup by code yields the number, unlike the lookup by name, which yields the
        // enumerator.
        EXPECT_EQ(languageTypeWithCode(languageCode), row.number);
    }
}

TEST(LanguageType, UnknownNumbersNamesAndCodesFallBack) {
    // The table runs from 0 to 19, so -1 and 20 are the nearest values outside it.
    for (int number : {-1, 20, 1000})
        EXPECT_FALSE(languageTypeFromRawValue(number).has_value()) << number;

    // Only region- or script-qualified forms are known for these languages.
    for (const char *bare : {"pt", "zh", "nl", "", "EN", "de-DE"})
        EXPECT_EQ(languageTypeWithCode(QString::fromLatin1(bare)), 0) << bare;

    // Only the name from the table matches, and letter case counts: "Deutsch" is known, "German"
    // and "deutsch" are not.
    EXPECT_EQ(languageTypeWithName(QStringLiteral("German")), LanguageType::English);
    EXPECT_EQ(languageTypeWithName(QStringLiteral("deutsch")), LanguageType::English);
    EXPECT_EQ(languageTypeWithName(QString()), LanguageType::English);
}

TEST(LanguageType, UsableAsHashKey) {
    QHash<LanguageType, int> hash;
    hash.insert(LanguageType::Persian, 1);
    hash.insert(LanguageType::English, 2);
    EXPECT_EQ(hash.value(LanguageType::Persian), 1);
    EXPECT_EQ(hash.value(LanguageType::English), 2);
}
