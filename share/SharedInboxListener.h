#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

// Calls back on every announcement of a new clip, from any sender on the bus.
class SharedInboxListener : public QObject {
    Q_OBJECT
public:
    SharedInboxListener(const QDBusConnection &bus, std::function<void()> onEnqueue, QObject *parent = nullptr);
    // False when the bus is not connected or refused the subscription.
    bool isListening() const { return m_listening; }

private slots:
    void didEnqueue();

private:
    QDBusConnection m_bus;
    std::function<void()> m_onEnqueue;
    bool m_listening = false;
};
