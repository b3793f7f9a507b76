#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Java code-block table.
struct JavaLanguage : LanguageDefinition {
    JavaLanguage();
};
