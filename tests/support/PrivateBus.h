#pragma once

#include <QProcess>
#include <QString>

// A session bus of our own, so signals are seen without any desktop session. Empty address when
// dbus-daemon is missing or did not start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    const QString &address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
};
