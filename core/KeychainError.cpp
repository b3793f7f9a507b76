#include "core/KeychainError.h"

namespace {
std::string textFor(KeychainError::Kind kind, qint32 status) {
    switch (kind) {
    case KeychainError::Kind::noPassword: return "No password found";
    case KeychainError::Kind::unexpectedPasswordData: return "Unexpected password data";
    case KeychainError::Kind::unexpectedItemData: return "Unexpected item data";
    case KeychainError::Kind::unhandledError: return "Unhandled keychain error: " + std::to_string(status);
    }
    return {};
}
}

KeychainError::KeychainError(Kind kind, qint32 status)
    : m_kind(kind), m_status(status), m_text(textFor(kind, status)) {}
