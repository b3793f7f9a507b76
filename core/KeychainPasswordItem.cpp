/*
 * Reads, saves, renames, deletes and lists password items in the shared secret store.
 * keychainQuery turns names into the attributes the store is queried with; the other methods pass
 * that query on and turn the returned status into a result or a KeychainError. Saving goes through
 * readPassword first, to choose between updating and adding. An item holds names and no password,
 * so a rename has to change both the store and the object.
 */
#include "core/KeychainPasswordItem.h"

#include "core/KeychainError.h"

#include <QStringDecoder>

namespace {
const QString kService = QStringLiteral("service");
const QString kAccount = QStringLiteral("account");
const QString kAccessGroup = QStringLiteral("accessGroup");

[[noreturn]] void throwStatus(qint32 status) {
    throw KeychainError(KeychainError::Kind::unhandledError, status);
}

std::optional<QString> strictUtf8(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being kept for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the conversion to QString does the work, so it has to happen before
    // hasError() is asked. Empty bytes give an empty string, not nullopt.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
}

KeychainPasswordItem::KeychainPasswordItem(QString service, QString account, std::optional<QString> accessGroup)
    : service(std::move(service)), account(std::move(account)), accessGroup(std::move(accessGroup)) {}

SecretStore::Attributes KeychainPasswordItem::keychainQuery(const QString &service,
                                                            const std::optional<QString> &account,
                                                            const std::optional<QString> &accessGroup) {
    SecretStore::Attributes query;
    query.insert(kService, service);
    // An absent account or access group is left out rather than inserted empty, so passwordItems
    // can ask for a service without naming an account.
    if (account)
        query.insert(kAccount, *account);
    if (accessGroup)
        query.insert(kAccessGroup, *accessGroup);
    return query;
}

SecretStore::Attributes KeychainPasswordItem::query() const {
    return keychainQuery(service, account, accessGroup);
}

QString KeychainPasswordItem::readPassword() const {
    QByteArray data;
    const qint32 status = SecretStore::shared()->copyFirst(query(), data);
    if (status == SecretStore::itemNotFound)
        throw KeychainError(KeychainError::Kind::noPassword);
    if (status != SecretStore::success)
        throwStatus(status);
    const auto text = strictUtf8(data);
    if (!text)
        throw KeychainError(KeychainError::Kind::unexpectedPasswordData);
    return *text;
}

void KeychainPasswordItem::savePassword(const QString &password) {
    const QByteArray bytes = password.toUtf8();
    const auto store = SecretStore::shared();
    bool exists = true;
    try {
        // The password read is discarded; only the outcome counts. Undecodable data and other
        // store failures are rethrown below, before anything is written.
        readPassword();
    } catch (const KeychainError &error) {
        if (error.kind() != KeychainError::Kind::noPassword)
            throw;
        exists = false;
    }
    const qint32 status = exists ? store->updateData(query(), bytes) : store->add(query(), bytes);
    if (status != SecretStore::success)
        throwStatus(status);
}

void KeychainPasswordItem::renameAccount(const QString &newAccountName) {
    // query() has to see the old account here, so the member changes only after the store has
    // answered. When throwStatus throws, the object keeps its old name.
    const qint32 status = SecretStore::shared()->updateAttributes(query(), {{kAccount, newAccountName}});
    if (status != SecretStore::success && status != SecretStore::itemNotFound)
        throwStatus(status);
    account = newAccountName;
}

void KeychainPasswordItem::deleteItem() {
    const qint32 status = SecretStore::shared()->remove(query());
    if (status != SecretStore::success && status != SecretStore::itemNotFound)
        throwStatus(status);
}

QList<KeychainPasswordItem> KeychainPasswordItem::passwordItems(const QString &service,
                                                                const std::optional<QString> &accessGroup) {
    QList<SecretStore::Attributes> found;
    const qint32 status = SecretStore::shared()->listAttributes(keychainQuery(service, std::nullopt, accessGroup), found);
    if (status == SecretStore::itemNotFound)
        return {};
    if (status != SecretStore::success)
        throwStatus(status);
    QList<KeychainPasswordItem> items;
    items.reserve(found.size());
    for (const SecretStore::Attributes &attributes : found) {
        const auto account = attributes.constFind(kAccount);
        // One entry without an account fails the whole listing; no partial list is returned.
        if (account == attributes.constEnd())
            throw KeychainError(KeychainError::Kind::unexpectedItemData);
        items.append(KeychainPasswordItem(service, *account, accessGroup));
    }
    return items;
}
