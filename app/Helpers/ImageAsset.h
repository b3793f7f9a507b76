#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The images the app carries, by name ("AppIcon", "menuBar", "friend"…). A name without an
// image gives a null icon or pixmap, which every caller shows as nothing.
namespace ImageAsset {
bool exists(const QString &name);
QIcon icon(const QString &name);
QPixmap pixmap(const QString &name, const QSize &size);
}
