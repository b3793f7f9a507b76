#pragma once

#include "core/TextRange.h"

#include <QString>

// Whole lines or paragraphs of text around a range, with their terminators: from the start of
// the line holding range's first unit to the end of the terminator of the line holding its last
// unit (for an empty range, the line holding its location). Terminators are \n, \r, \r\n, U+0085
// and U+2029, and for lines also U+2028. \r\n counts as one terminator, even when the range
// starts or ends between its two units. The last line may have no terminator; an empty range at
// the end of a text that ends with a terminator gives the empty line there. The range is
// clamped to the text first.
TextRange lineRange(const QString &text, TextRange range);
TextRange paragraphRange(const QString &text, TextRange range);
