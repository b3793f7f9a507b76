#pragma once

#include "tests/support/ChildDaemon.h"
#include "tests/support/PrivateBus.h"

#include <QByteArray>

#include <memory>
#include <string>

// The desktop's real keyring daemon on a private session bus of our own, for the tests that need
// the real secret service. Both daemons are children stopped by their ids (see ChildDaemon): by
// stop(), by this object going, or by the kernel when the test dies first.
class PrivateKeyring {
public:
    // Empty when both are running; else why not.
    std::string start();
    void stop();

    // The tools are not installed: a reason to skip, not a failure.
    bool missing() const { return m_missing; }

    // Locks the login collection, as the desktop does on a screen lock; it stays locked, since
    // unlocking asks the user. Empty on success, else the error.
    std::string lockLogin();

private:
    bool m_missing = false;
    QByteArray m_busAddress;
    std::unique_ptr<PrivateBus> m_bus;
    ChildDaemon m_daemon;
};
