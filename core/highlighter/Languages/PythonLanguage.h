#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Python table of the code-block highlighter.
struct PythonLanguage : LanguageDefinition {
    PythonLanguage();
};
