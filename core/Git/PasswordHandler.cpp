/*
 * Answers libgit2's credential request by asking the delegate for a user name and password and
 * wrapping them as a plaintext credential.
 */
#include "core/Git/PasswordHandler.h"

#include "core/Git/PasswordDelegate.h"

#include <utility>

PasswordHandler::PasswordHandler(std::shared_ptr<PasswordDelegate> passwordDelegate)
    : m_passwordDelegate(std::move(passwordDelegate)) {}

int PasswordHandler::authenticate(git_credential **out, const char *url, const char *username) {
    std::optional<QUrl> address;
    if (url) {
        const QUrl parsed(QString::fromUtf8(url));
        // An address QUrl cannot parse reaches the delegate as absent, not as an invalid URL.
        if (parsed.isValid())
            address = parsed;
    }
    std::optional<QString> user;
    if (username)
        user = QString::fromUtf8(username);
    const std::unique_ptr<PasswordData> data = m_passwordDelegate->get(user, address);
    // Missing values become empty strings, since libgit2 needs both texts.
    const QByteArray name = data->username().value_or(QString()).toUtf8();
    const QByteArray password = data->password().value_or(QString()).toUtf8();
    return git_credential_userpass_plaintext_new(out, name.constData(), password.constData());
}

QString PasswordHandler::rejectionText() const {
    return QStringLiteral("The server refused the user name and password");
}
