#pragma once

#include <QList>

class QWidget;

// The order in which windows were last activated. The window system does not tell the stacking
// order, so the last activated window counts as the frontmost. Main thread only.
namespace WindowActivationOrder {
// From now on each activation of the window moves it to the front; it counts as activated now.
void track(QWidget *window);
// Back to front: never activated (or untracked) windows first, in the given order.
QList<QWidget *> sortedBackToFront(QList<QWidget *> windows);
}
