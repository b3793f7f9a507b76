/*
 * Answers what libgit2 asks during a transfer: which credentials to use, whether an SSH host key
 * is acceptable, and what became of a pushed reference. install() registers static functions with
 * this object as their payload, and they cast it back to reach the object's state. The count of
 * offered credentials and the list of refused references are never reset, so one object serves one
 * transfer. Refusals set their text through fail() and return a negative code, which ends the
 * transfer.
 */
#include "core/Git/RemoteCallbacks.h"

#include "core/Git/AuthenticationHandler.h"
#include "core/Git/ProgressDelegate.h"
#include "platform/KnownHosts.h"

#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// "ssh://host:port/path" names its port; "user@host:path" and a bare host use 22.
int portOf(const QString &remoteUrl) {
    if (!remoteUrl.contains(QStringLiteral("://")))
        return 22;
    return QUrl(remoteUrl).port(22);
}

// Like OpenSSH, an address without a user name logs in as the local user.
QString localUserName() {
    // The strings of `entry` lie in this buffer, so the name is copied into a QString before the
    // buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // A user id without an entry returns 0 but leaves `found` null, hence both tests.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

int fail(int errorClass, const QString &message, int code) {
    git_error_set_str(errorClass, message.toUtf8().constData());
    return code;
}

}

RemoteCallbacks::RemoteCallbacks(AuthenticationHandler *authentication, const QString &remoteUrl)
    : m_authentication(authentication), m_port(portOf(remoteUrl)) {}

void RemoteCallbacks::install(git_remote_callbacks &callbacks) {
    // The struct has one payload for all its callbacks, so progress callbacks set beforehand
    // receive this object too.
    callbacks.payload = this;
    callbacks.certificate_check = certificateCheckCallback;
    callbacks.push_update_reference = pushUpdateReferenceCallback;
    // credential() uses m_authentication without a null test and relies on this condition.
    if (m_authentication)
        setAuthenticationCallback(callbacks);
}

void RemoteCallbacks::setAuthenticationCallback(git_remote_callbacks &callbacks) {
    callbacks.credentials = credentialCallback;
}

int RemoteCallbacks::credentialCallback(git_credential **out, const char *url, const char *usernameFromUrl,
                                        unsigned int allowedTypes, void *payload) {
    if (ProgressDelegate::isAbandoned())
        return GIT_EUSER;
    return static_cast<RemoteCallbacks *>(payload)->credential(out, url, usernameFromUrl, allowedTypes);
}

int RemoteCallbacks::certificateCheckCallback(git_cert *cert, int, const char *host, void *payload) {
    if (ProgressDelegate::isAbandoned())
        return GIT_EUSER;
    return static_cast<RemoteCallbacks *>(payload)->checkCertificate(cert, host);
}

int RemoteCallbacks::pushUpdateReferenceCallback(const char *refname, const char *status, void *payload) {
    // A reference without a status was taken; any status is the server's reason for refusing it.
    if (status)
        static_cast<RemoteCallbacks *>(payload)->m_rejected.append(QString::fromUtf8(refname) + QStringLiteral(": ")
                                                                   + QString::fromUtf8(status));
    // Zero lets the remaining references report as well; the caller reads the collected list after
    // the push.
    return 0;
}

int RemoteCallbacks::credential(git_credential **out, const char *url, const char *usernameFromUrl,
                                unsigned int allowedTypes) {
    if (allowedTypes & m_authentication->credentialTypes()) {
        // libgit2 asks again after each refusal; offering the same key again only ends when the
        // server disconnects, with a less helpful message.
        if (m_offered > 0)
            return fail(GIT_ERROR_SSH, m_authentication->rejectionText(), GIT_EAUTH);
        ++m_offered;
        return m_authentication->authenticate(out, url, usernameFromUrl);
    }
    // SSH asks for the user name first when the address holds none. This answer leaves m_offered
    // alone, so the handler's credential can still be offered in the next round.
    if (allowedTypes & GIT_CREDENTIAL_USERNAME) {
        const QByteArray name = (usernameFromUrl ? QString::fromUtf8(usernameFromUrl) : localUserName()).toUtf8();
        return git_credential_username_new(out, name.constData());
    }
    return fail(GIT_ERROR_SSH, QStringLiteral("The server accepts none of the credential kinds offered"), GIT_EAUTH);
}

int RemoteCallbacks::checkCertificate(git_cert *cert, const char *host) {
    // TLS certificates keep libgit2's own verification.
    if (cert->cert_type != GIT_CERT_HOSTKEY_LIBSSH2)
        return GIT_PASSTHROUGH;
    const QString name = QString::fromUtf8(host);
    // Messages show the port only when it is not 22: "host", but "host:2222".
    const QString where = m_port == 22 ? name : name + QLatin1Char(':') + QString::number(m_port);
    const auto *hostkey = reinterpret_cast<const git_cert_hostkey *>(cert);
    if (!(hostkey->type & GIT_CERT_SSH_RAW))
        return fail(GIT_ERROR_SSH, QStringLiteral("The SSH host key of ") + where + QStringLiteral(" cannot be checked"),
                    GIT_ECERTIFICATE);
    // Built with an explicit length, because raw key bytes may contain zeros.
    const QByteArray key(hostkey->hostkey, static_cast<qsizetype>(hostkey->hostkey_len));
    if (const std::optional<QString> refusal = KnownHosts::refusal(name, m_port, key))
        return fail(GIT_ERROR_SSH, *refusal, GIT_ECERTIFICATE);
    return 0;
}
