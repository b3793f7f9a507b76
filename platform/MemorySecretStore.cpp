/*
 * Keeps items in a plain list and answers each request by scanning it in insertion order under one
 * mutex. The store operations share a pattern: take the lock, return the injected failure if one
 * is set, then select items through matches(). Because the failure check comes before any access
 * to the list or the output argument, a failing call leaves both as they were.
 */
#include "platform/MemorySecretStore.h"

// The query is a subset test: {service: A} matches an item {service: A, account: B}, but not the
// other way round. An empty query matches every item, so remove({}) empties the store.
bool MemorySecretStore::matches(const Item &item, const Attributes &query) {
    for (auto it = query.begin(); it != query.end(); ++it) {
        const auto found = item.attributes.constFind(it.key());
        if (found == item.attributes.constEnd() || *found != it.value())
            return false;
    }
    return true;
}

qint32 MemorySecretStore::copyFirst(const Attributes &query, QByteArray &data) {
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    for (const Item &item : m_items) {
        if (matches(item, query)) {
            // Written only on a match; on itemNotFound the caller's buffer keeps its old content.
            data = item.data;
            return success;
        }
    }
    return itemNotFound;
}

qint32 MemorySecretStore::listAttributes(const Attributes &query, QList<Attributes> &items) {
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    items.clear();
    for (const Item &item : m_items) {
        if (matches(item, query))
            items.append(item.attributes);
    }
    return items.isEmpty() ? itemNotFound : success;
}

qint32 MemorySecretStore::add(const Attributes &attributes, const QByteArray &data) {
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    for (const Item &item : m_items) {
        // Only an identical attribute map is a duplicate. {service: A} and {service: A, account:
        // B} can coexist, although the query {service: A} finds both.
        if (item.attributes == attributes)
            return duplicateItem;
    }
    m_items.append({attributes, data});
    return success;
}

qint32 MemorySecretStore::updateData(const Attributes &query, const QByteArray &data) {
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    bool found = false;
    for (Item &item : m_items) {
        if (matches(item, query)) {
            item.data = data;
            found = true;
        }
    }
    return found ? success : itemNotFound;
}

qint32 MemorySecretStore::updateAttributes(const Attributes &query, const Attributes &changes) {
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    bool found = false;
    for (Item &item : m_items) {
        if (matches(item, query)) {
            // A merge: attributes not named in the changes keep their values.
            for (auto it = changes.begin(); it != changes.end(); ++it)
                item.attributes.insert(it.key(), it.value());
            found = true;
        }
    }
    return found ? success : itemNotFound;
}

qint32 MemorySecretStore::remove(const Attributes &query) {
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return *m_failure;
    const qsizetype removed = m_items.removeIf([&](const Item &item) { return matches(item, query); });
    return removed > 0 ? success : itemNotFound;
}

void MemorySecretStore::setFailure(std::optional<qint32> status) {
    std::lock_guard lock(m_mutex);
    // The items stay, so they are reachable again after a reset to nullopt.
    m_failure = status;
}

qsizetype MemorySecretStore::count() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}
