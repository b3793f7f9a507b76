/*
 * Maps a theme to two separate texts, one for storage and one for display, which differ for
 * atomOne ("atomOne" against "atom-one"). Both reverse lookups walk allEditorThemes() and compare
 * with what the forward switch gives, so a new theme has to be added to that array and to both
 * switches before it can be found again.
 */
#include "core/highlighter/EditorTheme.h"

QString rawValue(EditorTheme theme) {
    switch (theme) {
    case EditorTheme::github: return QStringLiteral("github");
    case EditorTheme::atomOne: return QStringLiteral("atomOne");
    case EditorTheme::solarized: return QStringLiteral("solarized");
    }
    return {};
}

std::optional<EditorTheme> editorThemeFromRawValue(const QString &value) {
    for (EditorTheme theme : allEditorThemes()) {
        if (rawValue(theme) == value)
            return theme;
    }
    return std::nullopt;
}

QString getName(EditorTheme theme) {
    switch (theme) {
    case EditorTheme::github: return QStringLiteral("github");
    case EditorTheme::atomOne: return QStringLiteral("atom-one");
    case EditorTheme::solarized: return QStringLiteral("solarized");
    }
    return {};
}

std::optional<EditorTheme> editorThemeFromThemeName(const QString &themeName) {
    // Lower-casing the input alone is enough because getName gives only lower-case names:
    // "Atom-One" becomes "atom-one" and matches.
    const QString lowered = themeName.toLower();
    for (EditorTheme theme : allEditorThemes()) {
        if (getName(theme) == lowered)
            return theme;
    }
    return std::nullopt;
}

QString getCssName(EditorTheme theme, bool isDark) {
    return getName(theme) + (isDark ? QStringLiteral("-dark") : QStringLiteral("-light"));
}
