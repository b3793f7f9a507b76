#pragma once

#include "platform/SecretStore.h"

#include <mutex>

// The secret store over the desktop's Secret Service (libsecret, D-Bus). Items are generic
// passwords of our own schema with the attributes "service", "account" and "accessGroup";
// they go into the default collection. Calls are synchronous and serialised.
class LibsecretSecretStore : public SecretStore {
public:
    qint32 copyFirst(const Attributes &query, QByteArray &data) override;
    qint32 listAttributes(const Attributes &query, QList<Attributes> &items) override;
    qint32 add(const Attributes &attributes, const QByteArray &data) override;
    qint32 updateData(const Attributes &query, const QByteArray &data) override;
    qint32 updateAttributes(const Attributes &query, const Attributes &changes) override;
    qint32 remove(const Attributes &query) override;

private:
    std::mutex m_mutex;
};
