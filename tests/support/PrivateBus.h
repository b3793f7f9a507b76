#pragma once

#include "tests/support/ChildDaemon.h"

#include <QString>

// A session bus of our own, so signals are seen without any desktop session. Empty address when
// dbus-daemon is missing or did not start. The daemon goes with this object, or with the test.
class PrivateBus {
public:
    PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    const QString &address() const { return m_address; }
    const QString &log() const { return m_daemon.log(); }

private:
    ChildDaemon m_daemon;
    QString m_address;
};
