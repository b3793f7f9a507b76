#pragma once

#include <QString>

#include <optional>

// Where the master password is kept in the secret store: this service, the account
// "Master Password", and no access group.
struct KeychainConfiguration {
    static QString serviceName() { return QStringLiteral("QuirnelApp"); }
    static std::optional<QString> accessGroup() { return std::nullopt; }
    static QString masterPasswordAccount() { return QStringLiteral("Master Password"); }
};
