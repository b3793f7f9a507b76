#include "app/Helpers/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {

qint64 squaredDistance(const QRect &area, const QPoint &point) {
    const qint64 dx = point.x() < area.left() ? area.left() - point.x() : std::max(0, point.x() - area.right());
    const qint64 dy = point.y() < area.top() ? area.top() - point.y() : std::max(0, point.y() - area.bottom());
    return dx * dx + dy * dy;
}

}

namespace ScreenPlacement {

QRect onScreen(const QRect &frame, const QList<QRect> &availableAreas) {
    if (availableAreas.isEmpty())
        return frame;
    for (const QRect &area : availableAreas) {
        if (area.intersects(frame))
            return frame;
    }
    const QRect *nearest = &availableAreas.constFirst();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect &area : availableAreas) {
        if (const qint64 distance = squaredDistance(area, frame.center()); distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    QRect placed(frame.topLeft(), frame.size().boundedTo(nearest->size()));
    placed.moveLeft(std::clamp(placed.left(), nearest->left(), nearest->right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), nearest->top(), nearest->bottom() + 1 - placed.height()));
    return placed;
}

QRect onScreen(const QRect &frame) {
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return onScreen(frame, areas);
}

}
