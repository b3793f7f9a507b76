/*
 * Gathers the server login from the settings and turns it into an authenticated SSH session.
 * fromSettings fills the fields, readKeyFiles adds the key paths, and open checks them, connects
 * and then authenticates. A password, when set, is used alone and the keys are ignored.
 */
#include "core/Business/SshLogin.h"

#include "core/Git/SshKeyHandler.h"
#include "core/UserDefaultsManagement.h"
#include "platform/SshError.h"
#include "platform/SshSession.h"

#include <QJsonDocument>
#include <QJsonObject>

SshLogin SshLogin::fromSettings() {
    SshLogin login;
    login.host = UserDefaultsManagement::sftpHost();
    login.port = UserDefaultsManagement::sftpPort();
    login.username = UserDefaultsManagement::sftpUsername();
    login.password = UserDefaultsManagement::sftpPassword();
    login.passphrase = UserDefaultsManagement::sftpPassphrase();
    login.readKeyFiles(UserDefaultsManagement::sftpAccessData().value_or(QByteArray()));
    return login;
}

void SshLogin::readKeyFiles(const QByteArray &data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return;
    const QJsonObject entries = document.object();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        // A value that is not a string reads as empty and is skipped. Entries come in the order of
        // their JSON keys, which decides which path wins when two are of the same kind.
        const QString path = entry.value().toString();
        if (path.isEmpty())
            continue;
        (path.endsWith(QStringLiteral(".pub")) ? publicKey : privateKey) = path;
    }
}

void SshLogin::authenticate(SshSession &session) const {
    if (!password.isEmpty()) {
        session.authenticate(username, password);
        return;
    }
    try {
        session.authenticate(username, privateKey, publicKey, passphrase);
    } catch (const SshError &error) {
        // An RSA key is refused for its SHA-1 signature: say so rather than "refused".
        throw SshError(SshKeyHandler::rsaRejectionText(privateKey).value_or(error.description()));
    }
}

std::unique_ptr<SshSession> SshLogin::open() const {
    if (lacksKeys())
        throw SshError(QStringLiteral("Please set private and public keys"));
    // The session is owned here until it is returned, so a failed connect or login destroys it on
    // the way out.
    auto session = std::make_unique<SshSession>();
    session->connect(host, port);
    authenticate(*session);
    return session;
}
