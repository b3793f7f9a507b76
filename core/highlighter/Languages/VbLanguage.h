#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Visual Basic code-block table.
struct VbLanguage : LanguageDefinition {
    VbLanguage();
};
