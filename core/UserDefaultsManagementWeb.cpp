/*
 * Holds the settings for web publishing and for the SFTP server. The upload key has the most
 * logic: uploadKey() reads it from the secret store and, if there is none, moves over an old key
 * or makes a new one, so a read can also write. The SFTP password and passphrase use the secret
 * helpers, while host, port, user name and folders are ordinary entries. Setters that write a
 * secret return whether it worked; the others return nothing.
 */
#include "core/UserDefaultsManagement.h"

#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

#include <QRandomGenerator>

// Web publishing and SFTP.

#define QUIRNEL_FLAG(getter, setter, key, defaultValue)                                                               \
    bool UserDefaultsManagement::getter() { return flag(QStringLiteral(key), defaultValue); }                          \
    void UserDefaultsManagement::setter(bool value) { setFlag(QStringLiteral(key), value); }

namespace {
// Used both for the item in the secret store and for the old entry in the key-value store.
// Changing it would lose track of both.
const QString kUploadKey = QStringLiteral("uploadKey");

// Reading and saving both build the item here, so they address the same one.
KeychainPasswordItem uploadKeyItem() {
    return KeychainPasswordItem(KeychainConfiguration::serviceName(), kUploadKey, KeychainConfiguration::accessGroup());
}

// The key is a credential at the publishing service: drawn from the system's secure source.
QString newUploadKey() {
    // The alphabet has 26 + 26 + 10 = 62 characters, and bounded(62) gives 0 to 61. The two must
    // change together, or at() could run past the end. Twenty draws give 62^20 possible keys,
    // about 119 bits.
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString key;
    key.reserve(20);
    for (int i = 0; i < 20; ++i)
        key.append(alphabet.at(static_cast<qsizetype>(QRandomGenerator::system()->bounded(62))));
    return key;
}
}

// Returns the stored key, an old one just moved over, or a new one, in that order. No value means
// that the secret store could not be read or written, not that no key was set.
std::optional<QString> UserDefaultsManagement::uploadKey() {
    KeychainPasswordItem item = uploadKeyItem();
    try {
        // An empty stored key counts as missing and goes on to the steps below, just like the
        // noPassword error.
        const QString stored = item.readPassword();
        if (!stored.isEmpty())
            return stored;
    } catch (const KeychainError &error) {
        // Without a working secret store no new key is made: it would be lost.
        if (error.kind() != KeychainError::Kind::noPassword) {
            Log::line(QStringLiteral("Upload key: ") + QString::fromUtf8(error.what()));
            return std::nullopt;
        }
    }
    // A key kept in the key-value store by older versions moves once into the secret store.
    const auto old = global().value(kUploadKey);
    // The order of the tests matters: the optional is looked into only once it is known to hold a
    // value. An entry that is empty or not a text is ignored, and a new key is made.
    const bool hasOld = old && old->isString() && !old->toString().isEmpty();
    const QString key = hasOld ? old->toString() : newUploadKey();
    try {
        item.savePassword(key);
    } catch (const KeychainError &error) {
        Log::line(QStringLiteral("Upload key: ") + QString::fromUtf8(error.what()));
        // The key is not handed out unless it was saved; otherwise the next call could make a
        // different one.
        return std::nullopt;
    }
    // The old entry goes only after the save has succeeded. If saving failed, the function has
    // already returned and the old key is still there for the next call.
    if (hasOld)
        global().remove(kUploadKey);
    return key;
}

// Replaces the key and, once it is saved, drops the old entry, so that a superseded key cannot be
// moved over later. On failure the old entry stays. An empty value counts as missing to
// uploadKey(), which then makes a new key.
bool UserDefaultsManagement::setUploadKey(const QString &value) {
    KeychainPasswordItem item = uploadKeyItem();
    try {
        item.savePassword(value);
    } catch (const KeychainError &) {
        return false;
    }
    global().remove(kUploadKey);
    return true;
}

// Looks up the same name as a plain text and neither moves the key nor makes a new one, unlike
// uploadKey().
std::optional<QString> UserDefaultsManagement::deprecatedUploadKey() {
    return optionalNonEmptyText(kUploadKey);
}
void UserDefaultsManagement::setDeprecatedUploadKey(const std::optional<QString> &value) {
    setOptionalText(kUploadKey, value);
}

QUIRNEL_FLAG(customWebServer, setCustomWebServer, "customWebServer", false)

QString UserDefaultsManagement::sftpHost() {
    return text(QStringLiteral("sftpHost"), QString());
}
void UserDefaultsManagement::setSftpHost(const QString &value) {
    setText(QStringLiteral("sftpHost"), value);
}

// SFTP runs over SSH, whose standard port is 22.
qint32 UserDefaultsManagement::sftpPort() {
    return wholeNumber(QStringLiteral("sftpPort"), 22);
}
void UserDefaultsManagement::setSftpPort(qint32 value) {
    setWholeNumber(QStringLiteral("sftpPort"), value);
}

QString UserDefaultsManagement::sftpUsername() {
    return text(QStringLiteral("sftpUsername"), QString());
}
void UserDefaultsManagement::setSftpUsername(const QString &value) {
    setText(QStringLiteral("sftpUsername"), value);
}

QString UserDefaultsManagement::sftpPassword() {
    return secretText(QStringLiteral("sftpPassword"));
}
// Pass the result on to whoever entered the password: the write goes to the secret store and can
// fail, unlike the setters for host and user name, which report nothing.
bool UserDefaultsManagement::setSftpPassword(const QString &value) {
    return setSecretText(QStringLiteral("sftpPassword"), value);
}

// Kept under its own name, so changing the password leaves the passphrase as it was.
QString UserDefaultsManagement::sftpPassphrase() {
    return secretText(QStringLiteral("sftpPassphrase"));
}
bool UserDefaultsManagement::setSftpPassphrase(const QString &value) {
    return setSecretText(QStringLiteral("sftpPassphrase"), value);
}

// Read with folderText() but written as plain text, so any change that helper makes to the folder
// happens on reading and not in the stored entry. sftpWeb() works the same way.
std::optional<QString> UserDefaultsManagement::sftpPath() {
    return folderText(QStringLiteral("sftpPath"));
}
void UserDefaultsManagement::setSftpPath(const std::optional<QString> &value) {
    setOptionalText(QStringLiteral("sftpPath"), value);
}

std::optional<QString> UserDefaultsManagement::sftpWeb() {
    return folderText(QStringLiteral("sftpWeb"));
}
void UserDefaultsManagement::setSftpWeb(const std::optional<QString> &value) {
    setOptionalText(QStringLiteral("sftpWeb"), value);
}

// The bytes are passed through without being interpreted here; their layout is a matter for the
// code that writes and reads them. The two bookmark entries below are handled alike, each under
// its own key.
std::optional<QByteArray> UserDefaultsManagement::sftpAccessData() {
    return bytes(QStringLiteral("sftpKeysAccessData"));
}
void UserDefaultsManagement::setSftpAccessData(const std::optional<QByteArray> &value) {
    setBytes(QStringLiteral("sftpKeysAccessData"), value);
}

std::optional<QByteArray> UserDefaultsManagement::sftpUploadBookmarksData() {
    return bytes(QStringLiteral("sftpUploadBookmarksData"));
}
void UserDefaultsManagement::setSftpUploadBookmarksData(const std::optional<QByteArray> &value) {
    setBytes(QStringLiteral("sftpUploadBookmarksData"), value);
}

std::optional<QByteArray> UserDefaultsManagement::apiBookmarksData() {
    return bytes(QStringLiteral("apiBookmarksData"));
}
void UserDefaultsManagement::setApiBookmarksData(const std::optional<QByteArray> &value) {
    setBytes(QStringLiteral("apiBookmarksData"), value);
}
