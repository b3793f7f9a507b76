/*
 * Fits a rectangle into a list of screen areas with integer geometry. onScreen() first compares
 * the frame with the union of the areas; a frame that sticks out goes to target(), which picks one
 * area, and is then cut to that area's size and clamped into it.
 */
#include "app/Helpers/ScreenPlacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {

qint64 squaredDistance(const QRect &area, const QPoint &point) {
    // Zero while the point lies between the edges. For an area from 0 to 1919, x = 2000 gives 81
    // and x = -50 gives 50.
    const qint64 dx = point.x() < area.left() ? area.left() - point.x() : std::max(0, point.x() - area.right());
    const qint64 dy = point.y() < area.top() ? area.top() - point.y() : std::max(0, point.y() - area.bottom());
    return dx * dx + dy * dy;
}

qint64 overlap(const QRect &area, const QRect &frame) {
    const QRect common = area.intersected(frame);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

const QRect &target(const QRect &frame, const QList<QRect> &areas) {
    // The list must not be empty, which onScreen() checks first. The result refers into that list.
    const QRect *best = &areas.constFirst();
    qint64 most = 0;
    for (const QRect &area : areas) {
        // Strictly greater, so of two areas with equal overlap the earlier one in the list wins.
        if (const qint64 shared = overlap(area, frame); shared > most) {
            most = shared;
            best = &area;
        }
    }
    if (most > 0)
        return *best;
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const QRect &area : areas) {
        if (const qint64 distance = squaredDistance(area, frame.center()); distance < nearest) {
            nearest = distance;
            best = &area;
        }
    }
    return *best;
}

} // namespace

namespace ScreenPlacement {

QRect onScreen(const QRect &frame, const QList<QRect> &availableAreas) {
    if (availableAreas.isEmpty())
        return frame;
    QRegion room;
    for (const QRect &area : availableAreas)
        room += area;
    // A frame across two screens stays, as long as no part of it is off both.
    if (QRegion(frame).subtracted(room).isEmpty())
        return frame;
    const QRect &area = target(frame, availableAreas);
    QRect placed(frame.topLeft(), frame.size().boundedTo(area.size()));
    // QRect's right() is left + width - 1, hence the added 1: in an area 1920 wide at 0, a frame
    // 800 wide at 1500 moves to 1120. The size was bounded first, so the upper limit cannot fall
    // below the lower one, as std::clamp requires.
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() + 1 - placed.height()));
    return placed;
}

QList<QRect> availableAreas() {
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

}
