#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Lisp table of the code-block highlighter.
struct LispLanguage : LanguageDefinition {
    LispLanguage();
};
