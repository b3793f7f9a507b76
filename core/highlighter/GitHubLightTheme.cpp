/*
 * Builds the light GitHub style in the same two steps as the dark one: font settings first, then a
 * fixed table of scope colours and traits given to buildThemeStyle.
 */
#include "core/highlighter/GitHubLightTheme.h"

#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle GitHubLightTheme::make() {
    return make(codeFontNameSetting(), codeFontSizeSetting());
}

// Takes the font from the caller, so a style can be made for a name and size other than the stored
// settings.
HighlightStyle GitHubLightTheme::make(const QString &codeFontName, int codeFontSize) {
    // The table is kept apart from the dark one, and a scope added here does not appear there.
    // Comment is upright here but italic in the dark table. Scopes are whole texts, dots and
    // hyphens included: "variable" is #005cc5 while "variable.language" has its own entry,
    // #d73a49.
    return buildThemeStyle(codeFontName, codeFontSize, u"#24292e", u"#ffffff", {
        {u"comment", u"#6a737d", {}},
        {u"string", u"#032f62", {}},
        {u"number", u"#005cc5", {}},
        {u"keyword", u"#d73a49", {}},
        {u"built_in", u"#e36209", {}},
        {u"literal", u"#005cc5", {}},
        {u"type", u"#d73a49", {}},
        {u"function", u"#6f42c1", {}},
        {u"class", u"#6f42c1", {}},
        {u"meta", u"#005cc5", {}},
        {u"variable", u"#005cc5", {}},
        {u"operator", u"#005cc5", {}},
        {u"attribute", u"#005cc5", {}},
        {u"tag", u"#22863a", {}},
        {u"addition", u"#22863a", {}},
        {u"attr", u"#005cc5", {}},
        {u"bullet", u"#735c0f", {}},
        {u"code", u"#6a737d", {}},
        {u"deletion", u"#b31d28", {}},
        {u"doctag", u"#d73a49", {}},
        {u"emphasis", u"#24292e", FontTrait::italic},
        {u"formula", u"#6a737d", {}},
        {u"name", u"#22863a", {}},
        {u"quote", u"#22863a", {}},
        {u"regexp", u"#032f62", {}},
        {u"section", u"#005cc5", FontTrait::bold},
        {u"selector-attr", u"#005cc5", {}},
        {u"selector-class", u"#005cc5", {}},
        {u"selector-id", u"#005cc5", {}},
        {u"selector-pseudo", u"#22863a", {}},
        {u"selector-tag", u"#22863a", {}},
        {u"strong", u"#24292e", FontTrait::bold},
        {u"subst", u"#24292e", {}},
        {u"symbol", u"#e36209", {}},
        {u"template-tag", u"#d73a49", {}},
        {u"template-variable", u"#d73a49", {}},
        {u"title", u"#6f42c1", {}},
        {u"variable.language", u"#d73a49", {}},
    });
}
