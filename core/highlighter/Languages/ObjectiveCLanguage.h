#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Objective-C table of the code-block highlighter.
struct ObjectiveCLanguage : LanguageDefinition {
    ObjectiveCLanguage();
};
