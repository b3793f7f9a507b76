/*
 * Makes the light style the same way as the dark one, from a fixed table of scopes, colours and
 * font traits given to buildThemeStyle, with nothing kept between calls.
 */
#include "core/highlighter/AtomOneLightTheme.h"

#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle AtomOneLightTheme::make() {
    return make(codeFontNameSetting(), codeFontSizeSetting());
}

HighlightStyle AtomOneLightTheme::make(const QString &codeFontName, int codeFontSize) {
    // The scopes and traits match the dark table row for row, so with the same font a switch
    // between the two changes colours only. A scope added to one table and not to the other would
    // break that. The quote row repeats the colour and italics of comment, as it does there.
    return buildThemeStyle(codeFontName, codeFontSize, u"#383a42", u"#fafafa", {
        {u"comment", u"#a0a1a7", FontTrait::italic},
        {u"string", u"#50a14f", {}},
        {u"number", u"#986801", {}},
        {u"keyword", u"#a626a4", {}},
        {u"built_in", u"#c18401", {}},
        {u"literal", u"#0184bb", {}},
        {u"type", u"#986801", {}},
        {u"class", u"#c18401", {}},
        {u"meta", u"#4078f2", {}},
        {u"variable", u"#986801", {}},
        {u"attribute", u"#50a14f", {}},
        {u"tag", u"#e45649", {}},
        {u"addition", u"#50a14f", {}},
        {u"attr", u"#986801", {}},
        {u"bullet", u"#4078f2", {}},
        {u"deletion", u"#e45649", {}},
        {u"emphasis", u"#e45649", FontTrait::italic},
        {u"formula", u"#a626a4", {}},
        {u"id", u"#4078f2", {}},
        {u"link", u"#4078f2", {}},
        {u"name", u"#e45649", {}},
        {u"quote", u"#a0a1a7", FontTrait::italic},
        {u"regexp", u"#50a14f", {}},
        {u"section", u"#e45649", {}},
        {u"strong", u"#e45649", FontTrait::bold},
        {u"subst", u"#e45649", {}},
        {u"symbol", u"#4078f2", {}},
        {u"title", u"#4078f2", {}},
    });
}
