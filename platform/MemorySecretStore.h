#pragma once

#include "platform/SecretStore.h"

#include <mutex>
#include <optional>

// A secret store that lives in process memory only, for unit tests. It can be told to fail
// every call with a given status, the way an absent or locked secret service does.
class MemorySecretStore : public SecretStore {
public:
    qint32 copyFirst(const Attributes &query, QByteArray &data) override;
    qint32 listAttributes(const Attributes &query, QList<Attributes> &items) override;
    qint32 add(const Attributes &attributes, const QByteArray &data) override;
    qint32 updateData(const Attributes &query, const QByteArray &data) override;
    qint32 updateAttributes(const Attributes &query, const Attributes &changes) override;
    qint32 remove(const Attributes &query) override;

    // nullopt: calls work; otherwise every call returns this status and changes nothing.
    void setFailure(std::optional<qint32> status);
    qsizetype count() const;

private:
    struct Item {
        Attributes attributes;
        QByteArray data;
    };
    static bool matches(const Item &item, const Attributes &query);

    mutable std::mutex m_mutex;
    QList<Item> m_items;
    std::optional<qint32> m_failure;
};
