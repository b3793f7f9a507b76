/*
 * Puts an icon in the system tray and answers clicks on it. A context click builds a fresh menu
 * and opens it at the pointer; a plain click either hides the app or brings the main window
 * forward with the search field focused. One menu at a time is held in m_statusMenu, from
 * attachMenu until menuDidClose gives it up for deletion. Whether closing the last window quits
 * the app is switched along with the icon.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/Helpers/ImageAsset.h"
#include "app/MainMenuHost.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

void AppDelegate::constructMenu() {
    // Replacing the pointer destroys an icon left from an earlier call, along with its connection,
    // so repeated calls do not pile up icons.
    statusItem = std::make_unique<QSystemTrayIcon>();
    // Drawn on a 20 by 20 grid; a missing image leaves the icon empty.
    statusItem->setIcon(ImageAsset::icon(QStringLiteral("menuBar")));
    statusItem->setToolTip(appTitle());
    connect(statusItem.get(), &QSystemTrayIcon::activated, this, &AppDelegate::clickStatusBarItem);
    // Without a tray nothing shows; the setting stays as it is.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    statusItem->show();
    // The tray brings the window back, so closing it no longer ends the app.
    QApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::attachMenu() {
    // A menu from an earlier click leaves through deleteLater here; otherwise the assignment below
    // would destroy it on the spot.
    menuDidClose();
    m_statusMenu = std::make_unique<QMenu>();
    QMenu &menu = *m_statusMenu;
    const auto add = [&menu, this](const QString &title, const QKeySequence &keys, void (AppDelegate::*command)()) {
        QAction *item = menu.addAction(title);
        item->setShortcut(keys);
        connect(item, &QAction::triggered, this, command);
        return item;
    };
    add(tr("New Note"), QKeySequence(Qt::CTRL | Qt::Key_N), &AppDelegate::newNote);
    add(tr("New Note in New Window"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), &AppDelegate::createInNewWindow);
    menu.addSeparator();
    add(tr("Search and create"), QKeySequence(Qt::CTRL | Qt::Key_L), &AppDelegate::searchAndCreate);
    add(tr("Settings"), QKeySequence(Qt::CTRL | Qt::Key_Comma), &AppDelegate::openPreferences);
    QAction *lockAll = menu.addAction(tr("Lock All Encrypted"));
    lockAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // Only the main window's controller answers it.
    lockAll->setEnabled(mainWindowHost<MainMenuHost>() != nullptr);
    // The host is looked up again on the click, as the window may have gone since the menu was
    // built.
    connect(lockAll, &QAction::triggered, this, [] {
        if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
            main->lockAll();
    });
    menu.addSeparator();
    QAction *quit = menu.addAction(tr("Quit Quirnel"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(&menu, &QMenu::aboutToHide, this, &AppDelegate::menuDidClose);
}

void AppDelegate::clickStatusBarItem(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Context) {
        attachMenu();
        // Once the click is handled.
        QTimer::singleShot(0, this, [this] {
            if (m_statusMenu)
                m_statusMenu->popup(QCursor::pos());
        });
        return;
    }
    if (reason != QSystemTrayIcon::Trigger)
        return;
    const MainWindow *main = MainWindowController::shared();
    // Hides only when the app is visible and active and its main window is not minimized; a
    // minimized window in an active app is brought back instead.
    if (!ApplicationVisibility::isHidden() && QGuiApplication::applicationState() == Qt::ApplicationActive && main &&
        !main->isMinimized()) {
        ApplicationVisibility::hide();
        return;
    }
    activate();
    if (!mainWindowController)
        return;
    mainWindowController->showWindow();
    if (MainMenuHost *content = mainWindowHost<MainMenuHost>())
        content->focusSearchField();
}

void AppDelegate::menuDidClose() {
    if (!m_statusMenu)
        return;
    QMenu *menu = m_statusMenu.release();
    // Cuts the menu's own signals only. Its actions are separate senders, so the chosen item still
    // reaches its command.
    disconnect(menu, nullptr, this, nullptr);
    // Later: the chosen item fires after the menu has closed.
    menu->deleteLater();
}

void AppDelegate::addMenuBar() {
    constructMenu();
}

void AppDelegate::removeMenuBar() {
    if (!statusItem)
        return;
    statusItem->hide();
    QApplication::setQuitOnLastWindowClosed(true);
}
