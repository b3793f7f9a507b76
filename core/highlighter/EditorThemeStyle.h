#pragma once

#include "core/highlighter/EditorTheme.h"
#include "core/highlighter/HighlightStyle.h"

// The style of the theme's dark variant when isDark is true, of its light one otherwise,
// made anew from the current code font settings.
HighlightStyle makeStyle(EditorTheme theme, bool isDark);
