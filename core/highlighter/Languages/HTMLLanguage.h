#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The HTML code-block table.
struct HTMLLanguage : LanguageDefinition {
    HTMLLanguage();
};
