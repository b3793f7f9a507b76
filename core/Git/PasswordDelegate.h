#pragma once

#include "core/Git/PasswordData.h"

#include <QUrl>

#include <memory>

// Supplies a user name and password for an address and the user name taken from it.
class PasswordDelegate {
public:
    virtual ~PasswordDelegate() = default;
    virtual std::unique_ptr<PasswordData> get(const std::optional<QString> &username,
                                              const std::optional<QUrl> &url) = 0;
};
