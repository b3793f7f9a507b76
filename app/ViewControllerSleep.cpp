// Sleep, screen lock, the switch back to this user, and appearance changes.
#include "app/ViewController.h"

#include "app/Helpers/EventHook.h"
#include "app/View/EditTextView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/MainQueue.h"
#include "core/UserDefaultsManagement.h"

#include <QApplication>

namespace {

constexpr int sidebarReloadDelay = 1200;
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");

}

void ViewController::observeSystemEvents(std::unique_ptr<SleepLockEvents> events) {
    sleepLockEvents = std::move(events);
    SleepLockEvents *source = sleepLockEvents.get();
    connect(source, &SleepLockEvents::willSleep, this, &ViewController::onSleepNote);
    connect(source, &SleepLockEvents::didWake, this, &ViewController::onWake);
    connect(source, &SleepLockEvents::screenLocked, this, &ViewController::onScreenLocked);
    connect(source, &SleepLockEvents::screenUnlocked, this, &ViewController::onWakeNote);
    connect(source, &SleepLockEvents::sessionBecameActive, this, &ViewController::onUserSwitch);

    // Once, whatever the source of the events.
    if (!portalSettings) {
        portalSettings = std::make_unique<DesktopPortalSettings>();
        connect(portalSettings.get(), &DesktopPortalSettings::settingChanged, this, [this](const QString &nameSpace) {
            if (nameSpace == appearanceNamespace)
                onAccentColorChanged();
        });
        // The application hears of a new palette; the hook goes with this controller.
        new EventHook(qApp, QEvent::ApplicationPaletteChange, [this] { onAccentColorChanged(); }, this);
        sidebarTimer.setSingleShot(true);
        sidebarTimer.setInterval(sidebarReloadDelay);
        connect(&sidebarTimer, &QTimer::timeout, this, [this] {
            if (sidebarOutlineView)
                sidebarOutlineView->reloadSidebar();
        });
    }
}

void ViewController::onWakeNote() {
    MainQueue::async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (EditTextView *textView = self->editor) {
            textView->invalidateLayout();
            textView->viewport()->update();
            if (self->restoreEditorFocusAfterWake)
                textView->setFocus(Qt::OtherFocusReason);
            textView->loadSelectedRange(true);
            self->restoreScrollPosition();
        }
        self->restoreEditorFocusAfterWake = false;
        self->isEditorStateLocked = false;
    });
}

void ViewController::onWake() {
    // A sleep without a screen lock gets no unlock, which would leave the state held for good.
    if (!sleepLockEvents || !sleepLockEvents->isScreenLocked())
        onWakeNote();
}

void ViewController::onSleepNote() {
    saveEditorStateBeforeSleep();
    if (UserDefaultsManagement::lockOnSleep())
        lockAll();
}

void ViewController::onScreenLocked() {
    saveEditorStateBeforeSleep();
    if (UserDefaultsManagement::lockOnScreenActivated())
        lockAll();
}

void ViewController::onUserSwitch() {
    if (UserDefaultsManagement::lockOnUserSwitch())
        lockAll();
}

void ViewController::onAccentColorChanged() {
    // Before the first list the sidebar is still to be built, in the colours of then.
    if (sidebarOutlineView && isFirstListShown)
        sidebarOutlineView->reloadSidebar();
}

void ViewController::saveEditorStateBeforeSleep() {
    if (isEditorStateLocked || !editor)
        return;
    const QWidget *window = editor->window();
    restoreEditorFocusAfterWake = window && window->focusWidget() == editor;
    editor->saveSelectedRange();
    editor->isScrollPositionSaverLocked = true;
    isEditorStateLocked = true;
}

void ViewController::reloadSideBar() {
    if (sidebarOutlineView)
        sidebarTimer.start();
}
