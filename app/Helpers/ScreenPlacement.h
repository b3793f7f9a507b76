#pragma once

#include <QList>
#include <QRect>

// Where a saved window frame goes on the screens of now.
namespace ScreenPlacement {
// The frame as it is when it touches a screen's available area; else moved (and shrunk when
// larger) into the available area of the nearest screen. Unchanged without screens.
QRect onScreen(const QRect &frame, const QList<QRect> &availableAreas);
QRect onScreen(const QRect &frame);
}
