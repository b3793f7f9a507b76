/*
 * Builds the dark GitHub style from a fixed table of scope, colour and traits. The make without
 * arguments reads the code font settings and passes them to the other, which hands font and table
 * to buildThemeStyle.
 */
#include "core/highlighter/GitHubDarkTheme.h"

#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle GitHubDarkTheme::make() {
    // The settings are read on each call, so a style made earlier does not follow a later font
    // change.
    return make(codeFontNameSetting(), codeFontSizeSetting());
}

HighlightStyle GitHubDarkTheme::make(const QString &codeFontName, int codeFontSize) {
    // Empty braces mean no traits: comment and emphasis are italic, section and strong bold. The
    // scopes differ from the light table's: modifier, params, property and punctuation stand only
    // here, while attr and title, for example, have no entry.
    return buildThemeStyle(codeFontName, codeFontSize, u"#F1F1F1", u"#232520", {
        {u"comment", u"#8b949e", FontTrait::italic},
        {u"string", u"#a5d6ff", {}},
        {u"number", u"#79c0ff", {}},
        {u"keyword", u"#ff7b72", {}},
        {u"built_in", u"#ffa657", {}},
        {u"literal", u"#79c0ff", {}},
        {u"type", u"#ff7b72", {}},
        {u"modifier", u"#ff7b72", {}},
        {u"function", u"#d2a8ff", {}},
        {u"class", u"#d2a8ff", {}},
        {u"meta", u"#79c0ff", {}},
        {u"variable", u"#79c0ff", {}},
        {u"operator", u"#79c0ff", {}},
        {u"attribute", u"#79c0ff", {}},
        {u"tag", u"#7ee787", {}},
        {u"addition", u"#aff5b4", {}},
        {u"bullet", u"#f2cc60", {}},
        {u"deletion", u"#ffdcd7", {}},
        {u"emphasis", u"#c9d1d9", FontTrait::italic},
        {u"name", u"#7ee787", {}},
        {u"params", u"#79c0ff", {}},
        {u"property", u"#79c0ff", {}},
        {u"punctuation", u"#79c0ff", {}},
        {u"quote", u"#a5d6ff", {}},
        {u"regexp", u"#a5d6ff", {}},
        {u"section", u"#1f6feb", FontTrait::bold},
        {u"strong", u"#c9d1d9", FontTrait::bold},
        {u"subst", u"#c9d1d9", {}},
        {u"symbol", u"#ffa657", {}},
    });
}
