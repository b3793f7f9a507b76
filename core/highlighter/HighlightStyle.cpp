/*
 * Turns a scope into text attributes by looking it up in the style's table, with the base font and
 * labelColor() as the fallback.
 */
#include "core/highlighter/HighlightStyle.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/FontExtensions.h"

#include <QFontDatabase>

HighlightStyle::HighlightStyle()
    : font(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      foregroundColor(QColor::fromRgbF(0, 0, 0, 1)),
      backgroundColor(QColor::fromRgbF(1, 1, 1, 1)) {
    font.setPointSize(14);
}

QMap<QString, QVariant> HighlightStyle::attributes(const QString &scope) const {
    QMap<QString, QVariant> result;
    const auto found = styles.constFind(scope);
    // There is no fallback to a parent scope: "variable.language" does not find an entry for
    // "variable".
    if (found == styles.constEnd()) {
        result.insert(AttributedStringKey::font, font);
        result.insert(AttributedStringKey::foregroundColor, labelColor());
    } else {
        // Where the family lacks the face, withTraits returns the base font, so a bold scope may
        // show only its colour.
        result.insert(AttributedStringKey::font, withTraits(font, found->traits));
        result.insert(AttributedStringKey::foregroundColor, found->color);
    }
    return result;
}
