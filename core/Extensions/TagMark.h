#pragma once

#include "core/TextRange.h"

#include <QString>

// One tag as it stands in a note's text.
struct TagMark {
    // The "#", the tag and a closing "/" when one follows.
    TextRange range;
    // Without the "#" or the closing "/".
    QString tag;
};
