#pragma once

// The desktop's real keyring daemon on a private session bus of our own, for the tests that need
// the real secret service. Both processes are stopped through their own process objects.

#include "tests/support/PrivateBus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <string>

class PrivateKeyring {
public:
    // Empty when both are running; else why not.
    std::string start() {
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (keyring.isEmpty() || dbus.isEmpty()) {
            m_missing = true;
            return "gnome-keyring-daemon or dbus-daemon is not installed (scripts/install-deps installs them)";
        }
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->address().isEmpty())
            return "dbus-daemon did not start";
        m_busAddress = m_bus->address().toUtf8();
        // For this process only; the keyring daemon gets it through its own environment.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.constData(), 1);

        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProgram(keyring);
        m_daemon->setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                QStringLiteral("--components=secrets")});
        m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon->start();
        if (!m_daemon->waitForStarted(10000))
            return "gnome-keyring-daemon did not start";
        m_daemon->write("throwaway-test-password"); // unlocks (creates) the login keyring
        m_daemon->waitForBytesWritten(5000);        // no event loop runs here to write it later
        m_daemon->closeWriteChannel();

        // Wait until the daemon owns the service name, so the bus never auto-starts another one.
        QDBusConnection connection = probe();
        QElapsedTimer timer;
        timer.start();
        while (!connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
            if (timer.elapsed() > 15000) {
                const std::string error = "the keyring daemon did not register org.freedesktop.secrets on "
                                          + m_busAddress.toStdString() + " ("
                                          + connection.lastError().message().toStdString() + ", daemon state "
                                          + std::to_string(m_daemon->state()) + ")";
                QDBusConnection::disconnectFromBus(probeName());
                return error;
            }
            QThread::msleep(50);
        }
        QDBusConnection::disconnectFromBus(probeName());
        return {};
    }

    void stop() {
        if (m_daemon) {
            m_daemon->terminate();
            if (!m_daemon->waitForFinished(5000))
                m_daemon->kill();
            m_daemon.reset();
        }
        m_bus.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // The tools are not installed: a reason to skip, not a failure.
    bool missing() const { return m_missing; }

    // Locks the login collection, as the desktop does on a screen lock; it stays locked, since
    // unlocking asks the user. Empty on success, else the error.
    std::string lockLogin() {
        QDBusConnection connection = probe();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        const QDBusMessage reply = connection.call(call, QDBus::Block, 10000);
        QDBusConnection::disconnectFromBus(probeName());
        if (reply.type() == QDBusMessage::ErrorMessage)
            return reply.errorMessage().toStdString();
        return {};
    }

private:
    static QString probeName() { return QStringLiteral("quirnel-test-probe"); }
    QDBusConnection probe() const { return QDBusConnection::connectToBus(QString::fromLatin1(m_busAddress), probeName()); }

    bool m_missing = false;
    QByteArray m_busAddress;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<QProcess> m_daemon;
};
