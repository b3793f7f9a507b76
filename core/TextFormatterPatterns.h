#pragma once

#include "core/MarklightRegex.h"
#include "core/RegexMatch.h"

#include <QString>

// The list patterns the formatter's commands share, compiled once.
namespace TextFormatterPatterns {
// Optional blanks, then a task marker or one of "-|–—*•>+" and a space.
const MarklightRegex &bulletAndTask();
// Optional blanks, digits, ". ".
const MarklightRegex &number();
// A number or bullet marker at the very start of a line.
const MarklightRegex &numberItem();
const MarklightRegex &bulletItem();

// The first match in text; a match without ranges when there is none.
RegexMatch firstMatch(const MarklightRegex &regex, const QString &text);

// The line without one list marker at its very start.
QString cleanListItem(const QString &line);
}
