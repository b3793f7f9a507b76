#include "app/Helpers/ApplicationVisibility.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

QList<QPointer<QWidget>> &hiddenWindows() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

bool isOwnWindow(const QWidget *widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

}

namespace ApplicationVisibility {

QList<QWidget *> visibleWindows() {
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isOwnWindow(widget) && widget->isVisible())
            windows.append(widget);
    }
    return windows;
}

void hide() {
    for (QWidget *window : visibleWindows()) {
        hiddenWindows().append(window);
        window->hide();
    }
}

void unhide() {
    // Taken first: showing a window may reach hide() again.
    const QList<QPointer<QWidget>> windows = std::exchange(hiddenWindows(), {});
    for (const QPointer<QWidget> &window : windows) {
        if (window)
            window->show();
    }
}

bool isHidden() {
    QList<QPointer<QWidget>> &windows = hiddenWindows();
    windows.removeIf([](const QPointer<QWidget> &window) { return window.isNull(); });
    return !windows.isEmpty();
}

}
