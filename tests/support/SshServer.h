#pragma once

// A real OpenSSH server (with SFTP) on the loopback interface for the SSH tests: its own config,
// host key and authorized keys in a temporary folder; stopped by its process id.

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

class SshServer {
public:
    SshServer() : m_dir(TestEnvironment::makeTempDir(QStringLiteral("sshd"))) {}
    ~SshServer() { stop(); }
    SshServer(const SshServer &) = delete;
    SshServer &operator=(const SshServer &) = delete;

    static QString userName() {
        const passwd *entry = getpwuid(geteuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }

    // A key pair in the server's folder; the private key file's path.
    QString makeKey(const QString &name, const QString &passphrase, const QString &type = QStringLiteral("ed25519")) {
        const QString path = m_dir + QLatin1Char('/') + name;
        QStringList args{QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-N"), passphrase,
                         QStringLiteral("-C"), name, QStringLiteral("-f"), path};
        if (type == QStringLiteral("rsa"))
            args += {QStringLiteral("-b"), QStringLiteral("2048")};
        run(QStringLiteral("ssh-keygen"), args);
        return path;
    }

    void authorize(const QString &keyPath) { append(m_dir + QStringLiteral("/authorized_keys"), publicKey(keyPath)); }

    static QByteArray publicKey(const QString &keyPath) {
        QFile file(keyPath + QStringLiteral(".pub"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().trimmed();
    }

    // Starts sshd and waits until it accepts connections.
    bool start() {
        m_hostKey = makeKey(QStringLiteral("host_ed25519"), QString());
        QFile(m_dir + QStringLiteral("/authorized_keys")).open(QIODevice::Append);
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
        }
        const QString config = m_dir + QStringLiteral("/sshd_config");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("ListenAddress 127.0.0.1:%1\n"
                                  "HostKey %2\n"
                                  "PidFile %3/sshd.pid\n"
                                  "AuthorizedKeysFile %3/authorized_keys\n"
                                  "StrictModes no\n"
                                  "UsePAM no\n"
                                  "PermitRootLogin prohibit-password\n"
                                  "PasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\n"
                                  "PubkeyAuthentication yes\n"
                                  "UseDNS no\n"
                                  "Subsystem sftp internal-sftp\n")
                       .arg(m_port)
                       .arg(m_hostKey, m_dir)
                       .toUtf8());
        file.close();
        // sshd started by root needs its privilege-separation folder, which only its service makes.
        if (geteuid() == 0 && !QDir(QStringLiteral("/run/sshd")).exists())
            QDir().mkpath(QStringLiteral("/run/sshd"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/sbin/sshd"),
                        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config});
        if (!m_process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (m_process.state() != QProcess::Running)
                return false;
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate(); // SIGTERM to this server's own process id
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Started with a new ed25519 key it accepts, and trusted in the user's known_hosts; the
    // key's path, empty when the server did not start.
    QString startWithKey(const QString &name, const QString &passphrase) {
        const QString key = makeKey(name, passphrase);
        authorize(key);
        if (!start())
            return {};
        trustHost();
        return key;
    }

    // Writes the user's known_hosts with this server's key, or with another key of the same kind.
    void trustHost(bool withItsOwnKey = true) {
        const QString key = withItsOwnKey ? m_hostKey : makeKey(QStringLiteral("impostor_ed25519"), QString());
        const QString sshDir = QDir::homePath() + QStringLiteral("/.ssh");
        QDir().mkpath(sshDir);
        QFile::remove(sshDir + QStringLiteral("/known_hosts"));
        append(sshDir + QStringLiteral("/known_hosts"),
               QStringLiteral("[127.0.0.1]:%1 ").arg(m_port).toUtf8() + publicKey(key));
    }

    static void forgetHosts() { QFile::remove(QDir::homePath() + QStringLiteral("/.ssh/known_hosts")); }

    QString url(const QString &path, bool withUser = true) const {
        return QStringLiteral("ssh://") + (withUser ? userName() + QLatin1Char('@') : QString())
            + QStringLiteral("127.0.0.1:") + QString::number(m_port) + path;
    }

    int port() const { return m_port; }
    // For stopping and continuing the listening server by its id.
    qint64 processId() const { return m_process.processId(); }

private:
    static void run(const QString &program, const QStringList &args) {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    }

    static void append(const QString &path, const QByteArray &line) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(line + "\n");
    }

    QString m_dir;
    QString m_hostKey;
    quint16 m_port = 0;
    QProcess m_process;
};
