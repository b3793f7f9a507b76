#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Go table of the code-block highlighter.
struct GoLanguage : LanguageDefinition {
    GoLanguage();
};
