/*
 * Holds the process-wide store behind a mutex and creates the libsecret one on first use, unless
 * setShared() came earlier.
 */
#include "platform/SecretStore.h"

#include "platform/LibsecretSecretStore.h"

#include <mutex>

namespace {
std::mutex g_sharedMutex;
std::shared_ptr<SecretStore> g_shared;
}

std::shared_ptr<SecretStore> SecretStore::shared() {
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared)
        g_shared = std::make_shared<LibsecretSecretStore>();
    return g_shared;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(g_sharedMutex);
    // Earlier holders keep their old store alive; after a null store, the next shared() creates a
    // new default.
    g_shared = std::move(store);
}
