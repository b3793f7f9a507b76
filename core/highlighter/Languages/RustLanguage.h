#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Rust code-block table.
struct RustLanguage : LanguageDefinition {
    RustLanguage();
};
