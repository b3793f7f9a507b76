#pragma once

#include <QString>

#include <array>
#include <optional>

// The code theme family; each has a light and a dark variant. Stored by raw value under
// "codeTheme2025".
enum class EditorTheme {
    github,
    atomOne,
    solarized,
};

// "github", "atomOne", "solarized".
QString rawValue(EditorTheme theme);

// The case whose raw value is exactly `rawValue` (letter case included); nullopt otherwise.
std::optional<EditorTheme> editorThemeFromRawValue(const QString &rawValue);

// All cases, in declaration order.
constexpr std::array<EditorTheme, 3> allEditorThemes() {
    return {EditorTheme::github, EditorTheme::atomOne, EditorTheme::solarized};
}

// The name the Editor pane shows: "github", "atom-one", "solarized".
QString getName(EditorTheme theme);

// The case for a shown name, ignoring letter case; nothing is trimmed.
std::optional<EditorTheme> editorThemeFromThemeName(const QString &themeName);

// Name of the preview's code stylesheet: the name, "-" and "dark" or "light".
QString getCssName(EditorTheme theme, bool isDark);
