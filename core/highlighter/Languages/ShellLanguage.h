#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Shell table of the code-block highlighter.
struct ShellLanguage : LanguageDefinition {
    ShellLanguage();
};
