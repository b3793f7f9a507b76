#pragma once

#include "core/Git/SshKeyDelegate.h"

// Always the same key files, whatever the address.
class StaticSshKeyDelegate : public SshKeyDelegate {
public:
    StaticSshKeyDelegate(QUrl privateUrl, QString passphrase, std::optional<QUrl> publicUrl = std::nullopt);

    std::unique_ptr<SshKeyData> get(const std::optional<QString> &username, const std::optional<QUrl> &url) override;
    QUrl privateKeyUrl() const override { return m_privateUrl; }

private:
    QUrl m_privateUrl;
    std::optional<QUrl> m_publicUrl;
    QString m_passphrase;
};
