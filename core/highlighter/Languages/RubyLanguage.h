#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Ruby table of the code-block highlighter.
struct RubyLanguage : LanguageDefinition {
    RubyLanguage();
};
