/*
 * Pins the colours, entry counts and font traits of the six built-in code themes, and the way the
 * stored theme and font settings reach them. Each theme's make() returns a HighlightStyle by
 * value, and makeStyle() picks one from an EditorTheme and a dark flag. Colours are mostly read
 * through attributes(), which supplies fallbacks, while traits are read from the styles table
 * directly. The settings test reads the stored theme before it writes any font setting, since its
 * first check expects nothing to be stored.
 */
#include "core/highlighter/AtomOneDarkTheme.h"
#include "core/highlighter/AtomOneLightTheme.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/EditorTheme.h"
#include "core/highlighter/EditorThemeStyle.h"
#include "core/highlighter/FontExtensions.h"
#include "core/highlighter/GitHubDarkTheme.h"
#include "core/highlighter/GitHubLightTheme.h"
#include "core/highlighter/HighlightStyle.h"
#include "core/highlighter/SolarizedDarkTheme.h"
#include "core/highlighter/SolarizedLightTheme.h"
#include "core/Extensions/AttributedStringKey.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <functional>

namespace {
// One row of expectations for a theme; entries is the number of scopes in its styles table, so
// adding or removing a scope in a theme means changing the number here too.
struct Builder {
    const char *name;
    // make() can also be called with a font name and a size, so each row wraps the call without
    // arguments in a lambda of one common type.
    std::function<HighlightStyle()> make;
    const char *foreground;
    const char *background;
    int entries;
};

const Builder builders[] = {
    {"GitHub light", [] { return GitHubLightTheme::make(); }, "#24292e", "#ffffff", 38},
    {"GitHub dark", [] { return GitHubDarkTheme::make(); }, "#f1f1f1", "#232520", 29},
    {"Atom One light", [] { return AtomOneLightTheme::make(); }, "#383a42", "#fafafa", 28},
    {"Atom One dark", [] { return AtomOneDarkTheme::make(); }, "#abb2bf", "#3a3f4a", 28},
    {"Solarized light", [] { return SolarizedLightTheme::make(); }, "#657b83", "#fdf6e3", 25},
    {"Solarized dark", [] { return SolarizedDarkTheme::make(); }, "#839496", "#002b36", 25},
};

// Goes through attributes(), so a scope the theme does not list yields labelColor() and not an
// invalid colour.
QColor colorOf(const HighlightStyle &style, const QString &scope) {
    return style.attributes(scope).value(AttributedStringKey::foregroundColor).value<QColor>();
}

TEST(CodeThemes, ColoursAndEntryCounts) {
    for (const Builder &builder : builders) {
        const HighlightStyle style = builder.make();
        EXPECT_EQ(style.foregroundColor, colorFromHex(builder.foreground)) << builder.name;
        EXPECT_EQ(style.backgroundColor, colorFromHex(builder.background)) << builder.name;
        EXPECT_EQ(style.styles.size(), builder.entries) << builder.name;
        // Scopes are looked up whole: "comment.doc" takes nothing from "comment".
        EXPECT_FALSE(style.styles.contains(QStringLiteral("comment.doc"))) << builder.name;
        EXPECT_EQ(colorOf(style, QStringLiteral("comment.doc")), labelColor()) << builder.name;
        // testFlag() asks for this one trait and lets others be set beside it.
        EXPECT_TRUE(style.styles.value(QStringLiteral("emphasis")).traits.testFlag(FontTrait::italic));
        EXPECT_TRUE(style.styles.value(QStringLiteral("strong")).traits.testFlag(FontTrait::bold));
    }
}

// The same scope may be coloured in one theme and left at the label colour in another, so a result
// for one theme says nothing about the next. For "function", GitHub light gives #6f42c1, while
// both Atom One themes give labelColor().
TEST(CodeThemes, ScopeLooksThatDifferBetweenThemes) {
    const QString function = QStringLiteral("function");
    EXPECT_EQ(colorOf(GitHubLightTheme::make(), function), colorFromHex("#6f42c1"));
    EXPECT_EQ(colorOf(GitHubDarkTheme::make(), function), colorFromHex("#d2a8ff"));
    EXPECT_EQ(colorOf(AtomOneLightTheme::make(), function), labelColor());
    EXPECT_EQ(colorOf(AtomOneDarkTheme::make(), function), labelColor());

    const QString modifier = QStringLiteral("modifier");
    EXPECT_EQ(colorOf(GitHubDarkTheme::make(), modifier), colorFromHex("#ff7b72"));
    EXPECT_EQ(colorOf(SolarizedDarkTheme::make(), modifier), labelColor());

    // Reads the table without the fallbacks of attributes(). QHash or QMap style value() returns a
    // default-built entry for a missing scope, so an empty result here does not prove that the
    // scope is listed.
    const auto traits = [](const HighlightStyle &style, const char *scope) {
        return style.styles.value(QString::fromUtf8(scope)).traits;
    };
    EXPECT_EQ(traits(GitHubDarkTheme::make(), "comment"), FontTraits(FontTrait::italic));
    EXPECT_EQ(traits(AtomOneLightTheme::make(), "comment"), FontTraits(FontTrait::italic));
    EXPECT_EQ(traits(GitHubLightTheme::make(), "comment"), FontTraits());
    EXPECT_EQ(traits(GitHubLightTheme::make(), "section"), FontTraits(FontTrait::bold));
    EXPECT_EQ(traits(SolarizedLightTheme::make(), "section"), FontTraits());
}

// The fixed-width system font differs between machines, so its family is asked for at run time.
// The requested size must survive the change of family: 16 points go in and 16 come out.
TEST(CodeThemes, CodeFontFallsBackToTheFixedWidthSystemFontAtTheSize) {
    const HighlightStyle style = AtomOneLightTheme::make(QStringLiteral("No Such Code Font 91c2"), 16);
    EXPECT_EQ(style.font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(style.font.pointSize(), 16);
    // Each call makes a new, equal style.
    EXPECT_EQ(AtomOneDarkTheme::make().font, AtomOneDarkTheme::make().font);
    EXPECT_EQ(AtomOneDarkTheme::make(QStringLiteral("x"), 14).font.pointSize(), 14);
}

TEST(CodeThemes, StoredThemeAndCodeFontSettings) {
    // Nothing stored: Atom One.
    const EditorTheme stored = UserDefaultsManagement::codeTheme();
    EXPECT_EQ(stored, EditorTheme::atomOne);
    // The flag selects the dark variant: the same stored theme gives #383a42 on #fafafa for false
    // and #abb2bf on #3a3f4a for true.
    EXPECT_EQ(makeStyle(stored, false).foregroundColor, colorFromHex("#383a42"));
    EXPECT_EQ(makeStyle(stored, false).backgroundColor, colorFromHex("#fafafa"));
    EXPECT_EQ(makeStyle(stored, true).foregroundColor, colorFromHex("#abb2bf"));
    EXPECT_EQ(makeStyle(stored, true).backgroundColor, colorFromHex("#3a3f4a"));
    EXPECT_EQ(makeStyle(EditorTheme::github, true).backgroundColor, colorFromHex("#232520"));
    EXPECT_EQ(makeStyle(EditorTheme::solarized, false).backgroundColor, colorFromHex("#fdf6e3"));

    EXPECT_EQ(getCssName(EditorTheme::atomOne, true), QStringLiteral("atom-one-dark"));
    EXPECT_EQ(getCssName(EditorTheme::solarized, false), QStringLiteral("solarized-light"));
    // The stored spelling is "atomOne" and the theme name is "atom-one"; the two parsers do not
    // accept each other's form, so a setting must be read with the raw-value function.
    EXPECT_EQ(editorThemeFromRawValue(QStringLiteral("atomOne")), EditorTheme::atomOne);
    EXPECT_EQ(editorThemeFromRawValue(QStringLiteral("atom-one")), std::nullopt);
    EXPECT_EQ(editorThemeFromThemeName(QStringLiteral("GitHub")), EditorTheme::github);

    // Every make() reads the code font settings again.
    UserDefaultsManagement::setCodeFontName(QStringLiteral("No Such Code Font 91c2"));
    UserDefaultsManagement::setCodeFontSize(16);
    const HighlightStyle style = makeStyle(EditorTheme::github, false);
    EXPECT_EQ(style.font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(style.font.pointSize(), 16);
    // A second size after 16 shows that the font is not kept from the earlier call.
    UserDefaultsManagement::setCodeFontSize(11);
    EXPECT_EQ(GitHubLightTheme::make().font.pointSize(), 11);
}

TEST(HighlightStyle, DefaultsAndLooks) {
    HighlightStyle style;
    EXPECT_EQ(style.font.pointSize(), 14);
    EXPECT_EQ(style.foregroundColor, QColor(Qt::black));
    EXPECT_EQ(style.backgroundColor, QColor(Qt::white));
    EXPECT_TRUE(style.styles.isEmpty());

    style.styles.insert(QStringLiteral("keyword"), HighlightStyle::TextStyle(QColor(Qt::red)));
    const auto keyword = style.attributes(QStringLiteral("keyword"));
    // The attributes are just the font and the foreground colour. This entry has no traits, so the
    // font is the style's own, unchanged.
    EXPECT_EQ(keyword.size(), 2);
    EXPECT_EQ(keyword.value(AttributedStringKey::font).value<QFont>(), style.font);
    EXPECT_EQ(keyword.value(AttributedStringKey::foregroundColor).value<QColor>(), QColor(Qt::red));

    // A scope that is not found keeps the style's font but takes labelColor(), not the style's
    // foregroundColor, which is black here.
    const auto missing = style.attributes(QStringLiteral("Keyword")); // case matters
    EXPECT_EQ(missing.value(AttributedStringKey::font).value<QFont>(), style.font);
    EXPECT_EQ(missing.value(AttributedStringKey::foregroundColor).value<QColor>(), labelColor());
}
}
