/*
 * Joins a caller's three base colours to one fixed table of accents and has buildThemeStyle() turn
 * the whole into a style, so an accent changed here changes for every caller.
 */
#include "core/highlighter/SolarizedStyle.h"

#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle solarizedStyle(const QString &codeFontName, int codeFontSize, QStringView foreground,
                              QStringView background, QStringView muted) {
    // The muted tone goes to "comment" and "quote" alone. Empty braces mean no font trait. The
    // views are turned into strings before the call returns, so the caller's texts need to live no
    // longer.
    return buildThemeStyle(codeFontName, codeFontSize, foreground, background, {
        {u"comment", muted, {}},
        {u"string", u"#2aa198", {}},
        {u"number", u"#2aa198", {}},
        {u"keyword", u"#859900", {}},
        {u"built_in", u"#dc322f", {}},
        {u"literal", u"#2aa198", {}},
        {u"type", u"#b58900", {}},
        {u"function", u"#268bd2", {}},
        {u"class", u"#268bd2", {}},
        {u"meta", u"#cb4b16", {}},
        {u"variable", u"#b58900", {}},
        {u"attribute", u"#b58900", {}},
        {u"tag", u"#859900", {}},
        {u"addition", u"#859900", {}},
        {u"bullet", u"#cb4b16", {}},
        {u"deletion", u"#dc322f", {}},
        {u"emphasis", u"#cb4b16", FontTrait::italic},
        {u"link", u"#cb4b16", {}},
        {u"name", u"#268bd2", {}},
        {u"quote", muted, {}},
        {u"regexp", u"#2aa198", {}},
        {u"section", u"#268bd2", {}},
        {u"strong", u"#cb4b16", FontTrait::bold},
        {u"subst", u"#cb4b16", {}},
        {u"symbol", u"#cb4b16", {}},
    });
}
