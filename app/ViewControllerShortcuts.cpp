#include "app/Extensions/HotKeyRole.h"
#include "app/Helpers/GlobalShortcutMonitor.h"
#include "app/Helpers/KeyDownMonitor.h"
#include "app/HotKeyActions.h"
#include "app/ViewController.h"

#include <QCoreApplication>
#include <QPointer>

std::function<void()> hotKeyAction(HotKeyRole role) {
    switch (role) {
    case HotKeyRole::newNote:
        return [] {
            if (ViewController *main = ViewController::shared())
                main->makeNoteShortcut();
        };
    case HotKeyRole::search:
        return [] {
            if (ViewController *main = ViewController::shared())
                main->searchShortcut(false);
        };
    case HotKeyRole::quickNote:
        return [] {
            if (ViewController *main = ViewController::shared())
                main->quickNote();
        };
    case HotKeyRole::activate:
        return [] {
            if (ViewController *main = ViewController::shared())
                main->searchShortcut(true);
        };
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
