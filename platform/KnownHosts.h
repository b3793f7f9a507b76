#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What an OpenSSH known_hosts file says of a server's host key.
enum class KnownHostStatus {
    match,
    // The host is listed with another key of the same kind: it has changed.
    mismatch,
    notFound,
    // The file or the key could not be read.
    failure,
};

// Host-key checks against an OpenSSH known_hosts file (plain and hashed entries, "[host]:port"
// entries for other ports than 22).
class KnownHosts {
public:
    // "~/.ssh/known_hosts" of the current user.
    static QString userFile();
    // The key is the server's host key in SSH wire form, its kind named inside it.
    static KnownHostStatus check(const QString &file, const QString &host, int port, const QByteArray &key);
    // Why a connection to the server must be refused, checked against the user's file; nothing
    // when the key is the one listed. One wording for every SSH connection the program makes.
    static std::optional<QString> refusal(const QString &host, int port, const QByteArray &key);
};
