#include "app/Helpers/TitleBarIcons.h"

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
