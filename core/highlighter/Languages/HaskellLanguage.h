#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Haskell table of the code-block highlighter.
struct HaskellLanguage : LanguageDefinition {
    HaskellLanguage();
};
