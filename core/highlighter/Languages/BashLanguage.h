#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Bash code-block table.
struct BashLanguage : LanguageDefinition {
    BashLanguage();
};
