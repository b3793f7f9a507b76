#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The secrets of one folder, kept in the secret store and named by the folder's settings key:
// the key passphrase (account: the settings key itself, where the git credentials look) and the
// SSH private key. Failures are logged without the secret and answered false or absent.
class ProjectSecrets {
public:
    explicit ProjectSecrets(QString settingsKey);

    bool savePassphrase(const QString &passphrase);
    // None when there is no item; any other failure of the store throws KeychainError, so that a
    // locked store never passes for a key without passphrase.
    std::optional<QString> passphrase() const;
    // True also when there was nothing to remove.
    bool removePassphrase();
    bool savePrivateKey(const QByteArray &key);
    std::optional<QByteArray> privateKey() const;
    // True also when there was nothing to remove.
    bool removePrivateKey();

private:
    QString m_settingsKey;
};
