/*
 * Runs a secret service on a private bus, for tests that need a login keyring. start brings up the
 * bus, points the environment at it, starts the keyring daemon and waits for its service name;
 * lockLogin needs all of that in place. Both return an empty string on success and the reason
 * otherwise. Each opens the probe connection under the same name and drops it before returning.
 */
#include "tests/support/PrivateKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>

namespace {

const QString probeName = QStringLiteral("quirnel-test-probe");

QDBusConnection probe(const QByteArray &address) {
    return QDBusConnection::connectToBus(QString::fromLatin1(address), probeName);
}

} // namespace

std::string PrivateKeyring::start() {
    const QString keyring = ChildDaemon::find("gnome-keyring-daemon");
    if (keyring.isEmpty() || ChildDaemon::find("dbus-daemon").isEmpty()) {
        // Tells a program that is not installed from one that failed to start.
        m_missing = true;
        return "gnome-keyring-daemon or dbus-daemon is not installed (scripts/install-deps installs them)";
    }
    m_bus = std::make_unique<PrivateBus>();
    if (m_bus->address().isEmpty())
        return "dbus-daemon did not start; see " + m_bus->log().toStdString();
    m_busAddress = m_bus->address().toUtf8();
    // For this process, and through its environment for the keyring daemon.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.constData(), 1);

    // The password unlocks (creates) the login keyring.
    if (!m_daemon.start(keyring,
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")},
                        "throwaway-test-password"))
        return "gnome-keyring-daemon did not start";

    // Until the daemon owns the service name, so the bus never starts another one itself.
    std::string error;
    {
        // The inner block ends this handle before disconnectFromBus, since the connection stays
        // open as long as a handle to it exists.
        QDBusConnection connection = probe(m_busAddress);
        QDeadlineTimer deadline(15000);
        // Asks the bus without calling the service itself. A failed query also reads as false and
        // is tried again until the deadline.
        while (!connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
            if (deadline.hasExpired()) {
                error = "the keyring daemon did not register org.freedesktop.secrets on " + m_busAddress.toStdString() +
                        " (" + connection.lastError().message().toStdString() + "); see " +
                        m_daemon.log().toStdString();
                break;
            }
            QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(probeName);
    return error;
}

void PrivateKeyring::stop() {
    // The keyring daemon goes first, while the bus it is connected to still runs.
    m_daemon.stop();
    m_bus.reset();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

std::string PrivateKeyring::lockLogin() {
    QDBusMessage reply;
    {
        QDBusConnection connection = probe(m_busAddress);
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        // Lock takes a list of object paths, even for a single collection.
        call << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        // Waits up to ten seconds; a timeout also comes back as an error message and so is
        // reported below.
        reply = connection.call(call, QDBus::Block, 10000);
    }
    QDBusConnection::disconnectFromBus(probeName);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().toStdString();
    return {};
}
