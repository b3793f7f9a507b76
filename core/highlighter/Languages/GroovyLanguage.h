#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Groovy code-block table.
struct GroovyLanguage : LanguageDefinition {
    GroovyLanguage();
};
