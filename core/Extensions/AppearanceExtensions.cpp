/*
 * Compares HSL lightness strictly, so equally light colours count as not dark.
 */
#include "core/Extensions/AppearanceExtensions.h"

bool isDark(const QPalette &palette) {
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}
