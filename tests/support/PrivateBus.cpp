/*
 * Runs dbus-daemon with --nofork, so that it stays the process that was started, and keeps the
 * address it prints.
 */
#include "tests/support/PrivateBus.h"

PrivateBus::PrivateBus() {
    const QString program = ChildDaemon::find("dbus-daemon");
    if (program.isEmpty())
        return;
    QByteArray address;
    if (m_daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                       {}, 10000, &address))
        m_address = QString::fromUtf8(address);
}
