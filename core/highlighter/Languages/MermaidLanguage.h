#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Mermaid code-block table.
struct MermaidLanguage : LanguageDefinition {
    MermaidLanguage();
};
