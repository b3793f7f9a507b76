#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A daemon a test starts for itself (a private session bus, the keyring), kept as a direct
// child. The guard stops it by its process id when it goes; the kernel stops it should the test
// die first. Its output goes to a log file, never to the test's own streams, so CTest never
// waits on a pipe a daemon still holds.
class ChildDaemon {
public:
    ChildDaemon() = default;
    ~ChildDaemon() { stop(); }
    ChildDaemon(const ChildDaemon &) = delete;
    ChildDaemon &operator=(const ChildDaemon &) = delete;

    // The installed program of that name; empty when there is none.
    static QString find(const char *name);

    // Starts `program`; with `input`, writes it to the daemon's standard input and closes that.
    // Answers the first line the daemon prints, waiting at most `lineTimeoutMs` (none for 0).
    // False when it could not be started.
    bool start(const QString &program, const QStringList &arguments, const QByteArray &input = {},
               int lineTimeoutMs = 0, QByteArray *firstLine = nullptr);
    // SIGTERM, then SIGKILL after five seconds; the child is always reaped.
    void stop();

    bool isRunning() const { return m_pid > 0; }
    // Where the daemon's output goes.
    const QString &log() const { return m_log; }

private:
    pid_t m_pid = -1;
    QString m_log;
};
