/*
 * Maps key combinations to actions and has X11KeyGrabber hold the keys. Two tables are kept in
 * step: one from combination to identifier and action, the other from identifier back to
 * combination. A press arrives from the grabber as an identifier, performAction() follows both
 * tables to the action, and the action is queued on MainQueue instead of running inside the signal
 * handler.
 */
#include "app/Helpers/GlobalShortcutMonitor.h"

#include "core/MainQueue.h"
#include "core/VirtualKeyTable.h"
#include "platform/X11KeyGrabber.h"

#include <limits>

GlobalShortcutMonitor &GlobalShortcutMonitor::shared() {
    static GlobalShortcutMonitor monitor;
    return monitor;
}

GlobalShortcutMonitor::GlobalShortcutMonitor() : m_grabber(std::make_unique<X11KeyGrabber>()) {
    connect(m_grabber.get(), &X11KeyGrabber::pressed, this, &GlobalShortcutMonitor::performAction);
}

GlobalShortcutMonitor::~GlobalShortcutMonitor() {
    unregisterAllShortcuts();
}

bool GlobalShortcutMonitor::registerShortcut(const std::optional<GlobalShortcut> &shortcut,
                                             std::function<void()> action) {
    if (!shortcut || m_registrations.contains(*shortcut))
        return false;
    const quint32 identifier = m_nextIdentifier++;
    // Checked at full width, since a code such as 0x100000001 would turn into 1 if cut to 32 bits.
    if (shortcut->keyCode > std::numeric_limits<quint32>::max())
        return false;
    const std::optional<quint32> keysym = VirtualKeyTable::keysym(shortcut->keyCode);
    if (!keysym || !m_grabber->grab(identifier, *keysym, VirtualKeyTable::x11ModifierMask(shortcut->modifierFlags)))
        return false;
    // Both tables are filled only after the grab succeeded, so a refusal leaves nothing to undo.
    m_registrations.insert(*shortcut, Registration{identifier, std::move(action)});
    m_shortcutsByIdentifier.insert(identifier, *shortcut);
    return true;
}

void GlobalShortcutMonitor::unregisterShortcut(const std::optional<GlobalShortcut> &shortcut) {
    if (!shortcut)
        return;
    const auto found = m_registrations.constFind(*shortcut);
    if (found == m_registrations.constEnd())
        return;
    // Copied out first, because erase() destroys the entry that found points to.
    const quint32 identifier = found->identifier;
    m_registrations.erase(found);
    m_grabber->ungrab(identifier);
    m_shortcutsByIdentifier.remove(identifier);
}

void GlobalShortcutMonitor::unregisterAllShortcuts() {
    for (const Registration &registration : std::as_const(m_registrations))
        m_grabber->ungrab(registration.identifier);
    m_registrations.clear();
    m_shortcutsByIdentifier.clear();
}

void GlobalShortcutMonitor::performAction(quint32 identifier) {
    const auto shortcut = m_shortcutsByIdentifier.constFind(identifier);
    // A press whose identifier is no longer in the table is ignored.
    if (shortcut == m_shortcutsByIdentifier.constEnd())
        return;
    const auto registration = m_registrations.constFind(*shortcut);
    if (registration == m_registrations.constEnd())
        return;
    // After the event handling has returned.
    MainQueue::async(registration->action);
}
