#pragma once

#include "core/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

// The text of a UTF-16 range; nullopt when the range does not fit the text.
std::optional<QString> substring(const QString &text, TextRange range);

// The text of a range clamped to the text: the location kept inside it, the length to what is
// left; empty for an empty text or a length that is not positive.
QString safeSubstring(const QString &text, TextRange range);

// The same as a view into `text`, valid while `text` is.
std::optional<QStringView> substringWith(const QString &text, TextRange range);

// The character (grapheme cluster) at character offset `index`; empty when there is none.
QString characterAt(const QString &text, qsizetype index);

// The characters from character offset `from` up to, not including, `to`, clamped to the text.
// The closed and open-ended forms are (a, b + 1), (0, b) and (a, Graphemes::count(text)).
QStringView characterRange(const QString &text, qsizetype from, qsizetype to);
