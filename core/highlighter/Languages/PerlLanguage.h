#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Perl table of the code-block highlighter.
struct PerlLanguage : LanguageDefinition {
    PerlLanguage();
};
