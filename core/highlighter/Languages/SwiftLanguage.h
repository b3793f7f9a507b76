#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Swift code-block table.
struct SwiftLanguage : LanguageDefinition {
    SwiftLanguage();
};
