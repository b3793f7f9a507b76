/*
 * Pins the three spellings tied to each editor theme: the raw value, the theme name and the light
 * or dark stylesheet name. Raw values are parsed exactly and names without regard to case, and
 * text that fits neither gives nullopt.
 */
#include "core/highlighter/EditorTheme.h"

#include <gtest/gtest.h>

TEST(EditorTheme, RawValuesNamesAndStylesheets) {
    EXPECT_EQ(allEditorThemes(), (std::array{EditorTheme::github, EditorTheme::atomOne, EditorTheme::solarized}));
    const struct {
        EditorTheme theme;
        const char *raw, *name, *light, *dark;
    } rows[] = {
        {EditorTheme::github, "github", "github", "github-light", "github-dark"},
        {EditorTheme::atomOne, "atomOne", "atom-one", "atom-one-light", "atom-one-dark"},
        {EditorTheme::solarized, "solarized", "solarized", "solarized-light", "solarized-dark"},
    };
    // Raw values must survive the round trip through rawValue() and back. The stylesheet name is
    // the theme name plus "-light" or "-dark".
    for (const auto &row : rows) {
        EXPECT_EQ(rawValue(row.theme), QLatin1String(row.raw));
        EXPECT_EQ(editorThemeFromRawValue(QLatin1String(row.raw)), row.theme);
        EXPECT_EQ(getName(row.theme), QLatin1String(row.name));
        EXPECT_EQ(getCssName(row.theme, false), QLatin1String(row.light));
        EXPECT_EQ(getCssName(row.theme, true), QLatin1String(row.dark));
    }
}

TEST(EditorTheme, RawValuesAreExactNamesIgnoreCase) {
    for (const char *text : {"atom-one", "GitHub", "", "atomone"})
        EXPECT_EQ(editorThemeFromRawValue(QLatin1String(text)), std::nullopt) << text;
    EXPECT_EQ(editorThemeFromThemeName(QStringLiteral("GitHub")), EditorTheme::github);
    EXPECT_EQ(editorThemeFromThemeName(QStringLiteral("Solarized")), EditorTheme::solarized);
    EXPECT_EQ(editorThemeFromThemeName(QStringLiteral("ATOM-ONE")), EditorTheme::atomOne);
    // Ignoring case does not supply the hyphen missing from "atomOne", and a leading space is not
    // trimmed.
    for (const char *text : {"atomOne", " solarized", ""})
        EXPECT_EQ(editorThemeFromThemeName(QLatin1String(text)), std::nullopt) << text;
}
