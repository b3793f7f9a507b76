#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Clojure code-block table.
struct ClojureLanguage : LanguageDefinition {
    ClojureLanguage();
};
