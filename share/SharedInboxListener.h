#pragma once

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <functional>

// Calls back on every announcement of a new clip, from any sender on the bus.
class SharedInboxListener : public QObject {
    Q_OBJECT
public:
    // Subscribes at once.
    SharedInboxListener(const QDBusConnection &bus, std::function<void()> onEnqueue, QObject *parent = nullptr);
    // Subscribes only at `listen()`.
    explicit SharedInboxListener(std::function<void()> onEnqueue, QObject *parent = nullptr);

    // Subscribes on `bus`, once. Any thread but the bus's own may call it: the subscription waits
    // for that thread, which a window's thread should not. Announcements still call back on the
    // listener's thread.
    bool listen(const QDBusConnection &bus);
    // False when the bus is not connected or refused the subscription.
    bool isListening() const { return m_listening; }

private slots:
    void didEnqueue();

private:
    std::function<void()> m_onEnqueue;
    std::atomic<bool> m_listening = false;
};
