#pragma once

#include "core/Git/AuthenticationHandler.h"

#include <QString>

#include <memory>
#include <optional>

class SshKeyDelegate;

// Offers the delegate's SSH key file and passphrase.
class SshKeyHandler : public AuthenticationHandler {
public:
    explicit SshKeyHandler(std::shared_ptr<SshKeyDelegate> sshKeyDelegate);

    // 2 (no credential) when the private key file is missing.
    int authenticate(git_credential **out, const char *url, const char *username) override;
    unsigned int credentialTypes() const override { return GIT_CREDENTIAL_SSH_KEY; }
    // Says so when the key is RSA: libssh2 signs those with SHA-1, which servers refuse.
    QString rejectionText() const override;
    // The text for a refused RSA key file; nothing for other kinds.
    static std::optional<QString> rsaRejectionText(const QString &privateKeyPath);

    const std::shared_ptr<SshKeyDelegate> &sshKeyDelegate() const { return m_sshKeyDelegate; }

private:
    std::shared_ptr<SshKeyDelegate> m_sshKeyDelegate;
};
