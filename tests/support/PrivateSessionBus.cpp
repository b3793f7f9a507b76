#include "tests/support/PrivateSessionBus.h"

#include "tests/support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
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

QString executable(const char *name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The daemon as a direct child: stdin from `input` (or nothing), stdout into `output` (or the
// log), stderr into the log. Everything is prepared before fork(): the child only calls what
// is safe between fork() and exec().
pid_t spawn(const QString &program, const QStringList &arguments, const QString &log, int input, int output) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> words{path};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray logPath = QFile::encodeName(log);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // Stopped with the test, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    const int logFd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(input >= 0 ? input : nothing, STDIN_FILENO);
    ::dup2(output >= 0 ? output : logFd, STDOUT_FILENO);
    ::dup2(logFd, STDERR_FILENO);
    // Only the three standard streams stay open: no other pipe of the test lives on in it.
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    ::execv(path.constData(), argv.data());
    ::_exit(127);
}

// SIGTERM, then SIGKILL after five seconds; the child is always reaped.
void stop(pid_t &pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(5000);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        QThread::msleep(10);
    }
    pid = -1;
}

// One line from `fd`, waiting at most `milliseconds`.
QByteArray readLine(int fd, int milliseconds) {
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

bool PrivateSessionBus::isInstalled() {
    return !executable("dbus-daemon").isEmpty();
}

bool PrivateSessionBus::isKeyringInstalled() {
    return !executable("gnome-keyring-daemon").isEmpty();
}

PrivateSessionBus::PrivateSessionBus() : m_log(TestEnvironment::makeTempDir(QStringLiteral("bus")) + "/daemons.log") {
    if (!isInstalled()) {
        m_error = "dbus-daemon is not installed (scripts/install-deps installs it)";
        return;
    }
    int address[2];
    if (::pipe2(address, O_CLOEXEC) != 0) {
        m_error = "no pipe for the bus address";
        return;
    }
    m_bus = spawn(executable("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                  m_log, -1, address[1]);
    ::close(address[1]);
    m_address = QString::fromUtf8(readLine(address[0], 10000));
    ::close(address[0]);
    if (m_bus < 0 || m_address.isEmpty())
        m_error = "dbus-daemon printed no address; see " + m_log.toStdString();
}

PrivateSessionBus::~PrivateSessionBus() {
    stop(m_keyring);
    stop(m_bus);
}

bool PrivateSessionBus::startKeyring(const QByteArray &password) {
    if (m_address.isEmpty())
        return false;
    if (!isKeyringInstalled()) {
        m_error = "gnome-keyring-daemon is not installed (scripts/install-deps installs it)";
        return false;
    }
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        m_error = "no pipe for the keyring password";
        return false;
    }
    // The daemon finds the bus through its environment.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    m_keyring = spawn(executable("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")},
                      m_log, input[0], -1);
    if (previous.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
    ::close(input[0]);
    // Unlocks (creates) the login keyring.
    const bool written = ::write(input[1], password.constData(), size_t(password.size())) == password.size();
    ::close(input[1]);
    if (m_keyring < 0 || !written) {
        m_error = "gnome-keyring-daemon did not start; see " + m_log.toStdString();
        return false;
    }

    // Until the daemon owns the service name, so the bus never starts another one itself.
    const QString probe = QStringLiteral("quirnel-test-probe");
    bool registered = false;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(m_address, probe);
        QDeadlineTimer deadline(15000);
        while (!(registered = connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) &&
               !deadline.hasExpired())
            QThread::msleep(50);
        if (!registered)
            m_error = "the keyring daemon did not register org.freedesktop.secrets (" +
                      connection.lastError().message().toStdString() + "); see " + m_log.toStdString();
    }
    QDBusConnection::disconnectFromBus(probe);
    return registered;
}
