#pragma once

#include "core/Git/SshKeyData.h"

#include <memory>

// Supplies the key for an address and the user name taken from it.
class SshKeyDelegate {
public:
    virtual ~SshKeyDelegate() = default;
    virtual std::unique_ptr<SshKeyData> get(const std::optional<QString> &username,
                                            const std::optional<QUrl> &url) = 0;
    // The private key file that get() answers with, for explaining a refusal.
    virtual QUrl privateKeyUrl() const = 0;
};
