#pragma once

#include <QList>
#include <QRect>

// Where a window's outer frame (title bar and borders included) goes on the screens of now.
namespace ScreenPlacement {
// The frame as it is while it lies wholly on the screens' available areas; else moved, and shrunk
// when it is larger, into the available area it overlaps most, or the nearest one when it
// overlaps none. Unchanged without screens.
QRect onScreen(const QRect &frame, const QList<QRect> &availableAreas);
// The available areas of the screens of now.
QList<QRect> availableAreas();
}
