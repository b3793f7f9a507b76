#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The MATLAB code-block table.
struct MatlabLanguage : LanguageDefinition {
    MatlabLanguage();
};
