#pragma once

#include <git2.h>

#include <QString>

// A provider of credentials for libgit2's transports; answers like libgit2's credential callback.
class AuthenticationHandler {
public:
    virtual ~AuthenticationHandler() = default;
    virtual int authenticate(git_credential **out, const char *url, const char *username) = 0;
    // The libgit2 credential kinds (git_credential_t bits) that authenticate() creates.
    virtual unsigned int credentialTypes() const = 0;
    // What the user is told when the server turned the offered credential down.
    virtual QString rejectionText() const = 0;
};
