#pragma once

#include <QtGlobal>

#include <exception>
#include <string>

// The failure of a secret-store operation of KeychainPasswordItem.
class KeychainError : public std::exception {
public:
    enum class Kind {
        noPassword,             // no item matches while reading
        unexpectedPasswordData, // an item was found but its data is missing or not UTF-8
        unexpectedItemData,     // listing gave an item without a text account
        unhandledError,         // any other failure; `status` says which
    };

    explicit KeychainError(Kind kind, qint32 status = 0);

    Kind kind() const noexcept { return m_kind; }
    // The store's status code; meaningful for unhandledError.
    qint32 status() const noexcept { return m_status; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    Kind m_kind;
    qint32 m_status;
    std::string m_text;
};
