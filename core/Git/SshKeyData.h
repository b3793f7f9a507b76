#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A key pair to authenticate with; no public key means libssh2 derives it from the private one.
class SshKeyData {
public:
    virtual ~SshKeyData() = default;
    virtual std::optional<QString> username() const = 0;
    virtual QUrl privateKey() const = 0;
    virtual std::optional<QString> passphrase() const = 0;
    virtual std::optional<QUrl> publicKey() const = 0;
};
