/*
 * Turns the untyped JSON values of a key-value store into typed settings and back. A reader
 * fetches the value by key and checks its kind, and a missing or mismatched value becomes the
 * caller's default or nullopt. Writers of optional numbers, texts and bytes remove the key for
 * nullopt, so that none and absent read alike, while shortcuts store zeros instead. Secrets go to
 * the keychain item first, and the settings file serves only as the source of an old copy to be
 * moved there. The process-wide state held here is an atomic flag and two paths behind a mutex.
 */
#include "core/UserDefaultsManagement.h"

#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "platform/KeyValueStore.h"

#include <QJsonArray>
#include <QMutex>

#include <atomic>
#include <cmath>
#include <limits>

// The stores, the fixed values and the readers and writers of each value kind.

namespace {
std::atomic<bool> g_skipNoteCacheOnce{false};
// Guards both path strings below. A QString may not be read in one thread while another assigns
// it, so every access goes through the four accessors that take this lock.
QMutex g_pathsMutex;
// As the build was configured; tests point them elsewhere.
QString g_apiPath = QStringLiteral(QUIRNEL_PUBLISHING_API_PATH);
QString g_webPath = QStringLiteral(QUIRNEL_PUBLISHING_WEB_PATH);

// Whole numbers are kept as int; a stored number outside that range is another kind.
std::optional<int> asInt(std::optional<qint64> value) {
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

// Fraction dropped toward zero; beyond the range of int the nearest bound. Not a number: nullopt.
std::optional<qint64> truncated(double value) {
    if (std::isnan(value))
        return std::nullopt;
    // The bounds are compared as doubles before the cast, because converting a double that the
    // integer type cannot hold is undefined. So -3.7 gives -3, while 1e12 and positive infinity
    // both give 2147483647.
    const double cut = std::trunc(value);
    if (cut <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (cut >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<qint64>(cut);
}
}

KeyValueStore &UserDefaultsManagement::shared() {
    return KeyValueStore::userDefaults();
}

KeyValueStore &UserDefaultsManagement::global() {
    return KeyValueStore::global();
}

QString UserDefaultsManagement::apiPath() {
    // The returned copy is made before the lock is released, so the caller holds its own string
    // and a later setApiPath cannot change it.
    QMutexLocker lock(&g_pathsMutex);
    return g_apiPath;
}

void UserDefaultsManagement::setApiPath(const QString &value) {
    QMutexLocker lock(&g_pathsMutex);
    g_apiPath = value;
}

QString UserDefaultsManagement::webPath() {
    QMutexLocker lock(&g_pathsMutex);
    return g_webPath;
}

void UserDefaultsManagement::setWebPath(const QString &value) {
    QMutexLocker lock(&g_pathsMutex);
    g_webPath = value;
}

// Reading does not clear the flag: it stays set until setSkipNoteCacheOnce(false) is called.
bool UserDefaultsManagement::skipNoteCacheOnce() {
    return g_skipNoteCacheOnce.load();
}

void UserDefaultsManagement::setSkipNoteCacheOnce(bool value) {
    g_skipNoteCacheOnce.store(value);
}

void UserDefaultsManagement::migrateTitleDefault() {
    const QString marker = QStringLiteral("qelmFileNameTitleDefault");
    const auto done = shared().value(marker);
    // A marker of another kind, or one stored as false, counts as not done, and the migration then
    // runs.
    if (done && done->isBool() && done->toBool())
        return;
    shared().setValue(marker, true);
    const auto current = shared().value(QStringLiteral("firstLineAsTitle"));
    // A title setting that is already off needs no change, so the note caches stay in use. An
    // absent setting does not stop here: it goes on and is written as false.
    if (current && current->isBool() && !current->toBool())
        return;
    shared().setValue(QStringLiteral("firstLineAsTitle"), false);
    setSkipNoteCacheOnce(true);
}

// --- Value kinds ---

bool UserDefaultsManagement::flag(const QString &key, bool defaultValue) {
    const auto value = shared().value(key);
    // Kinds are not converted: a stored number 1 or text "true" is not a boolean and gives the
    // default.
    return value && value->isBool() ? value->toBool() : defaultValue;
}

void UserDefaultsManagement::setFlag(const QString &key, bool value) {
    shared().setValue(key, value);
}

std::optional<qint64> UserDefaultsManagement::wholeNumber(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes and 3.5 does not. The limit lies just under 2^63, about 9.223e18, so the cast
    // below cannot overflow. The finite test comes first because an infinity equals its own
    // truncation.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    // An integer held as such comes back exactly, where the double would round it:
    // 9007199254740993 would become 9007199254740992. The converted double is only the fallback
    // argument.
    return value.toInteger(static_cast<qint64>(number));
}

// A number that is fractional or outside int gives the default instead of being rounded or
// clamped: a stored 3000000000 reads as defaultValue.
int UserDefaultsManagement::wholeNumber(const QString &key, int defaultValue) {
    const auto value = shared().value(key);
    if (!value)
        return defaultValue;
    return asInt(wholeNumber(*value)).value_or(defaultValue);
}

std::optional<int> UserDefaultsManagement::optionalWholeNumber(const QString &key) {
    const auto value = shared().value(key);
    return value ? asInt(wholeNumber(*value)) : std::nullopt;
}

void UserDefaultsManagement::setWholeNumber(const QString &key, qint64 value) {
    shared().setValue(key, value);
}

// None is stored by removing the key, since optionalWholeNumber reads an absent key as nullopt.
void UserDefaultsManagement::setOptionalWholeNumber(const QString &key, const std::optional<int> &value) {
    if (value)
        shared().setValue(key, *value);
    else
        shared().remove(key);
}

double UserDefaultsManagement::realNumber(const QString &key, double defaultValue) {
    const auto value = shared().value(key);
    // Whole numbers are of the double kind in JSON too, so a stored 14 reads as 14.0.
    return value && value->isDouble() ? value->toDouble() : defaultValue;
}

void UserDefaultsManagement::setRealNumber(const QString &key, double value) {
    // Kept in single precision, as the stored kind is.
    shared().setValue(key, static_cast<double>(static_cast<float>(value)));
}

// Widths are kept whole. The default loses its fraction as well, and a stored 250.5 is no whole
// number, so it reads as the default and not as 250.
double UserDefaultsManagement::paneWidth(const QString &key, double defaultValue) {
    return static_cast<double>(wholeNumber(key, static_cast<int>(defaultValue)));
}

// Writes 250.7 as 250, a form that paneWidth accepts. A value that is not a number writes nothing,
// and the earlier setting stays.
void UserDefaultsManagement::setTruncated(const QString &key, double value) {
    if (const auto whole = truncated(value))
        shared().setValue(key, *whole);
}

QString UserDefaultsManagement::text(const QString &key, const QString &defaultValue) {
    const auto value = shared().value(key);
    return value && value->isString() ? value->toString() : defaultValue;
}

std::optional<QString> UserDefaultsManagement::optionalText(const QString &key) {
    const auto value = shared().value(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

// For settings where an empty text means the same as no text.
std::optional<QString> UserDefaultsManagement::optionalNonEmptyText(const QString &key) {
    const auto value = optionalText(key);
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

void UserDefaultsManagement::setText(const QString &key, const QString &value) {
    shared().setValue(key, value);
}

void UserDefaultsManagement::setOptionalText(const QString &key, const std::optional<QString> &value) {
    if (value)
        shared().setValue(key, *value);
    else
        shared().remove(key);
}

// The slash is added to the returned copy only; the stored text stays as it was written. "notes"
// reads as "notes/", and "notes/" is unchanged.
std::optional<QString> UserDefaultsManagement::folderText(const QString &key) {
    auto value = optionalNonEmptyText(key);
    if (value && !value->endsWith(QLatin1Char('/')))
        value->append(QLatin1Char('/'));
    return value;
}

std::optional<QUrl> UserDefaultsManagement::location(const QString &key) {
    return shared().url(key);
}

void UserDefaultsManagement::setLocation(const QString &key, const std::optional<QUrl> &value) {
    shared().setValue(key, locationValue(value));
}

QJsonValue UserDefaultsManagement::locationValue(const std::optional<QUrl> &value) {
    return value ? KeyValueStore::urlValue(*value) : QJsonValue(QJsonValue::Undefined);
}

std::optional<QByteArray> UserDefaultsManagement::bytes(const QString &key) {
    return shared().data(key);
}

void UserDefaultsManagement::setBytes(const QString &key, const std::optional<QByteArray> &value) {
    if (value)
        shared().setData(key, *value);
    else
        shared().remove(key);
}

// Three outcomes: the default shortcut when either key is missing or unusable, nullopt when both
// hold 0, and otherwise the stored pair.
std::optional<GlobalShortcut> UserDefaultsManagement::shortcut(const QString &codeKey, const QString &modifierKey,
                                                               quint64 defaultKeyCode) {
    const GlobalShortcut fallback(defaultKeyCode, 0xe0000);
    const auto code = shared().value(codeKey);
    const auto modifiers = shared().value(modifierKey);
    if (!code || !modifiers)
        return fallback;
    const auto keyCode = wholeNumber(*code);
    const auto modifierFlags = wholeNumber(*modifiers);
    // Negative numbers are refused before the casts to unsigned below, where -1 would turn into
    // 18446744073709551615.
    if (!keyCode || *keyCode < 0 || !modifierFlags || *modifierFlags < 0)
        return fallback;
    // Both must be 0 to mean no shortcut; a key code of 0 with modifiers is still a shortcut.
    if (*keyCode == 0 && *modifierFlags == 0)
        return std::nullopt;
    return GlobalShortcut(static_cast<quint64>(*keyCode), static_cast<quint64>(*modifierFlags));
}

void UserDefaultsManagement::setShortcut(const QString &codeKey, const QString &modifierKey,
                                         const std::optional<GlobalShortcut> &value) {
    // Caps the unsigned number at the largest signed one, so that a huge value does not wrap to a
    // negative.
    const auto stored = [](quint64 number) {
        return static_cast<qint64>(std::min<quint64>(number, std::numeric_limits<qint64>::max()));
    };
    // None is written as two zeros and not by removing the keys, because shortcut() answers absent
    // keys with the default, and a shortcut the user had cleared would return.
    shared().setValue(codeKey, value ? stored(value->keyCode) : 0);
    shared().setValue(modifierKey, value ? stored(value->modifierFlags) : 0);
}

QString UserDefaultsManagement::secretText(const QString &account) {
    KeychainPasswordItem item(KeychainConfiguration::serviceName(), account, KeychainConfiguration::accessGroup());
    try {
        return item.readPassword();
    } catch (const KeychainError &error) {
        // Only a missing entry leads on to the old copy. After any other failure the store may
        // still hold a newer secret, which the old copy must neither stand in for nor overwrite.
        if (error.kind() != KeychainError::Kind::noPassword)
            return {};
    }
    // An older version kept it in the settings file: move it once, remove it only when moved.
    const auto old = optionalNonEmptyText(account);
    if (!old)
        return {};
    try {
        // When saving throws, the removal is skipped and the old copy stays for the next read to
        // try again. The caller gets the text either way.
        item.savePassword(*old);
        shared().remove(account);
    } catch (const KeychainError &) {
    }
    return *old;
}

bool UserDefaultsManagement::setSecretText(const QString &account, const QString &value) {
    KeychainPasswordItem item(KeychainConfiguration::serviceName(), account, KeychainConfiguration::accessGroup());
    try {
        if (value.isEmpty())
            item.deleteItem();
        else
            item.savePassword(value);
    } catch (const KeychainError &) {
        // Leaves before the removal below, so a failed change keeps an old copy in the settings
        // file.
        return false;
    }
    // A clear-text copy left by an older version must not come back at the next read.
    shared().remove(account);
    return true;
}

std::optional<QByteArray> UserDefaultsManagement::secretBytes(const QString &account) {
    KeychainPasswordItem item(KeychainConfiguration::serviceName(), account, KeychainConfiguration::accessGroup());
    try {
        const auto decoded =
            QByteArray::fromBase64Encoding(item.readPassword().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Decoding stops at the first invalid character, so damaged text gives nullopt and not a
        // part of the bytes. The old copy is not consulted then, as an entry does exist.
        if (decoded)
            return *decoded;
        return std::nullopt;
    } catch (const KeychainError &error) {
        if (error.kind() != KeychainError::Kind::noPassword)
            return std::nullopt;
    }
    // An older version kept it in the settings file: move it once, remove it only when moved.
    const auto old = bytes(account);
    if (!old)
        return std::nullopt;
    try {
        // Base64 carries arbitrary bytes through a store that takes text; secretBytes decodes the
        // same form above.
        item.savePassword(QString::fromLatin1(old->toBase64()));
        shared().remove(account);
    } catch (const KeychainError &) {
    }
    return old;
}

// Only nullopt deletes the entry. An empty byte array is saved as an empty text, unlike
// setSecretText, where an empty value deletes.
bool UserDefaultsManagement::setSecretBytes(const QString &account, const std::optional<QByteArray> &value) {
    KeychainPasswordItem item(KeychainConfiguration::serviceName(), account, KeychainConfiguration::accessGroup());
    try {
        if (value)
            item.savePassword(QString::fromLatin1(value->toBase64()));
        else
            item.deleteItem();
    } catch (const KeychainError &) {
        return false;
    }
    // Reached only once the store has taken the change. A copy left here would be moved back by
    // secretBytes after a deletion.
    shared().remove(account);
    return true;
}
