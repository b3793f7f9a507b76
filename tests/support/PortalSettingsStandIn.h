#pragma once

// A stand-in for the desktop portal's settings on a private bus: answers Read with the values
// it is given and announces changes as the portal does. It answers on a thread of its own, so a
// blocking call from the main thread gets its answer.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>
#include <QVariant>

class PortalSettingsStandIn : public QDBusVirtualObject {
public:
    static constexpr const char *service = "org.freedesktop.portal.Desktop";
    static constexpr const char *path = "/org/freedesktop/portal/desktop";
    static constexpr const char *interface = "org.freedesktop.portal.Settings";

    explicit PortalSettingsStandIn(const QString &busAddress)
        : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("portal-stand-in"))) {
        m_thread.start();
        moveToThread(&m_thread);
        m_running = m_connection.isConnected() &&
                    m_connection.registerVirtualObject(QString::fromLatin1(path), this) &&
                    m_connection.registerService(QString::fromLatin1(service));
    }

    ~PortalSettingsStandIn() override {
        m_connection.unregisterObject(QString::fromLatin1(path));
        m_connection.unregisterService(QString::fromLatin1(service));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-stand-in"));
        m_thread.quit();
        m_thread.wait();
    }

    bool isRunning() const { return m_running; }

    // Stores the value; when `announce`, sends SettingChanged as well.
    void set(const QString &nameSpace, const QString &key, const QVariant &value, bool announce = false) {
        {
            const QMutexLocker lock(&m_mutex);
            m_values.insert(nameSpace + u'\n' + key, value);
        }
        if (!announce)
            return;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface),
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        m_connection.send(signal);
    }

    // The portal goes away: its name is given up.
    void stop() { m_connection.unregisterService(QString::fromLatin1(service)); }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        if (message.interface() != QLatin1String(interface) || message.member() != QLatin1String("Read") ||
            message.arguments().size() != 2)
            return false;
        QVariant value;
        {
            const QMutexLocker lock(&m_mutex);
            value = m_values.value(message.arguments().at(0).toString() + u'\n' + message.arguments().at(1).toString());
        }
        if (!value.isValid()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        // Read answers the value wrapped twice.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))));
        return true;
    }

private:
    QThread m_thread;
    QDBusConnection m_connection;
    bool m_running = false;
    QMutex m_mutex;
    QHash<QString, QVariant> m_values;
};
