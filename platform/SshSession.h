#pragma once

#include <QString>

#include <chrono>
#include <memory>

struct _LIBSSH2_SESSION;
struct _LIBSSH2_SFTP;

// One blocking SSH connection for one command: host-key check against the user's known_hosts,
// login, remote commands and whole-file SFTP uploads. Every failure throws SshError.
class SshSession {
public:
    static constexpr std::chrono::seconds defaultTimeout{20};

    explicit SshSession(std::chrono::milliseconds timeout = defaultTimeout);
    ~SshSession();
    SshSession(const SshSession &) = delete;
    SshSession &operator=(const SshSession &) = delete;

    // Connects, shakes hands and refuses a server whose host key is unknown or has changed.
    void connect(const QString &host, int port);
    void authenticate(const QString &user, const QString &password);
    void authenticate(const QString &user, const QString &privateKey, const QString &publicKey, const QString &passphrase);
    // Runs the command and waits for its end; its exit status is not examined.
    void run(const QString &command);
    void openSftp();
    // Creates or truncates the remote file and writes the local file whole, with the given mode.
    void upload(const QString &local, const QString &remote, int mode);

private:
    struct SessionDeleter {
        void operator()(_LIBSSH2_SESSION *session) const;
    };
    struct SftpDeleter {
        void operator()(_LIBSSH2_SFTP *sftp) const;
    };

    [[noreturn]] void fail(const QString &what) const;

    struct Socket {
        int fd = -1;
        ~Socket();
    };

    std::chrono::milliseconds m_timeout;
    // Declared before the session: the session says goodbye over it before it is closed.
    Socket m_socket;
    std::unique_ptr<_LIBSSH2_SESSION, SessionDeleter> m_session;
    std::unique_ptr<_LIBSSH2_SFTP, SftpDeleter> m_sftp;
    bool m_connected = false;
};
