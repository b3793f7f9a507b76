/*
 * Lets a test check which notifications the app sends without a real desktop. The constructor
 * connects to the given bus, moves the object to its thread and only then registers the path and
 * the name. From then on handleMessage fills a list that posted and clear reach from other
 * threads, so one mutex guards it. A failed connection or a refused name shows only in isRunning.
 */
#pragma once

// A stand-in for the desktop's notification daemon on a private bus: owns
// org.freedesktop.Notifications and records the summary and body of each Notify. It answers on a
// thread of its own.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>

#include <utility>

class NotificationsStandIn : public QDBusVirtualObject {
public:
    static constexpr const char *service = "org.freedesktop.Notifications";
    static constexpr const char *path = "/org/freedesktop/Notifications";

    explicit NotificationsStandIn(const QString &busAddress)
        : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("notifications-stand-in"))) {
        m_thread.start();
        // Done before registering, so that calls are handled on the new thread from the first one
        // on.
        moveToThread(&m_thread);
        m_running = m_connection.isConnected() && m_connection.registerVirtualObject(QString::fromLatin1(path), this) &&
                    m_connection.registerService(QString::fromLatin1(service));
    }

    ~NotificationsStandIn() override {
        m_connection.unregisterObject(QString::fromLatin1(path));
        m_connection.unregisterService(QString::fromLatin1(service));
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications-stand-in"));
        // A QThread must not be destroyed while it runs, so the loop is ended and waited for.
        m_thread.quit();
        m_thread.wait();
    }

    bool isRunning() const { return m_running; }

    // Summary and body of each notification so far.
    QList<std::pair<QString, QString>> posted() const {
        const QMutexLocker lock(&m_mutex);
        return m_posted;
    }

    void clear() {
        const QMutexLocker lock(&m_mutex);
        m_posted.clear();
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        // Notify takes eight arguments, with the summary at index 3 and the body at index 4; a
        // call of another shape is left unhandled.
        if (message.interface() != QLatin1String(service) || message.member() != QLatin1String("Notify") ||
            message.arguments().size() != 8)
            return false;
        uint id = 0;
        {
            const QMutexLocker lock(&m_mutex);
            m_posted.append({message.arguments().at(3).toString(), message.arguments().at(4).toString()});
            // The count after appending, so the first id is 1; zero is not a valid notification
            // id.
            id = static_cast<uint>(m_posted.size());
        }
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }

private:
    QThread m_thread;
    QDBusConnection m_connection;
    bool m_running = false;
    mutable QMutex m_mutex;
    QList<std::pair<QString, QString>> m_posted;
};
