#pragma once

#include <git2.h>

#include <QString>
#include <QStringList>

class AuthenticationHandler;

// The libgit2 callbacks of one clone, fetch or push and what they keep while it runs: the
// credential provider, the host-key check and the server's answer per pushed reference. Make one
// per call and keep it until the call returns.
class RemoteCallbacks {
public:
    // The address is the remote's, as configured: its port decides which known_hosts entry counts.
    RemoteCallbacks(AuthenticationHandler *authentication, const QString &remoteUrl);
    RemoteCallbacks(const RemoteCallbacks &) = delete;
    RemoteCallbacks &operator=(const RemoteCallbacks &) = delete;

    // Fills the callbacks: host-key check and reference answers always, credentials with a handler.
    void install(git_remote_callbacks &callbacks);
    // "refs/heads/main: reason" for each reference the server refused.
    const QStringList &rejectedReferences() const { return m_rejected; }

    static int credentialCallback(git_credential **out, const char *url, const char *usernameFromUrl,
                                  unsigned int allowedTypes, void *payload);
    static int certificateCheckCallback(git_cert *cert, int valid, const char *host, void *payload);
    static int pushUpdateReferenceCallback(const char *refname, const char *status, void *payload);

private:
    void setAuthenticationCallback(git_remote_callbacks &callbacks);
    int credential(git_credential **out, const char *url, const char *usernameFromUrl, unsigned int allowedTypes);
    int checkCertificate(git_cert *cert, const char *host);

    AuthenticationHandler *m_authentication;
    int m_port = 22;
    int m_offered = 0;
    QStringList m_rejected;
};
