/*
 * Turns named SVG resources into tinted pixmaps and keeps both the parsed files and the finished
 * pixmaps for the life of the process. symbol() tries the pixmap cache first; on a miss it gets
 * the parsed SVG, paints it on a transparent image, tints that and stores it. The caches have no
 * lock and QPixmap belongs to the GUI thread, so calls must come from there.
 */
#include "app/View/NoteSymbols.h"

#include "core/Extensions/ImageExtensions.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

// Outside any namespace: the resource's initialiser has global linkage.
static void initResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(NoteSymbols);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Parsed once per name; a name without a valid file is not kept.
QSvgRenderer *renderer(const QString &name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    if (const auto found = renderers.constFind(name); found != renderers.constEnd())
        return found->get();
    initResources();
    auto made = std::make_shared<QSvgRenderer>(QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));
    if (!made->isValid())
        return nullptr;
    renderers.insert(name, made);
    // The map's shared_ptr keeps the renderer alive, so this raw pointer stays valid when the map
    // grows.
    return made.get();
}

} // namespace

std::optional<QPixmap> NoteSymbols::symbol(const QString &name, const QSizeF &size, qreal pixelRatio,
                                           const QColor &color) {
    static QHash<QString, QPixmap> drawn;
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1;
    // Holds all that changes the pixels: 16 by 16 at ratio 2 in opaque black ends in
    // |16x16@2#ff000000.
    const QString key = name + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@'
                        + QString::number(ratio) + u'#' + QString::number(color.rgba(), 16);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QSvgRenderer *svg = renderer(name);
    // Rounded up so that no edge is cut: 13 wide at ratio 1.5 is 19.5, hence 20 pixels.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
    if (!svg || pixels.isEmpty())
        return std::nullopt;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        svg->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    QImage tinted = tint(image, color);
    // Makes a 32-pixel image at ratio 2 draw 16 units wide.
    tinted.setDevicePixelRatio(ratio);
    const QPixmap pixmap = QPixmap::fromImage(tinted);
    drawn.insert(key, pixmap);
    return pixmap;
}

std::optional<qreal> NoteSymbols::aspectRatio(const QString &name) {
    const QSvgRenderer *svg = renderer(name);
    if (!svg)
        return std::nullopt;
    const QSizeF size = svg->viewBoxF().size();
    if (size.isEmpty())
        return std::nullopt;
    return size.width() / size.height();
}
