#include "core/Git/StaticSshKeyDelegate.h"

#include "core/Git/RawSshKeyData.h"

#include <utility>

StaticSshKeyDelegate::StaticSshKeyDelegate(QUrl privateUrl, QString passphrase, std::optional<QUrl> publicUrl)
    : m_privateUrl(std::move(privateUrl)), m_publicUrl(std::move(publicUrl)), m_passphrase(std::move(passphrase)) {}

std::unique_ptr<SshKeyData> StaticSshKeyDelegate::get(const std::optional<QString> &username,
                                                      const std::optional<QUrl> &) {
    return std::make_unique<RawSshKeyData>(username, m_privateUrl, m_publicUrl, m_passphrase);
}
