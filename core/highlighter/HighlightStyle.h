#pragma once

#include "core/highlighter/FontTraits.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

// The look of code: a base font and colours, and the look of each scope, looked up by the
// exact scope text.
struct HighlightStyle {
    struct TextStyle {
        QColor color;
        FontTraits traits;

        TextStyle(const QColor &color = {}, FontTraits traits = {}) : color(color), traits(traits) {}
    };

    HighlightStyle(); // system font at 14 points, black on white, no scopes

    QFont font;
    QColor foregroundColor;
    QColor backgroundColor; // read by the editor's drawing and the preview, not the engine
    QHash<QString, TextStyle> styles;

    // Exactly two text attributes, the font and the foreground colour: the scope's colour and
    // the base font with the scope's traits, or the base font and light grey for a scope the
    // style lacks.
    QMap<QString, QVariant> attributes(const QString &scope) const;
};
