#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The C++ code-block table.
struct CppLanguage : LanguageDefinition {
    CppLanguage();
};
