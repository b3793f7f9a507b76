#include "app/Helpers/TitleBarIcons.h"

#include <QFile>
#include <QPixmap>

// Outside any namespace: the resource's initialiser has global linkage.
static void initResources() {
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

QIcon TitleBarIcons::subfolders(bool on, const QColor &colour) {
    initResources();
    QFile file(on ? QStringLiteral(":/titlebar/list.bullet.indent.svg") : QStringLiteral(":/titlebar/list.bullet.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The symbol is not a template: it carries its own colour.
    const QByteArray svg = file.readAll().replace("#000", colour.name().toLatin1());
    QPixmap pixmap;
    pixmap.loadFromData(svg, "SVG");
    return QIcon(pixmap);
}
