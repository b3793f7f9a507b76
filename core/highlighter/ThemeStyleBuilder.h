#pragma once

#include "core/highlighter/FontTraits.h"
#include "core/highlighter/HighlightStyle.h"

#include <QString>
#include <QStringView>

#include <initializer_list>

// What the six code themes share: the code font from the settings and a style built from a
// theme's colour texts.

struct ThemeScope {
    QStringView scope;
    QStringView color; // hexadecimal text
    FontTraits traits;
};

// The code font settings, read anew at every call.
QString codeFontNameSetting();
int codeFontSizeSetting();

HighlightStyle buildThemeStyle(const QString &codeFontName, int codeFontSize, QStringView foreground,
                               QStringView background, std::initializer_list<ThemeScope> scopes);
