/*
 * Composes the message of a KeychainError from its kind and, for an unhandled error, the store's
 * status code with a hint for some known codes.
 */
#include "core/KeychainError.h"

#include "platform/SecretStore.h"

namespace {
// What the user can do something about.
std::string reasonFor(qint32 status) {
    switch (status) {
    case SecretStore::interactionNotAllowed: return " (the secret store is locked)";
    case SecretStore::notAvailable: return " (no secret service is running)";
    case SecretStore::authFailed: return " (the secret store refused access)";
    case SecretStore::userCanceled: return " (cancelled)";
    // Other codes get no hint; the message then ends with the number.
    default: return {};
    }
}

std::string textFor(KeychainError::Kind kind, qint32 status) {
    switch (kind) {
    case KeychainError::Kind::noPassword: return "No password found";
    case KeychainError::Kind::unexpectedPasswordData: return "Unexpected password data";
    case KeychainError::Kind::unexpectedItemData: return "Unexpected item data";
    case KeychainError::Kind::unhandledError: return "Unhandled keychain error: " + std::to_string(status) + reasonFor(status);
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return {};
}
}

// The text is built here and stored, so what() can return a pointer to it without allocating; that
// pointer is valid as long as the exception lives.
KeychainError::KeychainError(Kind kind, qint32 status)
    : m_kind(kind), m_status(status), m_text(textFor(kind, status)) {}
