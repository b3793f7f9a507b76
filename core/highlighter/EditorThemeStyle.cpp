/*
 * Picks one of six theme builders from the family and the dark flag, and runs it on each call
 * without keeping the result.
 */
#include "core/highlighter/EditorThemeStyle.h"

#include "core/highlighter/AtomOneDarkTheme.h"
#include "core/highlighter/AtomOneLightTheme.h"
#include "core/highlighter/GitHubDarkTheme.h"
#include "core/highlighter/GitHubLightTheme.h"
#include "core/highlighter/SolarizedDarkTheme.h"
#include "core/highlighter/SolarizedLightTheme.h"

HighlightStyle makeStyle(EditorTheme theme, bool isDark) {
    switch (theme) {
    case EditorTheme::github:
        return isDark ? GitHubDarkTheme::make() : GitHubLightTheme::make();
    case EditorTheme::atomOne:
        return isDark ? AtomOneDarkTheme::make() : AtomOneLightTheme::make();
    case EditorTheme::solarized:
        return isDark ? SolarizedDarkTheme::make() : SolarizedLightTheme::make();
    }
    // Reached only by a value outside the three cases; isDark then has no effect.
    return AtomOneLightTheme::make();
}
