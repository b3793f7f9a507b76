#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The R table of the code-block highlighter.
struct RLanguage : LanguageDefinition {
    RLanguage();
};
