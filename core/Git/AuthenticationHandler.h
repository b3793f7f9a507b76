#pragma once

#include <git2.h>

// A provider of credentials for libgit2's transports; answers like libgit2's credential callback.
class AuthenticationHandler {
public:
    virtual ~AuthenticationHandler() = default;
    virtual int authenticate(git_credential **out, const char *url, const char *username) = 0;
};
