/*
 * Starts a program with pipes, fork() and exec(), and ends it by its process id. start() ends an
 * earlier child, hands over the input and, if given a timeout, waits for one line of output. m_pid
 * is above 0 from a successful fork() until stop() has reaped the child, and both functions go by
 * that.
 */
#include "tests/support/ChildDaemon.h"

#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One line from `fd`, waiting at most `milliseconds`.
QByteArray readLine(int fd, int milliseconds) {
    // The deadline covers the whole line: each poll() gets only the time that is left. On timeout,
    // error or end of file, what has arrived so far is returned, which may be empty or half a
    // line.
    QByteArray line;
    QDeadlineTimer deadline(milliseconds);
    while (!line.endsWith('\n')) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            break;
        line.append(c);
    }
    return line.trimmed();
}

} // namespace

QString ChildDaemon::find(const char *name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

bool ChildDaemon::start(const QString &program, const QStringList &arguments, const QByteArray &input,
                        int lineTimeoutMs, QByteArray *firstLine) {
    stop();
    m_log = TestEnvironment::makeTempDir(QStringLiteral("daemon")) + QStringLiteral("/output.log");
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends out of other programs. dup2() clears the flag on its
    // copies, so the child's standard streams survive exec().
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    // Without a timeout both ends stay -1; the checks for >= 0 below go by that, and the child's
    // output goes to the log.
    if (lineTimeoutMs > 0 && ::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }

    // Everything is made before fork(): between fork() and exec() the child only makes calls
    // that are safe there.
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> words{path};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    // Points into the buffers of `words`, which must not change from here on.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray logPath = QFile::encodeName(m_log);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl() took effect, the death signal would never come; the
        // changed parent id shows that case.
        if (::getppid() != parent)
            ::_exit(127);
        const int logFd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1] >= 0 ? out[1] : logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        // Only the three standard streams stay open: no other pipe of the test lives on in it.
        ::close_range(STDERR_FILENO + 1, ~0U, 0);
        ::execv(path.constData(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    // While the parent held this write end, readLine() could not see end of file when the child
    // exits.
    if (out[1] >= 0)
        ::close(out[1]);
    const bool written =
        child < 0 || input.isEmpty() || ::write(in[1], input.constData(), size_t(input.size())) == input.size();
    ::close(in[1]);
    // Set before the failure check, so stop() can end and reap a child that did not get its input.
    // After a failed fork() it stays -1.
    if (child > 0)
        m_pid = child;
    if (child < 0 || !written) {
        if (out[0] >= 0)
            ::close(out[0]);
        stop();
        return false;
    }
    if (out[0] >= 0) {
        const QByteArray line = readLine(out[0], lineTimeoutMs);
        ::close(out[0]);
        if (firstLine)
            *firstLine = line;
    }
    return true;
}

void ChildDaemon::stop() {
    // kill() with 0 or -1 would signal a whole group of processes.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    QDeadlineTimer deadline(5000);
    // waitpid() answers 0 while the child still runs; once it is reaped, the loop ends.
    while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            break;
        }
        QThread::msleep(10);
    }
    m_pid = -1;
}
