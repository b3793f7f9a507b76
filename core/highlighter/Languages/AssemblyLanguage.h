#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Assembly table of the code-block highlighter.
struct AssemblyLanguage : LanguageDefinition {
    AssemblyLanguage();
};
