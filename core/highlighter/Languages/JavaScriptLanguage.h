#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The JavaScript table of the code-block highlighter.
struct JavaScriptLanguage : LanguageDefinition {
    JavaScriptLanguage();
};
