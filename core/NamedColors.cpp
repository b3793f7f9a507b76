#include "core/NamedColors.h"

#include "core/UserDataService.h"

#include <QHash>

namespace {

struct Variants {
    QColor light;
    QColor dark;
};

const QHash<QString, Variants> &table() {
    static const QHash<QString, Variants> colors = {
        {QStringLiteral("background_tag"), {QColor(0xD6, 0xE4, 0xF5), QColor(0x3A, 0x4A, 0x5E)}},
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
    if (found == table().constEnd())
        return std::nullopt;
    return dark ? found->dark : found->light;
}

} // namespace NamedColors
