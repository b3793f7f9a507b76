#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The C table of the code-block highlighter.
struct CLanguage : LanguageDefinition {
    CLanguage();
};
