#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The PHP table of the code-block highlighter.
struct PHPLanguage : LanguageDefinition {
    PHPLanguage();
};
