#pragma once

#include <QString>

#include <memory>

class SshSession;

// The own server's login as the settings hold it at the moment of use.
struct SshLogin {
    QString host;
    qint32 port = 22;
    QString username;
    QString password;
    QString passphrase;
    QString privateKey;
    QString publicKey;

    static SshLogin fromSettings();
    // The key files of "sftpKeysAccessData": a path ending in ".pub" is the public key, any other
    // the private key; the last of a kind wins. Unreadable data means no key files.
    void readKeyFiles(const QByteArray &data);

    // Key files are only needed without a password.
    bool lacksKeys() const { return password.isEmpty() && (privateKey.isEmpty() || publicKey.isEmpty()); }
    void authenticate(SshSession &session) const;
    // A connected and authenticated session; throws SshError, "Please set private and public
    // keys" before any connection when the key files are missing.
    std::unique_ptr<SshSession> open() const;
};
