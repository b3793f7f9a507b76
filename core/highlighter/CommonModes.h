#pragma once

#include "core/highlighter/Mode.h"

#include <QString>

#include <optional>

// Rules that many language tables share. The three fixed ones are made once, on first use.
namespace CommonModes {
// A double-quoted string with backslash escapes; may span lines.
const Mode &stringDouble();
// The same with single quotes.
const Mode &stringSingle();
// Digits, optionally a point and more digits, between word boundaries.
const Mode &number();
// A "comment" mode whose single begin pattern is begin, ".*?" and end, or begin and ".*$"
// when no end is given; both are pattern texts.
Mode comment(const QString &begin, const std::optional<QString> &end = std::nullopt);
}
