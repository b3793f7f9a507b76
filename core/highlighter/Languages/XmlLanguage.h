#pragma once

#include "core/highlighter/LanguageDefinition.h"

// The XML code-block table.
struct XmlLanguage : LanguageDefinition {
    XmlLanguage();
};
