/*
 * Holds the parts of an SSH login given at construction and returns copies of them. Only the
 * private key's URL is required; user name, public key and passphrase may be absent, and nothing
 * here checks that the key files exist.
 */
#pragma once

#include "core/Git/SshKeyData.h"

#include <utility>

class RawSshKeyData : public SshKeyData {
public:
    RawSshKeyData(std::optional<QString> username, QUrl privateKey, std::optional<QUrl> publicKey,
                  std::optional<QString> passphrase)
        : m_username(std::move(username)), m_privateKey(std::move(privateKey)), m_publicKey(std::move(publicKey)),
          m_passphrase(std::move(passphrase)) {}

    std::optional<QString> username() const override { return m_username; }
    QUrl privateKey() const override { return m_privateKey; }
    std::optional<QString> passphrase() const override { return m_passphrase; }
    std::optional<QUrl> publicKey() const override { return m_publicKey; }

private:
    std::optional<QString> m_username;
    QUrl m_privateKey;
    std::optional<QUrl> m_publicKey;
    std::optional<QString> m_passphrase;
};
