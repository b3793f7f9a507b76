#pragma once

#include <QPalette>

// The app's own light and dark colours for the Fusion style, and the desktop's palette as it was
// before either was applied.
namespace AppearancePalette {
QPalette light();
QPalette dark();
// Taken on the first call, which must come before the app sets a palette of its own.
QPalette desktop();
}
