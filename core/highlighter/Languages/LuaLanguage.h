#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The Lua code-block table.
struct LuaLanguage : LanguageDefinition {
    LuaLanguage();
};
