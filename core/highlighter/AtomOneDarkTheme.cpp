/*
 * Makes the dark style by passing one fixed table, each row a scope, its colour and a font trait
 * or none, to buildThemeStyle together with the code font and two more colours.
 */
#include "core/highlighter/AtomOneDarkTheme.h"

#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle AtomOneDarkTheme::make() {
    // The font settings are read on each call, so a style made earlier keeps its font when they
    // change and a new one has to be made.
    return make(codeFontNameSetting(), codeFontSizeSetting());
}

HighlightStyle AtomOneDarkTheme::make(const QString &codeFontName, int codeFontSize) {
    // Several scopes share a colour on purpose of the palette: string, attribute, addition and
    // regexp are all #98c379, so a new shade has to go into four rows.
    return buildThemeStyle(codeFontName, codeFontSize, u"#abb2bf", u"#3a3f4a", {
        {u"comment", u"#5c6370", FontTrait::italic},
        {u"string", u"#98c379", {}},
        {u"number", u"#d19a66", {}},
        {u"keyword", u"#c678dd", {}},
        {u"built_in", u"#e6c07b", {}},
        {u"literal", u"#56b6c2", {}},
        {u"type", u"#d19a66", {}},
        {u"class", u"#e6c07b", {}},
        {u"meta", u"#61aeee", {}},
        {u"variable", u"#d19a66", {}},
        {u"attribute", u"#98c379", {}},
        {u"tag", u"#e06c75", {}},
        {u"addition", u"#98c379", {}},
        {u"attr", u"#d19a66", {}},
        {u"bullet", u"#61aeee", {}},
        {u"deletion", u"#e06c75", {}},
        {u"emphasis", u"#e06c75", FontTrait::italic},
        {u"formula", u"#c678dd", {}},
        {u"id", u"#61aeee", {}},
        {u"link", u"#61aeee", {}},
        {u"name", u"#e06c75", {}},
        {u"quote", u"#5c6370", FontTrait::italic},
        {u"regexp", u"#98c379", {}},
        {u"section", u"#e06c75", {}},
        {u"strong", u"#e06c75", FontTrait::bold},
        {u"subst", u"#e06c75", {}},
        {u"symbol", u"#61aeee", {}},
        {u"title", u"#61aeee", {}},
    });
}
