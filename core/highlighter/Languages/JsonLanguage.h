#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The JSON table of the code-block highlighter.
struct JsonLanguage : LanguageDefinition {
    JsonLanguage();
};
