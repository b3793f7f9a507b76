#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The TypeScript code-block table.
struct TypeScriptLanguage : LanguageDefinition {
    TypeScriptLanguage();
};
