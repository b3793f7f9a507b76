/*
 * Turns a theme's colour texts into a HighlightStyle: the font by name and size, the two base
 * colours, then one text style for each table entry, keyed by its scope. The settings are read by
 * separate functions, so a caller can also build a style with a font of its own.
 */
#include "core/highlighter/ThemeStyleBuilder.h"

#include "core/UserDefaultsManagement.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/FontExtensions.h"

QString codeFontNameSetting() {
    return UserDefaultsManagement::codeFontName();
}

int codeFontSizeSetting() {
    return UserDefaultsManagement::codeFontSize();
}

HighlightStyle buildThemeStyle(const QString &codeFontName, int codeFontSize, QStringView foreground,
                               QStringView background, std::initializer_list<ThemeScope> scopes) {
    HighlightStyle style;
    style.font = fontNamed(codeFontName, codeFontSize);
    style.foregroundColor = colorFromHex(foreground.toString());
    style.backgroundColor = colorFromHex(background.toString());
    for (const ThemeScope &entry : scopes)
        style.styles.insert(entry.scope.toString(),
                            HighlightStyle::TextStyle(colorFromHex(entry.color.toString()), entry.traits));
    return style;
}
