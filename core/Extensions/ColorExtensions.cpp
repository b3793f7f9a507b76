/*
 * Writes colours as hexadecimal text and picks the background of tag pills from the palette or a
 * named colour.
 */
#include "core/Extensions/ColorExtensions.h"

#include "core/NamedColors.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

int component(float value) {
    // Clamping first keeps the result within 0...255, so two digits are enough: 0.5 gives 127.5,
    // rounded to 128 and printed as "80".
    return int(std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

QString hexString(const QColor &color) {
    if (!color.isValid())
        return QStringLiteral("#FFFFFF");
    const QColor rgb = color.toRgb();
    return QString::asprintf("#%02X%02X%02X", component(rgb.redF()), component(rgb.greenF()),
                             component(rgb.blueF()));
}

QColor tagColor(bool accentColorChosen) {
    if (accentColorChosen)
        return QGuiApplication::palette().color(QPalette::Highlight);
    // Without the named colour the result is an invalid QColor, which hexString would print as
    // "#FFFFFF".
    return NamedColors::color(QStringLiteral("background_tag")).value_or(QColor());
}

QColor tagColor() {
    return tagColor(UserDefaultsManagement::shared().contains(QStringLiteral("AppleAccentColor")));
}
