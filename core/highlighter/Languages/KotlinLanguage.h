#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Kotlin table of the code-block highlighter.
struct KotlinLanguage : LanguageDefinition {
    KotlinLanguage();
};
