#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The SQL table of the code-block highlighter.
struct SQLLanguage : LanguageDefinition {
    SQLLanguage();
};
