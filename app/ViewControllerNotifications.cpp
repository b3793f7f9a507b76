// Desktop notifications and the global hot keys' actions of the main window.
#include "app/ViewController.h"

#include "app/Helpers/ApplicationVisibility.h"
#include "app/View/SearchTextField.h"
#include "core/UserDefaultsManagement.h"
#include "platform/DesktopNotifications.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

void ViewController::sendNotification() {
    QTimer::singleShot(1000, qApp, [] { DesktopNotifications().post(QStringLiteral("Upload over SSH done")); });
}

void ViewController::makeNoteShortcut() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    createNote(QString(), text);
    // No body: the clipboard may hold a password, and notification daemons keep a history.
    DesktopNotifications().post(tr("Clipboard successfully saved"));
}

void ViewController::searchShortcut(bool activate) {
    QWidget *window = view() ? view()->window() : nullptr;
    if (!window)
        return;
    const bool inFront = window->isVisible() && window->isActiveWindow() && !window->isMinimized();
    if (inFront && !ApplicationVisibility::isHidden()) {
        ApplicationVisibility::hide();
        return;
    }
    UserDefaultsManagement::setLastScreenX(std::nullopt);
    UserDefaultsManagement::setLastScreenY(std::nullopt);
    if (ApplicationVisibility::isHidden())
        ApplicationVisibility::unhide();
    // Where the window manager refuses the focus, the window is still shown and raised.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    if (!activate && search)
        search->setFocus(Qt::OtherFocusReason);
}
