/*
 * Sends the D-Bus signals for sleep, screen lock and session changes, so that a test can drive
 * code that listens for them. The named methods only choose path, interface and arguments; send()
 * puts the signal on the one connection that the constructor opened. No state is kept between
 * calls, so a test may send them in any order or repeat them.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

// Plays logind and the screen saver on a private bus: owns their names and sends their signals.
class SleepLockStandIn {
public:
    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

    // Qt keeps connections by name for the whole process, so only one of these objects should live
    // at a time: the destructor closes the connection by that name.
    explicit SleepLockStandIn(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("sleep-lock-stand-in"))) {
        m_bus.interface()->registerService(QStringLiteral("org.freedesktop.login1"));
        m_bus.interface()->registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    ~SleepLockStandIn() { QDBusConnection::disconnectFromBus(QStringLiteral("sleep-lock-stand-in")); }
    SleepLockStandIn(const SleepLockStandIn &) = delete;
    SleepLockStandIn &operator=(const SleepLockStandIn &) = delete;

    bool isConnected() const { return m_bus.isConnected(); }

    // Returns without waiting for a receiver; a listener in this process handles the signal only
    // once its event loop runs.
    void send(const QString &path, const QString &interface, const QString &name, const QList<QVariant> &arguments = {}) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }
    // Takes a QVariant, so a test can also send a value that is not a bool.
    void prepareForSleep(const QVariant &sleeping) {
        send(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
             QStringLiteral("PrepareForSleep"), {sleeping});
    }
    void screenSaverActive(const QVariant &active) {
        send(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
             QStringLiteral("ActiveChanged"), {active});
    }
    void sessionLock(bool lock) {
        send(sessionPath, QStringLiteral("org.freedesktop.login1.Session"), lock ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
    }
    void sessionActive(bool active) {
        // The signal carries the interface name, the changed values and the names of invalidated
        // properties, here none.
        const QVariantMap changed{{QStringLiteral("Active"), QVariant::fromValue(QDBusVariant(active))}};
        send(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
             {QStringLiteral("org.freedesktop.login1.Session"), changed, QStringList()});
    }

private:
    QDBusConnection m_bus;
};
