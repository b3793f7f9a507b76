/*
 * Looks up the application's colours by name in one fixed table of light and dark pairs. The
 * lookup without an appearance asks UserDataService for the dark flag and passes it to the other,
 * so both share the same table and the same answer for unknown names.
 */
#include "core/NamedColors.h"

#include "core/UserDataService.h"

#include <QHash>

namespace {

struct Variants {
    QColor light;
    QColor dark;
};

const QHash<QString, Variants> &table() {
    // Built on the first call and constant from then on; C++ makes the initialisation of a local
    // static safe against concurrent first calls.
    static const QHash<QString, Variants> colors = {
        {QStringLiteral("background_tag"), {QColor(0xD6, 0xE4, 0xF5), QColor(0x3A, 0x4A, 0x5E)}},
        // Note text, block quotes, the background of code spans and link text in the editor.
        {QStringLiteral("mainText"), {QColor(0x1F, 0x23, 0x28), QColor(0xDD, 0xDF, 0xE2)}},
        {QStringLiteral("quoteColor"), {QColor(0x6A, 0x73, 0x7D), QColor(0x9A, 0xA2, 0xAC)}},
        {QStringLiteral("code"), {QColor(0xF2, 0xF3, 0xF5), QColor(0x2E, 0x32, 0x38)}},
        {QStringLiteral("link"), {QColor(0x0A, 0x62, 0xC9), QColor(0x5A, 0xA9, 0xF8)}},
        // Search hits in the editor.
        {QStringLiteral("highlight"), {QColor(0xFF, 0xE5, 0x6B), QColor(0x8A, 0x6E, 0x12)}},
        {QStringLiteral("divider"), {QColor(0xD8, 0xD8, 0xD8), QColor(0x3A, 0x3A, 0x3A)}},
    };
    return colors;
}

} // namespace

namespace NamedColors {

std::optional<QColor> color(const QString &name) {
    return color(name, UserDataService::instance().isDark());
}

std::optional<QColor> color(const QString &name, bool dark) {
    const auto found = table().constFind(name);
    // Names are compared exactly, case included: "link" is found, "Link" is not.
    if (found == table().constEnd())
        return std::nullopt;
    return dark ? found->dark : found->light;
}

} // namespace NamedColors
