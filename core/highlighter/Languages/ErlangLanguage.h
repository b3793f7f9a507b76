#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Erlang code-block table.
struct ErlangLanguage : LanguageDefinition {
    ErlangLanguage();
};
