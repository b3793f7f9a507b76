/*
 * Looks up interface languages in one constant table whose positions are the enum's numbers.
 * Number to text goes through entry; text to number is a linear search that falls back to English.
 * A new language needs its enum case and its row at the same position.
 */
#include "core/Business/LanguageType.h"

#include <array>

namespace {
struct LanguageEntry {
    const char16_t *name;
    const char16_t *code;
};

// Indexed by the case's number.
constexpr std::array<LanguageEntry, 20> languages{{
    {u"English", u"en"},
    {u"Русский", u"ru"},
    {u"Українська", u"uk"},
    {u"Deutsch", u"de"},
    {u"Spanish", u"es"},
    {u"Arabic", u"ar"},
    {u"Chinese (Simplified)", u"zh-Hans"},
    {u"Korean", u"ko"},
    {u"French", u"fr"},
    {u"Dutch", u"nl-NL"},
    {u"Portuguese (Portugal)", u"pt-PT"},
    {u"Italian", u"it"},
    {u"Hebrew", u"he"},
    {u"Japanese", u"ja"},
    {u"Portuguese (Brazilian)", u"pt-BR"},
    {u"Czech", u"cs"},
    {u"Hindi", u"hi"},
    {u"Turkish", u"tr"},
    {u"Chinese (Traditional)", u"zh-Hant"},
    {u"Persian (فارسی)", u"fa"},
}};

// at() throws std::out_of_range for a number without a row, which a cast from an unchecked int
// could carry.
const LanguageEntry &entry(LanguageType type) { return languages.at(static_cast<size_t>(rawValue(type))); }
}

std::optional<LanguageType> languageTypeFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<int>(languages.size()))
        return std::nullopt;
    return static_cast<LanguageType>(rawValue);
}

QString description(LanguageType type) { return QString::fromUtf16(entry(type).name); }

QString code(LanguageType type) { return QString::fromUtf16(entry(type).code); }

LanguageType languageTypeWithName(const QString &name) {
    for (size_t i = 0; i < languages.size(); ++i) {
        if (name == QString::fromUtf16(languages[i].name))
            return static_cast<LanguageType>(i);
    }
    return LanguageType::English;
}

// The match is exact, so "pt-BR" gives 14, while "nl" misses "nl-NL" and gives 0.
int languageTypeWithCode(const QString &code) {
    for (size_t i = 0; i < languages.size(); ++i) {
        if (code == QString::fromUtf16(languages[i].code))
            return static_cast<int>(i);
    }
    return rawValue(LanguageType::English);
}
