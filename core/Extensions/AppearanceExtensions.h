#pragma once

#include <QPalette>

// Whether a palette is a dark appearance: its window is darker than the window's text.
// Qt has no colour-scheme query here, so the application palette stands for the appearance.
bool isDark(const QPalette &palette);
