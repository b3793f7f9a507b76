#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The CSS table of the code-block highlighter.
struct CSSLanguage : LanguageDefinition {
    CSSLanguage();
};
