/*
 * Supplies the light text, background and muted tones to solarizedStyle(); the make() without
 * arguments first fetches the current font settings.
 */
#include "core/highlighter/SolarizedLightTheme.h"

#include "core/highlighter/SolarizedStyle.h"
#include "core/highlighter/ThemeStyleBuilder.h"

HighlightStyle SolarizedLightTheme::make() {
    return make(codeFontNameSetting(), codeFontSizeSetting());
}

HighlightStyle SolarizedLightTheme::make(const QString &codeFontName, int codeFontSize) {
    return solarizedStyle(codeFontName, codeFontSize, u"#657b83", u"#fdf6e3", u"#93a1a1");
}
