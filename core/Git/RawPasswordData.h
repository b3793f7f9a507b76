/*
 * Holds a user name and password given at construction and returns them unchanged; an absent value
 * stays absent, so callers decide what that means.
 */
#pragma once

#include "core/Git/PasswordData.h"

#include <utility>

class RawPasswordData : public PasswordData {
public:
    RawPasswordData(std::optional<QString> username, std::optional<QString> password)
        : m_username(std::move(username)), m_password(std::move(password)) {}

    std::optional<QString> username() const override { return m_username; }
    std::optional<QString> password() const override { return m_password; }

private:
    std::optional<QString> m_username;
    std::optional<QString> m_password;
};
