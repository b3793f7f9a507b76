/*
 * Gives a window a rising number when it is tracked and again at each activation, then sorts by
 * that number. The number is a dynamic property of the window, so no separate list has to be kept
 * up to date.
 */
#include "app/Helpers/WindowActivationOrder.h"

#include "app/Helpers/EventHook.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

const char *const stampProperty = "activationStamp";
quint64 lastStamp = 0;

void stamp(QWidget *window) {
    window->setProperty(stampProperty, ++lastStamp);
}

}

namespace WindowActivationOrder {

void track(QWidget *window) {
    stamp(window);
    new EventHook(window, QEvent::WindowActivate, [window] { stamp(window); });
}

QList<QWidget *> sortedBackToFront(QList<QWidget *> windows) {
    // A window without a number reads as 0, below the first one given, 1, so it sorts to the back.
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget *left, const QWidget *right) {
        return left->property(stampProperty).toULongLong() < right->property(stampProperty).toULongLong();
    });
    return windows;
}

}
