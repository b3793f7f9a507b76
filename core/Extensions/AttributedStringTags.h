#pragma once

#include "core/AttributedString.h"

#include <QString>

// Renames the tag `name` (with its "#") to `replacement`, in place; the empty replacement
// removes it. Letter case aside the name must match whole: white space or the text's ends
// before it, white space, "/" or the end after it, so a parent tag's part of "#a/b" changes too.
void replaceTag(AttributedString &text, const QString &name, const QString &replacement);
