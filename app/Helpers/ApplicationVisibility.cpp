/*
 * Hides and shows the program's windows as a group, working from Qt's list of top-level widgets.
 * hide() puts the shown windows into a remembered list, which unhide() empties and isHidden()
 * reads. Separately, windows marked through a dynamic property are hidden when the application
 * stops being active; these are not remembered, so unhide() does not bring them back.
 */
#include "app/Helpers/ApplicationVisibility.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// QPointer entries turn null when a window is destroyed while hidden, so the list holds no
// dangling pointers.
QList<QPointer<QWidget>> &hiddenWindows() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

constexpr char hidesOnDeactivateProperty[] = "quirnelHidesOnDeactivate";

// One watch for all windows, made when the first window asks for it.
void watchDeactivation() {
    static bool watching = false;
    if (watching || !qApp)
        return;
    // Set only once qApp exists, so a call made before the application object leaves the
    // connection to a later one.
    watching = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            return;
        for (QWidget *window : ApplicationVisibility::visibleWindows()) {
            if (ApplicationVisibility::hidesOnDeactivate(window))
                window->hide();
        }
    });
}

// Menus and tool tips are top-level widgets too, and would otherwise be hidden and shown again
// along with the real windows.
bool isOwnWindow(const QWidget *widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

}

namespace ApplicationVisibility {

QList<QWidget *> windows() {
    QList<QWidget *> own;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isOwnWindow(widget))
            own.append(widget);
    }
    return own;
}

QList<QWidget *> visibleWindows() {
    QList<QWidget *> shown = windows();
    shown.removeIf([](const QWidget *window) { return !window->isVisible(); });
    return shown;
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

void setHidesOnDeactivate(QWidget *window, bool hides) {
    window->setProperty(hidesOnDeactivateProperty, hides);
    if (hides)
        watchDeactivation();
}

bool hidesOnDeactivate(const QWidget *window) {
    return window->property(hidesOnDeactivateProperty).toBool();
}

bool isHidden() {
    // Answers from the remembered list, after dropping destroyed windows, and not from what is on
    // screen.
    QList<QPointer<QWidget>> &windows = hiddenWindows();
    windows.removeIf([](const QPointer<QWidget> &window) { return window.isNull(); });
    return !windows.isEmpty();
}

}
