#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Scala code-block table.
struct ScalaLanguage : LanguageDefinition {
    ScalaLanguage();
};
