/*
 * Looks up a server's host key in a known_hosts file through libssh2 and turns the outcome into a
 * status or a message for the user. check() reads the key's kind from its own bytes, loads the
 * file afresh into a temporary libssh2 session and asks for a match, so edits to the file count
 * from the next call and nothing is shared between calls. refusal() lets a connection through on a
 * match alone; every other status yields a text.
 */
#include "platform/KnownHosts.h"

#include "platform/StandardFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <libssh2.h>

#include <memory>

namespace {

struct SessionDeleter {
    void operator()(LIBSSH2_SESSION *session) const { libssh2_session_free(session); }
};
struct KnownHostsDeleter {
    void operator()(LIBSSH2_KNOWNHOSTS *hosts) const { libssh2_knownhost_free(hosts); }
};

// The kind is the first string of the key blob.
int keyKind(const QByteArray &key) {
    if (key.size() < 4)
        return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    const quint32 length = qFromBigEndian<quint32>(key.constData());
    // The 4 is taken from the size rather than added to the length, where a huge value would wrap
    // round. For "ssh-ed25519" the length is 11, so the key needs at least 15 bytes.
    if (length > static_cast<quint32>(key.size() - 4))
        return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    const QByteArray name = key.mid(4, static_cast<qsizetype>(length));
    if (name == "ssh-ed25519")
        return LIBSSH2_KNOWNHOST_KEY_ED25519;
    if (name == "ecdsa-sha2-nistp256")
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    if (name == "ecdsa-sha2-nistp384")
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    if (name == "ecdsa-sha2-nistp521")
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    if (name == "ssh-rsa")
        return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    if (name == "ssh-dss")
        return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
}

}

QString KnownHosts::userFile() {
    return StandardFolders::home() + QStringLiteral("/.ssh/known_hosts");
}

KnownHostStatus KnownHosts::check(const QString &file, const QString &host, int port, const QByteArray &key) {
    const int kind = keyKind(key);
    if (kind == LIBSSH2_KNOWNHOST_KEY_UNKNOWN)
        return KnownHostStatus::failure;
    // Reported as an unknown host, not a failure, so that refusal() suggests connecting once with
    // ssh.
    if (!QFileInfo::exists(file))
        return KnownHostStatus::notFound;
    const std::unique_ptr<LIBSSH2_SESSION, SessionDeleter> session(libssh2_session_init());
    if (!session)
        return KnownHostStatus::failure;
    // Declared after the session and so freed before it, as the list was made from that session.
    const std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsDeleter> hosts(libssh2_knownhost_init(session.get()));
    if (!hosts)
        return KnownHostStatus::failure;
    // A negative result is an error; otherwise it is the number of entries read, and 0 simply
    // leads to notFound.
    if (libssh2_knownhost_readfile(hosts.get(), QFile::encodeName(file).constData(),
                                   LIBSSH2_KNOWNHOST_FILE_OPENSSH)
        < 0)
        return KnownHostStatus::failure;
    const QByteArray name = host.toUtf8();
    // Passing the kind limits mismatches to keys of that kind: a host listed only with an RSA key
    // that now offers an Ed25519 one is notFound.
    switch (libssh2_knownhost_checkp(hosts.get(), name.constData(), port, key.constData(),
                                     static_cast<size_t>(key.size()),
                                     LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | kind, nullptr)) {
    case LIBSSH2_KNOWNHOST_CHECK_MATCH:
        return KnownHostStatus::match;
    case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
        return KnownHostStatus::mismatch;
    case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
        return KnownHostStatus::notFound;
    default:
        return KnownHostStatus::failure;
    }
}

std::optional<QString> KnownHosts::refusal(const QString &host, int port, const QByteArray &key) {
    // Port 22 is left out: "host" for 22, "host:2222" for 2222.
    const QString where = port == 22 ? host : host + QLatin1Char(':') + QString::number(port);
    switch (check(userFile(), host, port, key)) {
    case KnownHostStatus::match:
        return std::nullopt;
    case KnownHostStatus::mismatch:
        return QStringLiteral("The SSH host key of ") + where
             + QStringLiteral(" has changed: it does not match the key in ~/.ssh/known_hosts");
    case KnownHostStatus::notFound:
        return QStringLiteral("Unknown SSH host ") + where
             + QStringLiteral(": its key is not in ~/.ssh/known_hosts; connect once with ssh to check and add it");
    // Leaves the switch for the general message below, so an undecided check still refuses.
    case KnownHostStatus::failure:
        break;
    }
    return QStringLiteral("Unable to check the SSH host key of ") + where + QStringLiteral(" against ~/.ssh/known_hosts");
}
