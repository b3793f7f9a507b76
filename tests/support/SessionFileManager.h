#pragma once

// A private session bus, made the app's session bus while this lives, with the file manager
// stand-in on it: what the app reveals is recorded, no real file manager starts.

#include "tests/support/FileManagerStandIn.h"
#include "tests/support/PrivateBus.h"

#include <cstdlib>
#include <memory>

class SessionFileManager {
public:
    SessionFileManager() {
        if (m_bus.address().isEmpty())
            return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8().constData(), 1);
        m_fileManager = std::make_unique<FileManagerStandIn>(m_bus.address());
    }
    ~SessionFileManager() {
        m_fileManager.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    SessionFileManager(const SessionFileManager &) = delete;
    SessionFileManager &operator=(const SessionFileManager &) = delete;

    // False when dbus-daemon did not start or the stand-in could not own its name.
    bool isRunning() const { return m_fileManager && m_fileManager->isRunning(); }
    const FileManagerStandIn &fileManager() const { return *m_fileManager; }
    QString busAddress() const { return m_bus.address(); }

private:
    PrivateBus m_bus;
    std::unique_ptr<FileManagerStandIn> m_fileManager;
};
