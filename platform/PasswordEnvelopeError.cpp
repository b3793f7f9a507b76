/*
 * Maps each kind to a string literal, so the returned pointer stays valid even after the error
 * object is gone.
 */
#include "platform/PasswordEnvelopeError.h"

const char *PasswordEnvelopeError::what() const noexcept {
    switch (m_kind) {
    case Kind::wrongVersion:
        return "Wrong version";
    case Kind::messageTooShort:
        return "Message too short";
    case Kind::invalidCredentialKind:
        return "Invalid credential kind";
    case Kind::authenticationMismatch:
        return "Authentication mismatch";
    }
    return "Unknown envelope error";
}
