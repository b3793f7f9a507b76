#pragma once

#include <QDBusConnection>
#include <QString>

// Posts desktop notifications through org.freedesktop.Notifications on the session bus. The call
// does not wait for the daemon; without a bus or a daemon nothing is shown and nothing fails.
class DesktopNotifications {
public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    // A notification with the default sound; an empty body shows the title alone.
    void post(const QString &title, const QString &body = {}) const;

private:
    QDBusConnection m_bus;
};
