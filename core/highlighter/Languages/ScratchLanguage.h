#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Scratch code-block table.
struct ScratchLanguage : LanguageDefinition {
    ScratchLanguage();
};
