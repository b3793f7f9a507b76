/*
 * Hands solarizedStyle() the dark base of text, background and muted tone, with the code font read
 * from the settings unless the caller gives one.
 */
#include "core/highlighter/SolarizedDarkTheme.h"

#include "core/highlighter/SolarizedStyle.h"
#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle SolarizedDarkTheme::make() {
    return make(codeFontNameSetting(), codeFontSizeSetting());
}

HighlightStyle SolarizedDarkTheme::make(const QString &codeFontName, int codeFontSize) {
    return solarizedStyle(codeFontName, codeFontSize, u"#839496", u"#002b36", u"#586e75");
}
