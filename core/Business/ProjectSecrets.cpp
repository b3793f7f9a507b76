/*
 * Saves, reads and deletes a folder's two secrets as keychain items whose accounts are both built
 * from one settings key. The item is made anew for every call, so the object holds no state
 * besides that key. Errors from the store are caught in each method and logged, except that
 * passphrase() answers a missing item quietly and rethrows the rest.
 */
#include "core/Business/ProjectSecrets.h"

#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "platform/Log.h"

namespace {
// Service name and access group are the same for both secrets, so the account alone keeps them
// apart: the bare settings key for the passphrase, the prefixed one for the private key.
KeychainPasswordItem item(const QString &account) {
    return KeychainPasswordItem(KeychainConfiguration::serviceName(), account, KeychainConfiguration::accessGroup());
}

void logError(const KeychainError &error) {
    Log::line(QStringLiteral("Secret store error: ") + QString::fromUtf8(error.what()));
}
}

ProjectSecrets::ProjectSecrets(QString settingsKey) : m_settingsKey(std::move(settingsKey)) {}

bool ProjectSecrets::savePassphrase(const QString &passphrase) {
    try {
        item(m_settingsKey).savePassword(passphrase);
        return true;
    } catch (const KeychainError &error) {
        logError(error);
        return false;
    }
}

std::optional<QString> ProjectSecrets::passphrase() const {
    try {
        return item(m_settingsKey).readPassword();
    } catch (const KeychainError &error) {
        if (error.kind() == KeychainError::Kind::noPassword)
            return std::nullopt;
        logError(error);
        throw;
    }
}

bool ProjectSecrets::removePassphrase() {
    try {
        item(m_settingsKey).deleteItem();
        return true;
    } catch (const KeychainError &error) {
        logError(error);
        return false;
    }
}

// Key files may hold any bytes; the item keeps text, so the key is kept as base64.
bool ProjectSecrets::savePrivateKey(const QByteArray &key) {
    try {
        item(QStringLiteral("gitPrivateKey.") + m_settingsKey).savePassword(QString::fromLatin1(key.toBase64()));
        return true;
    } catch (const KeychainError &error) {
        logError(error);
        return false;
    }
}

std::optional<QByteArray> ProjectSecrets::privateKey() const {
    try {
        const QString text = item(QStringLiteral("gitPrivateKey.") + m_settingsKey).readPassword();
        // Decoding is strict: text with a character outside base64 gives no key at all instead of
        // a damaged one.
        const auto key = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (key)
            return *key;
    } catch (const KeychainError &error) {
        // Unlike in passphrase(), no kind is singled out here, so a missing item also ends as an
        // absent key.
        logError(error);
    }
    return std::nullopt;
}

bool ProjectSecrets::removePrivateKey() {
    try {
        item(QStringLiteral("gitPrivateKey.") + m_settingsKey).deleteItem();
        return true;
    } catch (const KeychainError &error) {
        logError(error);
        return false;
    }
}
