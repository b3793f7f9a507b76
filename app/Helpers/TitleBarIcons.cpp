/*
 * Finds icons in the desktop's theme or in the app's built-in resources. themed() gives Qt the
 * resource file as the fallback, while drawn() recolours an SVG and renders it to a pixmap. Both
 * call initResources() first, so the resource paths are registered before they are used.
 */
#include "app/Helpers/TitleBarIcons.h"

#include <QFile>
#include <QPixmap>

// Outside any namespace: the resource's initialiser has global linkage.
static void initResources() {
    // The initialiser of a static local runs once, so later calls cost only a check.
    static const bool done = [] {
        Q_INIT_RESOURCE(TitleBarIcons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QIcon themed(const QString &name, const QString &ownFile) {
    initResources();
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/titlebar/") + ownFile));
}

} // namespace

QIcon TitleBarIcons::share() {
    return themed(QStringLiteral("document-send"), QStringLiteral("share.svg"));
}

QIcon TitleBarIcons::preview() {
    return themed(QStringLiteral("document-preview"), QStringLiteral("preview.svg"));
}

QIcon TitleBarIcons::lock(bool locked) {
    return locked ? themed(QStringLiteral("changes-prevent"), QStringLiteral("lock.svg"))
                  : themed(QStringLiteral("changes-allow"), QStringLiteral("lock.open.svg"));
}

namespace {

// The symbol is not a template: it carries its own colour.
QIcon drawn(const QString &file, const QColor &colour) {
    initResources();
    QFile svg(QStringLiteral(":/titlebar/") + file);
    // A name without a resource file gives an empty icon.
    if (!svg.open(QIODevice::ReadOnly))
        return {};
    QPixmap pixmap;
    // The colour is put in as text: with red, "#000" becomes "#ff0000". The SVG files therefore
    // have to write black in this short form, since in "#000000" only the first half would be
    // replaced.
    pixmap.loadFromData(svg.readAll().replace("#000", colour.name().toLatin1()), "SVG");
    return QIcon(pixmap);
}

} // namespace

QIcon TitleBarIcons::subfolders(bool on, const QColor &colour) {
    return drawn(on ? QStringLiteral("list.bullet.indent.svg") : QStringLiteral("list.bullet.svg"), colour);
}

QIcon TitleBarIcons::symbol(const QString &themeName, const QColor &colour) {
    // A theme icon is returned as it is; the colour applies only to the app's own drawing.
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return drawn(themeName + QStringLiteral(".svg"), colour);
}
