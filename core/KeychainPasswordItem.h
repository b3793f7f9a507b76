#pragma once

#include "platform/SecretStore.h"

#include <QList>
#include <QString>

#include <optional>

// One generic-password item of the secret store, named by service, account and an optional
// access group. It carries only its names: every operation goes to the store when called.
// Every failure is thrown as a KeychainError.
class KeychainPasswordItem {
public:
    KeychainPasswordItem(QString service, QString account, std::optional<QString> accessGroup = std::nullopt);

    QString service;
    QString account; // changed by renameAccount
    std::optional<QString> accessGroup;

    // The item's data decoded as UTF-8.
    QString readPassword() const;
    // Updates the existing item's data or adds the item. Writes nothing when the preliminary
    // read fails for another reason than a missing item.
    void savePassword(const QString &password);
    // A missing item is not an error; the record takes the new name either way.
    void renameAccount(const QString &newAccountName);
    // A missing item is not an error.
    void deleteItem();

    // The items of a service, with their accounts; never their passwords.
    static QList<KeychainPasswordItem> passwordItems(const QString &service,
                                                     const std::optional<QString> &accessGroup = std::nullopt);

private:
    static SecretStore::Attributes keychainQuery(const QString &service, const std::optional<QString> &account,
                                                 const std::optional<QString> &accessGroup);
    SecretStore::Attributes query() const;
};
