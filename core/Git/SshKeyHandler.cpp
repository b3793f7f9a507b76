#include "core/Git/SshKeyHandler.h"

#include "core/Git/SshKeyDelegate.h"
#include "core/Git/SshKeyKind.h"

#include <QFileInfo>

#include <utility>

namespace {

std::optional<QString> optionalText(const char *text) {
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

}

SshKeyHandler::SshKeyHandler(std::shared_ptr<SshKeyDelegate> sshKeyDelegate)
    : m_sshKeyDelegate(std::move(sshKeyDelegate)) {}

int SshKeyHandler::authenticate(git_credential **out, const char *url, const char *username) {
    std::optional<QUrl> address;
    if (url) {
        const QUrl parsed(QString::fromUtf8(url));
        if (parsed.isValid())
            address = parsed;
    }
    const std::unique_ptr<SshKeyData> key = m_sshKeyDelegate->get(optionalText(username), address);
    const QString privatePath = key->privateKey().toLocalFile();
    if (!QFileInfo::exists(privatePath))
        return 2;
    const QByteArray user = key->username().value_or(QString()).toUtf8();
    const std::optional<QUrl> publicKey = key->publicKey();
    const QByteArray publicPath = publicKey ? publicKey->toLocalFile().toUtf8() : QByteArray();
    const QByteArray passphrase = key->passphrase().value_or(QString()).toUtf8();
    return git_credential_ssh_key_new(out, user.constData(), publicKey ? publicPath.constData() : nullptr,
                                      privatePath.toUtf8().constData(), passphrase.constData());
}

std::optional<QString> SshKeyHandler::rsaRejectionText(const QString &privateKeyPath) {
    if (sshKeyKind(privateKeyPath) != QStringLiteral("ssh-rsa"))
        return std::nullopt;
    return QStringLiteral("The server refused the RSA key: servers no longer accept RSA signatures made "
                          "with SHA-1, the only kind this program can make; use an ed25519 or ECDSA key");
}

QString SshKeyHandler::rejectionText() const {
    return rsaRejectionText(m_sshKeyDelegate->privateKeyUrl().toLocalFile())
        .value_or(QStringLiteral("The server refused the SSH key"));
}
