/*
 * Runs remote commands and uploads files over one SSH connection, using libssh2 in blocking mode.
 * The order of calls matters: connect() makes the socket and session and checks the host key,
 * authenticate() logs in, and then run() and upload() can be used. upload() opens the SFTP session
 * itself when there is none. Failures are thrown as SshError, and the owning members and local
 * smart pointers release what was opened.
 */
#include "platform/SshSession.h"

#include "platform/KnownHosts.h"
#include "platform/SshError.h"

#include <QFile>

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// libssh2's global set-up is not thread-safe, so sessions created on several threads share one
// guarded call.
void initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

QString systemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A connected TCP socket to the first address of the host that answers within the time-out.
int connectSocket(const QString &host, int port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted; the loop below tries them in the order the resolver
    // gives.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int code = getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found); code != 0)
        throw SshError(QStringLiteral("Cannot find the SSH server ") + host + QStringLiteral(": ")
                       + QString::fromLocal8Bit(gai_strerror(code)));
    // Frees the whole address list on return and on throw alike.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
    // Holds the reason of the latest failed address, which is the one the final error names.
    QString failure;
    for (const addrinfo *address = found; address; address = address->ai_next) {
        // Close-on-exec keeps the connection from leaking into programs this process starts.
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            failure = systemText(errno);
            continue;
        }
        // Non-blocking while connecting, so an unanswered server fails after the time-out.
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int code = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        // A non-blocking connect usually reports EINPROGRESS and finishes later; the socket turns
        // writable once the attempt has ended.
        if (code == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            // The time-out holds for one address, not for the whole call: with 20 seconds and two
            // silent addresses, the error comes after about 40.
            const int ready = poll(&wait, 1, static_cast<int>(timeout.count()));
            if (ready == 0) {
                code = ETIMEDOUT;
            } else if (ready < 0) {
                code = errno;
            } else {
                socklen_t length = sizeof code;
                // Writable does not mean connected, as a refused attempt ends the wait too.
                // SO_ERROR gives the outcome, 0 for success.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length);
            }
        }
        if (code == 0) {
            // Puts the original flags back, so the caller does not receive a socket left in
            // non-blocking mode by the wait.
            fcntl(fd, F_SETFL, flags);
            return fd;
        }
        failure = systemText(code);
        ::close(fd);
    }
    throw SshError(QStringLiteral("Cannot connect to the SSH server ") + host + QLatin1Char(':') + QString::number(port)
                   + QStringLiteral(": ") + failure);
}

}

SshSession::Socket::~Socket() {
    // -1 means that no connection was made, so there is nothing to close.
    if (fd >= 0)
        ::close(fd);
}

void SshSession::SessionDeleter::operator()(LIBSSH2_SESSION *session) const {
    libssh2_session_free(session);
}

void SshSession::SftpDeleter::operator()(LIBSSH2_SFTP *sftp) const {
    libssh2_sftp_shutdown(sftp);
}

SshSession::SshSession(std::chrono::milliseconds timeout) : m_timeout(timeout) {
    initialiseLibrary();
}

SshSession::~SshSession() {
    // The SFTP session runs inside the SSH session, so it has to be shut down while that one is
    // still connected. Afterwards the members go in reverse order: the session is freed first and
    // the socket closed last.
    m_sftp.reset();
    // Set once the handshake has succeeded; before that there is no peer to say goodbye to.
    if (m_connected)
        libssh2_session_disconnect(m_session.get(), "Done");
}

// Adds libssh2's latest error to the text, so it must be called before another libssh2 call
// replaces that error. The text is copied into the exception before unwinding closes any handles.
void SshSession::fail(const QString &what) const {
    char *message = nullptr;
    int length = 0;
    // The last argument, 0, leaves the message buffer with the session, so it must not be freed
    // here.
    if (m_session)
        libssh2_session_last_error(m_session.get(), &message, &length, 0);
    const QString detail = message && length > 0 ? QString::fromUtf8(message, length) : QString();
    throw SshError(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

void SshSession::connect(const QString &host, int port) {
    m_socket.fd = connectSocket(host, port, m_timeout);
    m_session.reset(libssh2_session_init());
    if (!m_session)
        throw SshError(QStringLiteral("Cannot start an SSH session"));
    // Blocking mode and time-out are set before the handshake so that they hold for it too.
    // libssh2 counts in milliseconds: the default 20 seconds become 20000.
    libssh2_session_set_blocking(m_session.get(), 1);
    libssh2_session_set_timeout(m_session.get(), static_cast<long>(m_timeout.count()));
    if (libssh2_session_handshake(m_session.get(), m_socket.fd) != 0)
        fail(QStringLiteral("The SSH handshake with ") + host + QStringLiteral(" failed"));
    // From here on the destructor sends a disconnect, also when the host key is refused below.
    m_connected = true;
    size_t length = 0;
    int type = 0;
    const char *key = libssh2_session_hostkey(m_session.get(), &length, &type);
    if (!key)
        fail(QStringLiteral("The SSH server sent no host key"));
    // Checked before connect() returns, so a password never goes to a server whose key was
    // refused. An absent value means the key is accepted.
    if (const std::optional<QString> refusal =
            KnownHosts::refusal(host, port, QByteArray(key, static_cast<qsizetype>(length))))
        throw SshError(*refusal);
}

void SshSession::authenticate(const QString &user, const QString &password) {
    const QByteArray name = user.toUtf8();
    const QByteArray secret = password.toUtf8();
    // The lengths are passed along, so the password is not cut at a zero byte.
    if (libssh2_userauth_password_ex(m_session.get(), name.constData(), static_cast<unsigned>(name.size()),
                                     secret.constData(), static_cast<unsigned>(secret.size()), nullptr)
        != 0)
        fail(QStringLiteral("The server refused the password login"));
}

void SshSession::authenticate(const QString &user, const QString &privateKey, const QString &publicKey,
                              const QString &passphrase) {
    const QByteArray name = user.toUtf8();
    const QByteArray secret = passphrase.toUtf8();
    // The key files are read by libssh2 itself, hence paths in the file system's encoding. The
    // passphrase goes as a zero-terminated string, without a length.
    if (libssh2_userauth_publickey_fromfile_ex(m_session.get(), name.constData(), static_cast<unsigned>(name.size()),
                                               QFile::encodeName(publicKey).constData(),
                                               QFile::encodeName(privateKey).constData(), secret.constData())
        != 0)
        fail(QStringLiteral("The server refused the SSH key"));
}

void SshSession::run(const QString &command) {
    LIBSSH2_CHANNEL *opened = libssh2_channel_open_session(m_session.get());
    if (!opened)
        fail(QStringLiteral("Cannot open an SSH channel"));
    // Frees the channel on each way out, including the throws of fail() below.
    const std::unique_ptr<LIBSSH2_CHANNEL, decltype(&libssh2_channel_free)> channel(opened, &libssh2_channel_free);
    const QByteArray text = command.toUtf8();
    // The 4 is the length of "exec", the SSH request that runs a single command.
    if (libssh2_channel_process_startup(channel.get(), "exec", 4, text.constData(), static_cast<unsigned>(text.size())) != 0)
        fail(QStringLiteral("Cannot run the remote command"));
    // Drain both streams so the command never blocks on a full pipe.
    char buffer[4096];
    // The loop ends at the remote end-of-file and not at a read of 0 bytes, which may just mean
    // that one stream is quiet. Both streams share the buffer because the output is thrown away.
    while (!libssh2_channel_eof(channel.get())) {
        const ssize_t out = libssh2_channel_read(channel.get(), buffer, sizeof buffer);
        const ssize_t err = libssh2_channel_read_stderr(channel.get(), buffer, sizeof buffer);
        if (out < 0 || err < 0)
            fail(QStringLiteral("The remote command was cut off"));
    }
    // Closes our side first, then waits for the server to close its own, which marks the end of
    // the command.
    libssh2_channel_close(channel.get());
    libssh2_channel_wait_closed(channel.get());
}

void SshSession::openSftp() {
    m_sftp.reset(libssh2_sftp_init(m_session.get()));
    if (!m_sftp)
        fail(QStringLiteral("Cannot open an SFTP session"));
}

void SshSession::upload(const QString &local, const QString &remote, int mode) {
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        throw SshError(QStringLiteral("Cannot read ") + local + QStringLiteral(": ") + file.errorString());
    // The local file is opened and read before the remote one is touched, since opening that one
    // truncates it.
    const QByteArray bytes = file.readAll();
    // Opened at the first upload and reused by later ones.
    if (!m_sftp)
        openSftp();
    const QByteArray path = remote.toUtf8();
    LIBSSH2_SFTP_HANDLE *opened = libssh2_sftp_open_ex(m_sftp.get(), path.constData(), static_cast<unsigned>(path.size()),
                                                       LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC, mode,
                                                       LIBSSH2_SFTP_OPENFILE);
    if (!opened)
        fail(QStringLiteral("Cannot write ") + remote);
    const std::unique_ptr<LIBSSH2_SFTP_HANDLE, decltype(&libssh2_sftp_close_handle)> handle(opened, &libssh2_sftp_close_handle);
    // The mode of a file that already existed is set too, and no umask narrows it.
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    // The flag tells the server that the permissions alone are to change; size, owner and times
    // stay as they are.
    attributes.flags = LIBSSH2_SFTP_ATTR_PERMISSIONS;
    attributes.permissions = static_cast<unsigned long>(mode);
    if (libssh2_sftp_fsetstat(handle.get(), &attributes) != 0)
        fail(QStringLiteral("Cannot set the mode of ") + remote);
    qsizetype written = 0;
    // One write may take fewer bytes than offered. If 30000 of 100000 are taken, the next call
    // starts at offset 30000 with 70000 left. An empty file skips the loop and leaves an empty
    // remote file.
    while (written < bytes.size()) {
        const ssize_t sent = libssh2_sftp_write(handle.get(), bytes.constData() + written,
                                                static_cast<size_t>(bytes.size() - written));
        if (sent < 0)
            fail(QStringLiteral("Cannot write ") + remote);
        written += sent;
    }
}
