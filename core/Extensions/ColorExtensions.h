#pragma once

#include <QColor>
#include <QString>

// "#RRGGBB" in upper-case hexadecimal, each component rounded half away from zero;
// "#FFFFFF" for a colour that has no RGB form.
QString hexString(const QColor &color);

// Background of tag pills: the desktop's accent colour once the user has chosen one
// (the "AppleAccentColor" setting holds a value), else the asset colour "background_tag".
QColor tagColor();
// The same with the setting's presence given; the accent is the palette's highlight.
QColor tagColor(bool accentColorChosen);
