#include "app/Extensions/HotKeyRole.h"
#include "app/Helpers/GlobalShortcutMonitor.h"
#include "app/Helpers/KeyDownMonitor.h"
#include "app/ViewController.h"

#include <QCoreApplication>
#include <QPointer>

std::function<void()> ViewController::hotKeyAction(HotKeyRole role) {
    // Each action reaches the main window's controller through shared() when the key is
    // pressed, so a hot key outlives the controller that registered it.
    switch (role) {
    case HotKeyRole::newNote:
        // Pending: shared()->makeNoteShortcut(), a note from the clipboard's text.
        return [] {};
    case HotKeyRole::search:
        // Pending: shared()->searchShortcut(false): the window with the search field focused,
        // or the app hidden when it is in front.
        return [] {};
    case HotKeyRole::quickNote:
        return [] {
            if (ViewController *main = shared())
                main->quickNote();
        };
    case HotKeyRole::activate:
        // Pending: shared()->searchShortcut(true): the window forward, or the app hidden.
        return [] {};
    }
    return [] {};
}

void ViewController::configureShortcuts() {
    GlobalShortcutMonitor &monitor = GlobalShortcutMonitor::shared();
    for (const HotKeyRole role : hotKeyRoles)
        monitor.registerShortcut(storedShortcut(role), hotKeyAction(role));
    // One filter for the process: every key press of every window passes keyDown() first.
    static QPointer<KeyDownMonitor> monitorOfKeys;
    if (!monitorOfKeys && qApp) {
        monitorOfKeys = new KeyDownMonitor(
            [](const KeyStroke &stroke) {
                ViewController *main = shared();
                return main ? main->keyDown(stroke) : false;
            },
            qApp);
        qApp->installEventFilter(monitorOfKeys);
    }
}
