#pragma once

#include "core/highlighter/Languages/BashLanguage.h"

// The Shell table of the code-block highlighter: the Bash table's words and modes under its
// own name and aliases.
struct ShellLanguage : BashLanguage {
    ShellLanguage();
};
