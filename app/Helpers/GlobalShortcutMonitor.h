#pragma once

#include "core/GlobalShortcut.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class X11KeyGrabber;

// The process-wide registry of system-wide hot keys: each registered combination runs its action
// on the main loop when pressed, whichever program is in front. Main thread only.
class GlobalShortcutMonitor : public QObject {
    Q_OBJECT
public:
    static GlobalShortcutMonitor &shared();
    ~GlobalShortcutMonitor() override;

    // True when the combination is now registered with the action. False, without a message,
    // for no combination, one registered already (its action stays), a key code beyond 32 bits
    // or without a key symbol, and a combination the desktop refuses (no X11, or another
    // program holds it).
    bool registerShortcut(const std::optional<GlobalShortcut> &shortcut, std::function<void()> action);
    void unregisterShortcut(const std::optional<GlobalShortcut> &shortcut);
    void unregisterAllShortcuts();

    bool isRegistered(const GlobalShortcut &shortcut) const { return m_registrations.contains(shortcut); }

private:
    struct Registration {
        quint32 identifier;
        std::function<void()> action;
    };

    GlobalShortcutMonitor();
    void performAction(quint32 identifier);

    std::unique_ptr<X11KeyGrabber> m_grabber;
    QHash<GlobalShortcut, Registration> m_registrations;
    QHash<quint32, GlobalShortcut> m_shortcutsByIdentifier;
    // Identifiers are never reused, not even those of failed registrations.
    quint32 m_nextIdentifier = 1;
};
