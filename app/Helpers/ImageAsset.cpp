#include "app/Helpers/ImageAsset.h"

#include <QFile>

// The images live in the app's static library: registered on first use, so the linker keeps them.
static void registerImages() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)registered;
}

namespace {

QString pathOf(const QString &name) {
    registerImages();
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

}

namespace ImageAsset {

bool exists(const QString &name) {
    return !name.isEmpty() && QFile::exists(pathOf(name));
}

QIcon icon(const QString &name) {
    return exists(name) ? QIcon(pathOf(name)) : QIcon();
}

QPixmap pixmap(const QString &name, const QSize &size) {
    return exists(name) ? icon(name).pixmap(size) : QPixmap();
}

}
