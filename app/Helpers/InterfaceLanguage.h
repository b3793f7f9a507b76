#pragma once

#include <QString>

// The interface language chosen in the settings window: the first code of "AppleLanguages",
// read once at start-up. A translation of ours for it is loaded when one ships; none does yet,
// so the interface stays English.
namespace InterfaceLanguage {
// The chosen code; empty when none is stored.
QString preferredCode();
// Installs the translation of the chosen language; false when there is none.
bool install();
}
