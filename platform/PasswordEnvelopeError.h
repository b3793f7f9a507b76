#pragma once

#include <exception>

// Why an envelope did not open. A wrong password and damaged data both show as
// authenticationMismatch: the two cannot be told apart, and no garbage plaintext escapes.
class PasswordEnvelopeError : public std::exception {
public:
    enum class Kind {
        wrongVersion,
        messageTooShort,
        invalidCredentialKind,
        authenticationMismatch,
    };

    explicit PasswordEnvelopeError(Kind kind) noexcept : m_kind(kind) {}

    Kind kind() const noexcept { return m_kind; }
    const char *what() const noexcept override;

private:
    Kind m_kind;
};
