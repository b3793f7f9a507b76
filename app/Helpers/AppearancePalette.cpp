/*
 * Builds two fixed colour schemes as QPalette values and keeps a snapshot of the palette the
 * application had. Each scheme is a table of named colours that paletteOf() spreads over the
 * palette's roles, so light() and dark() hold only data. Every palette is built once, in a
 * function-local static, and handed out by value, so a caller that changes its copy leaves the
 * kept one alone. Applying a palette to the application is left to the caller.
 */
#include "app/Helpers/AppearancePalette.h"

#include <QApplication>
#include <QColor>

namespace {

// One colour per role, plus disabledText, which has no role of its own. The designated
// initializers below must follow this order of declaration, and a field left out there would
// silently be an invalid QColor.
struct Colors {
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText;
    QColor link, linkVisited, placeholder, toolTipBase, toolTipText, brightText, disabledText;
    QColor light, midlight, mid, dark, shadow;
};

QPalette paletteOf(const Colors &c) {
    QPalette palette;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.windowText);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlightedText);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.linkVisited);
    palette.setColor(QPalette::PlaceholderText, c.placeholder);
    palette.setColor(QPalette::ToolTipBase, c.toolTipBase);
    palette.setColor(QPalette::ToolTipText, c.toolTipText);
    palette.setColor(QPalette::BrightText, c.brightText);
    palette.setColor(QPalette::Light, c.light);
    palette.setColor(QPalette::Midlight, c.midlight);
    palette.setColor(QPalette::Mid, c.mid);
    palette.setColor(QPalette::Dark, c.dark);
    palette.setColor(QPalette::Shadow, c.shadow);
    // The two-argument setColor() writes the active, inactive and disabled groups alike, so the
    // disabled overrides have to come last or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    // A selection in a disabled widget takes the mid grey instead of the accent: 0xb8b8bd rather
    // than 0x2f7cd6 in the light scheme.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    return palette;
}

}

namespace AppearancePalette {

QPalette light() {
    static const QPalette palette = paletteOf({
        .window = QColor(0xef, 0xef, 0xf1),
        .windowText = QColor(0x1d, 0x1d, 0x1f),
        .base = QColor(0xff, 0xff, 0xff),
        .alternateBase = QColor(0xf5, 0xf5, 0xf7),
        .text = QColor(0x1d, 0x1d, 0x1f),
        .button = QColor(0xf6, 0xf6, 0xf8),
        .buttonText = QColor(0x1d, 0x1d, 0x1f),
        .highlight = QColor(0x2f, 0x7c, 0xd6),
        .highlightedText = QColor(0xff, 0xff, 0xff),
        .link = QColor(0x1f, 0x6f, 0xc9),
        .linkVisited = QColor(0x6a, 0x4c, 0xb3),
        .placeholder = QColor(0x8e, 0x8e, 0x93),
        .toolTipBase = QColor(0xff, 0xff, 0xe8),
        .toolTipText = QColor(0x1d, 0x1d, 0x1f),
        .brightText = QColor(0xff, 0xff, 0xff),
        .disabledText = QColor(0xa0, 0xa0, 0xa4),
        .light = QColor(0xff, 0xff, 0xff),
        .midlight = QColor(0xe3, 0xe3, 0xe6),
        .mid = QColor(0xb8, 0xb8, 0xbd),
        .dark = QColor(0x9a, 0x9a, 0xa0),
        .shadow = QColor(0x70, 0x70, 0x76),
    });
    return palette;
}

// The bevel roles still run from light down to shadow, 0x48484e to 0x0c0c0e, on either side of the
// button's 0x36363b, so raised edges keep their shading on a dark ground.
QPalette dark() {
    static const QPalette palette = paletteOf({
        .window = QColor(0x2a, 0x2a, 0x2e),
        .windowText = QColor(0xe8, 0xe8, 0xea),
        .base = QColor(0x1e, 0x1e, 0x21),
        .alternateBase = QColor(0x26, 0x26, 0x2a),
        .text = QColor(0xe8, 0xe8, 0xea),
        .button = QColor(0x36, 0x36, 0x3b),
        .buttonText = QColor(0xe8, 0xe8, 0xea),
        .highlight = QColor(0x2f, 0x6f, 0xc4),
        .highlightedText = QColor(0xff, 0xff, 0xff),
        .link = QColor(0x6c, 0xa8, 0xff),
        .linkVisited = QColor(0xb3, 0x9d, 0xf0),
        .placeholder = QColor(0x8a, 0x8a, 0x90),
        .toolTipBase = QColor(0x3a, 0x3a, 0x40),
        .toolTipText = QColor(0xe8, 0xe8, 0xea),
        .brightText = QColor(0xff, 0xff, 0xff),
        .disabledText = QColor(0x6e, 0x6e, 0x74),
        .light = QColor(0x48, 0x48, 0x4e),
        .midlight = QColor(0x3c, 0x3c, 0x42),
        .mid = QColor(0x2e, 0x2e, 0x33),
        .dark = QColor(0x18, 0x18, 0x1b),
        .shadow = QColor(0x0c, 0x0c, 0x0e),
    });
    return palette;
}

QPalette desktop() {
    // The static is filled on the first call and not again, so later calls return the same palette
    // even after QApplication::setPalette().
    static const QPalette palette = QApplication::palette();
    return palette;
}

}
