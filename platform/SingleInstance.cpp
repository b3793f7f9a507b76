/*
 * Lets one process per user become the primary and has later ones pass it their arguments. A file
 * lock decides who is primary; a local socket in the same folder carries the arguments. On the
 * sending side claim() writes one message and waits for a one-byte answer. On the primary's side
 * listen() leads to accept(), which checks the peer's user, and read(), which gathers the message,
 * answers and emits argumentsReceived.
 */
#include "platform/SingleInstance.h"

#include "platform/Log.h"
#include "platform/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each message is a four-byte big-endian length followed by that many bytes of JSON.
constexpr qint64 headerSize = 4;
const QByteArray accepted = QByteArrayLiteral("1");
// A peer that connects and says nothing is not kept.
constexpr int idleLimitMilliseconds = 10000;

// Asks the kernel for the peer's user ID, so nothing the peer sends can influence it. A failed
// query counts as another user.
bool isSameUser(const QLocalSocket &socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is only checked, never changed; the fallback in the temporary folder is
    // created or tightened by ensure(). Two processes find each other only if both arrive at the
    // same folder here.
    if (!runtime.isEmpty() && PrivateFolder::isPrivate(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/quirnel-instance-") + QString::number(::getuid());
    return PrivateFolder::ensure(own) ? own : QString();
}

QString SingleInstance::socketPath() {
    const QString dir = folder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/quirnel.socket");
}

// The single argument a.txt becomes ["a.txt"], 9 bytes, so the message is 00 00 00 09 plus the
// text, 13 bytes in all.
QByteArray SingleInstance::encode(const QStringList &arguments) {
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray message(headerSize, '\0');
    qToBigEndian(static_cast<quint32>(body.size()), message.data());
    return message + body;
}

// Strict: an object or a list such as ["a", 1] gives nullopt. An empty list is valid and gives an
// empty result, which is not the same as nullopt.
std::optional<QStringList> SingleInstance::decode(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

// Tries the lock first and the socket second, and repeats until one works or the time is up. The
// repetition covers a primary that is still starting as well as one that is just quitting, whose
// lock can then be taken.
SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMilliseconds) {
    const QString dir = folder();
    if (dir.isEmpty()) {
        Log::line(QStringLiteral("Single instance: no private folder for its socket"));
        // Without a folder there is neither lock nor socket: the program runs, but later starts
        // cannot find it.
        return Role::primary;
    }
    const QString lockPath = dir + QStringLiteral("/quirnel.lock");
    const QByteArray message = encode(arguments);
    const QDeadlineTimer deadline(timeoutMilliseconds);
    for (;;) {
        if (takeLock(lockPath)) {
            listen();
            return Role::primary;
        }
        // The lock is held: an instance runs, though it may not listen yet.
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500)) {
            socket.write(message);
            // Both wait loops end when the deadline passes, because the wait then returns false; a
            // missing answer becomes Role::failed.
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            }
            while (socket.bytesAvailable() < accepted.size()
                   && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            }
            return socket.read(accepted.size()) == accepted ? Role::forwarded : Role::failed;
        }
        if (deadline.hasExpired())
            return Role::failed;
        QThread::msleep(50);
    }
}

bool SingleInstance::takeLock(const QString &lockPath) {
    // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
    // after this process has ended.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Does not wait. The kernel drops the lock when the process dies, so a lock file left on disk
    // blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The lock lasts as long as this descriptor is open; release() closes it.
    m_lockFd = fd;
    return true;
}

void SingleInstance::listen() {
    const QString path = socketPath();
    // Left behind by an instance that died; the lock says none runs now.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    // Restricts the socket file to this user; accept() checks the peer's user as well.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    // A failure is only logged: the process stays primary, and isListening() tells the difference.
    if (!m_server->listen(path))
        Log::line(QStringLiteral("Single instance: cannot listen: ") + m_server->errorString());
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

void SingleInstance::release() {
    // The server goes before the lock: closing it removes the socket file, which after an unlock
    // could already belong to the next primary. A second call does nothing.
    m_server.reset();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void SingleInstance::accept() {
    // Several connections may be waiting by the time the signal is handled, so the queue is
    // drained.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(*socket)) {
            Log::line(QStringLiteral("Single instance: refused a connection from another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Counts from acceptance, not from the last byte, so a slow sender is cut off too. With
        // the socket as context, the timer does nothing once the socket is deleted.
        QTimer::singleShot(idleLimitMilliseconds, socket, [socket] { socket->abort(); });
        // Bytes that arrived before readyRead was connected would otherwise go unnoticed.
        read(socket);
    }
}

// Runs again whenever more bytes arrive and consumes nothing until the message is complete. With 9
// of 13 bytes there, it returns and finds the header still in place next time.
void SingleInstance::read(QLocalSocket *socket) {
    if (socket->bytesAvailable() < headerSize)
        return;
    const QByteArray header = socket->peek(headerSize);
    const qint64 length = qFromBigEndian<quint32>(header.constData());
    // Checked before waiting for the body, so an oversized announcement is dropped at once.
    if (length > maximumMessageSize) {
        Log::line(QStringLiteral("Single instance: dropped a message of ") + QString::number(length) + QStringLiteral(" bytes"));
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < headerSize + length)
        return;
    socket->read(headerSize);
    const auto arguments = decode(socket->read(length));
    if (!arguments) {
        Log::line(QStringLiteral("Single instance: dropped a message that is not a list of texts"));
        socket->abort();
        return;
    }
    // The answer goes out before the signal is emitted, so the waiting process is not held up by
    // what the receivers do with the arguments.
    socket->write(accepted);
    socket->flush();
    socket->disconnectFromServer();
    emit argumentsReceived(*arguments);
}
