#pragma once

#include "core/highlighter/HighlightStyle.h"

#include <QString>
#include <QStringView>

// The accent colours both Solarized looks share, over a base of their own: the text, the
// background and the muted tone of comments and quotes.
HighlightStyle solarizedStyle(const QString &codeFontName, int codeFontSize, QStringView foreground,
                              QStringView background, QStringView muted);
