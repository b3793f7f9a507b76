#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Dart code-block table.
struct DartLanguage : LanguageDefinition {
    DartLanguage();
};
