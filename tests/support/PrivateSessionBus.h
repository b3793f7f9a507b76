#pragma once

#include <QByteArray>
#include <QString>

#include <string>

#include <sys/types.h>

// A session bus of our own, and on request the desktop's keyring daemon on it, for tests that
// need real desktop services. Both daemons are children of the test process: the guard stops
// them by their process ids when it goes, and the kernel stops them should the test die first.
// Their output goes to a log file, never to the test's own, so CTest never waits on a pipe a
// daemon still holds.
class PrivateSessionBus {
public:
    // Starts the bus; address() is empty and error() says why when it could not.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    static bool isInstalled();
    static bool isKeyringInstalled();

    // Starts the keyring daemon with its secrets service on this bus, the login keyring unlocked
    // with `password`, and waits until the service answers; false (and error()) otherwise.
    bool startKeyring(const QByteArray &password);

    const QString &address() const { return m_address; }
    const std::string &error() const { return m_error; }

private:
    QString m_address;
    std::string m_error;
    QString m_log;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
};
