/*
 * Read access to a user name and password, either possibly absent.
 */
#pragma once

#include <QString>

#include <optional>

class PasswordData {
public:
    virtual ~PasswordData() = default;
    virtual std::optional<QString> username() const = 0;
    virtual std::optional<QString> password() const = 0;
};
