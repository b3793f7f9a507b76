/*
 * Reads the desktop's setting for title-bar double clicks and acts on the window. maximizeWindow()
 * sets a geometry, not a window state, and keeps the earlier one in a dynamic property; whether
 * that property is set decides if the next call enlarges or restores.
 */
#include "app/Helpers/WindowSizeHelper.h"

#include "app/Helpers/WindowFrame.h"
#include "platform/DesktopPortalSettings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {

const char *const lastWindowSize = "lastWindowSize";

}

namespace WindowSizeHelper {

QString titleBarDoubleClickAction() {
    const std::optional<QVariant> value = DesktopPortalSettings().read(
        QStringLiteral("org.gnome.desktop.wm.preferences"), QStringLiteral("action-double-click-titlebar"));
    // No answer becomes an empty string, which matches neither named action and so leads to
    // maximizing.
    return value ? value->toString() : QString();
}

void handleTitleBarDoubleClick(QWidget *window) {
    const QString action = titleBarDoubleClickAction();
    if (action == QLatin1String("minimize")) {
        if (window)
            window->showMinimized();
        return;
    }
    if (action == QLatin1String("none"))
        return;
    maximizeWindow(window);
}

void maximizeWindow(QWidget *window) {
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QVariant remembered = window->property(lastWindowSize);
    if (remembered.isValid()) {
        window->setGeometry(remembered.toRect());
        // Setting an invalid QVariant removes the property, so the next call enlarges again.
        window->setProperty(lastWindowSize, QVariant());
        return;
    }
    // Read before the geometry changes; afterwards it would be the enlarged frame that is
    // remembered.
    const QRect before = window->geometry();
    // The title bar and borders the desktop draws fit on the screen too.
    window->setGeometry(screen->availableGeometry() - WindowFrame::margins(*window));
    window->setProperty(lastWindowSize, before);
}

}
