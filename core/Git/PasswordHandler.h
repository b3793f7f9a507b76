/*
 * Declares the handler that logs in by user name and password; it shares ownership of the delegate
 * it asks, and credentialTypes() announces the one kind authenticate() creates.
 */
#pragma once

#include "core/Git/AuthenticationHandler.h"

#include <memory>

class PasswordDelegate;

// Offers a user name and password.
class PasswordHandler : public AuthenticationHandler {
public:
    explicit PasswordHandler(std::shared_ptr<PasswordDelegate> passwordDelegate);

    int authenticate(git_credential **out, const char *url, const char *username) override;
    unsigned int credentialTypes() const override { return GIT_CREDENTIAL_USERPASS_PLAINTEXT; }
    QString rejectionText() const override;

private:
    std::shared_ptr<PasswordDelegate> m_passwordDelegate;
};
