#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// An "x" pressed and released on the widget, delivered at once as the window system would.
inline void typeKey(QWidget &target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&target, &press);
    QApplication::sendEvent(&target, &release);
}
