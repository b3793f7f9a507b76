#pragma once

#include "core/highlighter/HighlightStyle.h"

#include <QString>

// The dark Atom One look. Keeps nothing: every call makes a new style.
struct AtomOneDarkTheme {
    // With the code font of the settings.
    static HighlightStyle make();
    // With the given code font; a name that is not installed gives the system font.
    static HighlightStyle make(const QString &codeFontName, int codeFontSize);
};
