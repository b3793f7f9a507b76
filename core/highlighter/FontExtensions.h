#pragma once

#include "core/highlighter/FontTraits.h"

#include <QFont>
#include <QString>

// The face of the font's family and size that also carries the italic and bold traits the
// set asks for. A family without such a face, or a set with neither trait, gives the font
// itself.
QFont withTraits(const QFont &font, FontTraits traits);

// The font of that family at that size; when no family of that name is installed, the desktop's
// fixed-width font at that size, since the fonts named here are code fonts.
QFont fontNamed(const QString &name, int pointSize);
