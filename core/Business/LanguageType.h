#pragma once

#include <QString>

#include <optional>

// Interface language, stored by number under "defaultLanguage".
enum class LanguageType : int {
    English = 0,
    Russian = 1,
    Ukrainian = 2,
    Deutsch = 3,
    Spanish = 4,
    Arabic = 5,
    Chinese = 6,
    Korean = 7,
    French = 8,
    Dutch = 9,
    Portuguese = 10,
    Italian = 11,
    Hebrew = 12,
    Japanese = 13,
    PtBr = 14,
    Czech = 15,
    Hindi = 16,
    Turkish = 17,
    ChineseTraditional = 18,
    Persian = 19,
};

constexpr int rawValue(LanguageType type) { return static_cast<int>(type); }

// The case with that number; nullopt outside 0 to 19.
std::optional<LanguageType> languageTypeFromRawValue(int rawValue);

// Fixed display name as listed in the Advanced pane (not localised).
QString description(LanguageType type);

// Language code written to the preferred-languages list.
QString code(LanguageType type);

// The case whose display name is exactly `name`; English when none is.
LanguageType languageTypeWithName(const QString &name);

// The number of the case whose code is exactly `code`; 0 (English) when none is.
int languageTypeWithCode(const QString &code);
