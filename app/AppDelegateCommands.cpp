/*
 * Carries out the application-wide commands. Those for the main window first bring it forward,
 * then look up the part of it that does the work, and do nothing while no main window exists. The
 * settings and About windows are made on first use and kept in the delegate for later openings.
 * The remaining commands open product pages or answer a reopening of the running app.
 */
#include "app/AboutWindowController.h"
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/Helpers/ProductPage.h"
#include "app/MainMenuHost.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/View/SearchTextField.h"
#include "core/ProductAddresses.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void AppDelegate::activate() {
    ApplicationVisibility::unhide();
}

void AppDelegate::openMainWindow() {
    if (mainWindowController)
        mainWindowController->makeNew();
}

void AppDelegate::newNote() {
    if (!mainWindowController)
        return;
    mainWindowController->makeNew();
    activate();
    // The lookup can come back empty even though the window's controller exists, so it is tested
    // before use.
    if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
        main->fileMenuNewNote();
}

void AppDelegate::createInNewWindow() {
    if (!mainWindowController)
        return;
    mainWindowController->makeNew();
    activate();
    if (EditorViewController *main = mainWindowHost<EditorViewController>())
        main->createInNewWindow();
}

void AppDelegate::searchAndCreate() {
    if (!mainWindowController)
        return;
    mainWindowController->makeNew();
    activate();
    // After the window came forward, so the field keeps the focus.
    QTimer::singleShot(0, this, [] {
        // Looked up when the timer fires, not captured beforehand, because the window's content
        // may have changed or gone by then.
        if (MainMenuHost *content = mainWindowHost<MainMenuHost>())
            content->searchAndCreate();
    });
}

void AppDelegate::openPreferences() {
    // The signal is connected only when the window is made. Connecting at every opening would run
    // relaunch() several times for one request.
    if (!prefsWindowController) {
        prefsWindowController = std::make_unique<PrefsWindowController>();
        connect(prefsWindowController.get(), &PrefsWindowController::restartRequested, this, &AppDelegate::relaunch);
    }
    activate();
    prefsWindowController->showWindow();
}

void AppDelegate::showAboutWindow() {
    if (!aboutWindowController)
        aboutWindowController = std::make_unique<AboutWindowController>();
    activate();
    aboutWindowController->showWindow();
}

void AppDelegate::openHelp() {
    ProductPage::open(ProductAddresses::help());
}

void AppDelegate::openBugReports() {
    ProductPage::open(ProductAddresses::bugReport());
}

void AppDelegate::openSite() {
    ProductPage::open(ProductAddresses::site());
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) {
        if (mainWindowController)
            mainWindowController->makeNew();
        return true;
    }
    // The app's windows come forward as they are; the focus stays where it was.
    const QList<QWidget *> windows = ApplicationVisibility::visibleWindows();
    // The list is read afresh and may be empty despite the argument; constLast() below needs at
    // least one entry.
    if (windows.isEmpty())
        return true;
    for (QWidget *window : windows)
        window->raise();
    // An active window keeps the focus. Without one, the last window takes it, which is also the
    // one raised last.
    QWidget *active = QApplication::activeWindow();
    (active ? active : windows.constLast())->activateWindow();
    return true;
}

bool AppDelegate::applicationWillContinueUserActivity(const QString &) {
    return true;
}

bool AppDelegate::applicationContinueUserActivity(const QString &, const QVariantMap &) {
    return true;
}
