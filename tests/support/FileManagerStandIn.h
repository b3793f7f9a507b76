/*
 * Registers itself as a virtual object, so calls to its path arrive in handleMessage(), which
 * records those it knows and replies. That happens on m_thread while a test reads shown() from its
 * own thread, so m_mutex guards m_shown. isRunning() should be checked first: it is true only if
 * the connection, the object and the service name were all obtained.
 */
#pragma once

// A stand-in for the desktop's file manager on a private bus: owns org.freedesktop.FileManager1
// and records the items each ShowItems asks for. It answers on a thread of its own.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QThread>

class FileManagerStandIn : public QDBusVirtualObject {
public:
    static constexpr const char *service = "org.freedesktop.FileManager1";
    static constexpr const char *path = "/org/freedesktop/FileManager1";

    explicit FileManagerStandIn(const QString &busAddress)
        : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("file-manager-stand-in"))) {
        m_thread.start();
        // Moved before it is registered, so even the first call is handled on m_thread.
        moveToThread(&m_thread);
        // The name comes last: a client that sees the service can already reach the object.
        m_running = m_connection.isConnected() && m_connection.registerVirtualObject(QString::fromLatin1(path), this) &&
                    m_connection.registerService(QString::fromLatin1(service));
    }

    ~FileManagerStandIn() override {
        // Calls are cut off before the thread ends, and wait() has to finish before the members
        // go, since destroying a running QThread is fatal.
        m_connection.unregisterObject(QString::fromLatin1(path));
        m_connection.unregisterService(QString::fromLatin1(service));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager-stand-in"));
        m_thread.quit();
        m_thread.wait();
    }

    bool isRunning() const { return m_running; }

    // The URIs of each ShowItems call so far.
    QList<QStringList> shown() const {
        const QMutexLocker lock(&m_mutex);
        return m_shown;
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        // False tells QtDBus that the call was not handled. ShowItems has two arguments, the URIs
        // and a startup id; only the URIs are kept.
        if (message.interface() != QLatin1String(service) || message.member() != QLatin1String("ShowItems") ||
            message.arguments().size() != 2)
            return false;
        {
            // Recorded before the reply goes out, so a caller that waited for the reply finds its
            // call in shown().
            const QMutexLocker lock(&m_mutex);
            m_shown.append(message.arguments().at(0).toStringList());
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QThread m_thread;
    QDBusConnection m_connection;
    bool m_running = false;
    mutable QMutex m_mutex;
    QList<QStringList> m_shown;
};
