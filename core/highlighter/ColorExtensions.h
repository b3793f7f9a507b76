#pragma once

#include <QColor>
#include <QString>

// The colour written as "#rrggbb" or "#rrggbbaa" (the "#" optional, blanks around ignored).
// Never fails: a text of another length gives opaque black, and non-digits end the number.
QColor colorFromHex(const QString &hex);

// The light grey of code whose scope the theme does not colour; the same in light and dark.
QColor labelColor();
