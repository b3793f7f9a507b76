#pragma once

#include "core/TextRange.h"

#include <QString>

// One found piece of code: its range within the searched text, its scope, and that whole
// text (shared, not copied).
struct Match {
    TextRange range;
    QString scope;
    QString text;

    Match(TextRange range, const QString &scope, const QString &text)
        : range(range), scope(scope), text(text) {}

    // Ranges here are already in UTF-16 units of the text.
    TextRange nsRange() const { return range; }
    QString substring() const { return text.mid(range.location, range.length); }
};
