// GLib first, before any Qt keyword macro can clash with its headers.
#include <libsecret/secret.h>

#include "platform/LibsecretSecretStore.h"

#include <memory>

namespace {

// Static because libsecret gets a pointer to it. The schema name takes part in matching, so
// changing it would stop stored items from being found. The null entry ends the attribute list.
const SecretSchema *schema() {
    static const SecretSchema value = {
        "es.quirn.Quirnel.Password",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"accessGroup", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

// unique_ptr doesn't call its deleter for a null pointer, so these wrappers can be filled straight
// from calls that may leave null behind.
struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
struct TableDeleter {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
// Releases the items along with the list nodes, so an item taken from the list is valid only while
// the list lives.
struct ItemListDeleter {
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};
struct ValueDeleter {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;
using TablePtr = std::unique_ptr<GHashTable, TableDeleter>;
using ItemListPtr = std::unique_ptr<GList, ItemListDeleter>;
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

// Maps a libsecret, D-Bus or I/O failure to the status a keychain caller understands.
qint32 statusOf(const GError *error) {
    // No error means success, which lets callers pass on the outcome of a call without a separate
    // test.
    if (!error)
        return SecretStore::success;
    // The domain is compared before the code because GLib error codes are unique only within their
    // domain.
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED: return SecretStore::interactionNotAllowed;
        case SECRET_ERROR_NO_SUCH_OBJECT: return SecretStore::itemNotFound;
        case SECRET_ERROR_ALREADY_EXISTS: return SecretStore::duplicateItem;
        default: return SecretStore::internalError;
        }
    }
    if (error->domain == G_IO_ERROR)
        return error->code == G_IO_ERROR_CANCELLED ? SecretStore::userCanceled : SecretStore::notAvailable;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED: return SecretStore::authFailed;
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT: return SecretStore::notAvailable;
        default: return SecretStore::notAvailable; // no service, no owner, no bus, spawn failed
        }
    }
    return SecretStore::internalError;
}

TablePtr toTable(const SecretStore::Attributes &attributes) {
    // Both free functions are g_free because keys and values are g_strdup copies. The copies are
    // needed: the toUtf8() temporaries end with the statement that inserts them.
    TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        g_hash_table_insert(table.get(), g_strdup(it.key().toUtf8().constData()),
                            g_strdup(it.value().toUtf8().constData()));
    return table;
}

// Our attributes of an item, without the service's own "xdg:" ones.
SecretStore::Attributes fromTable(GHashTable *table) {
    SecretStore::Attributes attributes;
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iter, table);
    while (g_hash_table_iter_next(&iter, &key, &value)) {
        const QString name = QString::fromUtf8(static_cast<const char *>(key));
        if (!name.startsWith(QLatin1String("xdg:")))
            attributes.insert(name, QString::fromUtf8(static_cast<const char *>(value)));
    }
    return attributes;
}

// Gives "service: account"; a missing attribute leaves its side empty.
QByteArray labelFor(const SecretStore::Attributes &attributes) {
    return (attributes.value(QStringLiteral("service")) + QStringLiteral(": ") +
            attributes.value(QStringLiteral("account")))
        .toUtf8();
}

// On success the caller owns a reference to the service and must release it. The raw error pointer
// starts as null, as GLib requires, and is wrapped right after the call so that each path frees
// it.
qint32 service(SecretService **result) {
    GError *raw = nullptr;
    *result = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    ErrorPtr error(raw);
    if (!*result)
        return error ? statusOf(error.get()) : SecretStore::notAvailable;
    return SecretStore::success;
}

// A success status guarantees a non-empty list, since an empty GList is a null pointer and
// search() turns that into itemNotFound. Callers can therefore use the first node without a null
// check.
struct Search {
    qint32 status = SecretStore::success;
    ItemListPtr items;
};

// Takes no lock itself; the public methods hold m_mutex around it. That mutex is not recursive, so
// these methods must not call one another.
Search search(const SecretStore::Attributes &query, int flags) {
    Search result;
    SecretService *raw = nullptr;
    result.status = service(&raw);
    if (result.status != SecretStore::success)
        return result;
    std::unique_ptr<SecretService, decltype(&g_object_unref)> owner(raw, g_object_unref);
    GError *rawError = nullptr;
    TablePtr table = toTable(query);
    // Without SECRET_SEARCH_ALL in the flags at most one item comes back.
    result.items.reset(secret_service_search_sync(raw, schema(), table.get(), static_cast<SecretSearchFlags>(flags),
                                                  nullptr, &rawError));
    ErrorPtr error(rawError);
    if (error) {
        result.status = statusOf(error.get());
        result.items.reset();
    } else if (!result.items) {
        result.status = SecretStore::itemNotFound;
    }
    return result;
}

SecretItem *itemAt(GList *node) {
    return static_cast<SecretItem *>(node->data);
}

}

qint32 LibsecretSecretStore::copyFirst(const Attributes &query, QByteArray &data) {
    // Held for the whole call, including any unlock prompt, so other calls on this store wait
    // until the user has answered.
    std::lock_guard lock(m_mutex);
    Search found = search(query, SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    if (found.status != success)
        return found.status;
    SecretItem *item = itemAt(found.items.get());
    // Still locked although the search asked for unlocking, for example because the prompt was
    // dismissed.
    if (secret_item_get_locked(item))
        return interactionNotAllowed;
    ValuePtr value(secret_item_get_secret(item));
    // The search can return an item without its secret. Loading it explicitly makes the reason
    // available as an error; if there is neither an error nor a value, the result is
    // internalError.
    if (!value) {
        GError *raw = nullptr;
        secret_item_load_secret_sync(item, nullptr, &raw);
        ErrorPtr error(raw);
        if (error)
            return statusOf(error.get());
        value.reset(secret_item_get_secret(item));
        if (!value)
            return internalError;
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    // Built from the explicit length, so zero bytes inside the secret are kept, and copied because
    // the value is released on return. The output is assigned only here, so a failure leaves the
    // caller's data untouched.
    data = QByteArray(bytes, static_cast<qsizetype>(length));
    return success;
}

qint32 LibsecretSecretStore::listAttributes(const Attributes &query, QList<Attributes> &items) {
    std::lock_guard lock(m_mutex);
    items.clear();
    // Unlocking isn't requested: attributes can be read from locked items, so listing doesn't
    // prompt. No match returns itemNotFound with an empty list, not success.
    Search found = search(query, SECRET_SEARCH_ALL);
    if (found.status != success)
        return found.status;
    for (GList *node = found.items.get(); node; node = node->next) {
        TablePtr table(secret_item_get_attributes(itemAt(node)));
        items.append(fromTable(table.get()));
    }
    return success;
}

qint32 LibsecretSecretStore::add(const Attributes &attributes, const QByteArray &data) {
    std::lock_guard lock(m_mutex);
    SecretService *raw = nullptr;
    const qint32 status = service(&raw);
    if (status != success)
        return status;
    std::unique_ptr<SecretService, decltype(&g_object_unref)> owner(raw, g_object_unref);
    // The length is passed explicitly and the type is plain bytes, as the data need not be text.
    ValuePtr value(secret_value_new(data.constData(), data.size(), "application/octet-stream"));
    TablePtr table = toTable(attributes);
    GError *rawError = nullptr;
    const QByteArray label = labelFor(attributes);
    // An item in the collection with the same attributes gets the new secret instead of a second
    // item being made. The boolean result isn't needed because statusOf() reads the outcome from
    // the error.
    secret_service_store_sync(raw, schema(), table.get(), SECRET_COLLECTION_DEFAULT, label.constData(), value.get(),
                              nullptr, &rawError);
    ErrorPtr error(rawError);
    return statusOf(error.get());
}

qint32 LibsecretSecretStore::updateData(const Attributes &query, const QByteArray &data) {
    std::lock_guard lock(m_mutex);
    Search found = search(query, SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    if (found.status != success)
        return found.status;
    ValuePtr value(secret_value_new(data.constData(), data.size(), "application/octet-stream"));
    // Every match receives the same secret, and the loop stops at the first failure without
    // undoing earlier items. With three matches and the second one locked, the first has the new
    // secret and the caller gets interactionNotAllowed.
    for (GList *node = found.items.get(); node; node = node->next) {
        if (secret_item_get_locked(itemAt(node)))
            return interactionNotAllowed;
        GError *raw = nullptr;
        secret_item_set_secret_sync(itemAt(node), value.get(), nullptr, &raw);
        ErrorPtr error(raw);
        if (error)
            return statusOf(error.get());
    }
    return success;
}

qint32 LibsecretSecretStore::updateAttributes(const Attributes &query, const Attributes &changes) {
    std::lock_guard lock(m_mutex);
    Search found = search(query, SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    if (found.status != success)
        return found.status;
    for (GList *node = found.items.get(); node; node = node->next) {
        SecretItem *item = itemAt(node);
        if (secret_item_get_locked(item))
            return interactionNotAllowed;
        TablePtr current(secret_item_get_attributes(item));
        // Setting attributes replaces the whole set, so the changes are laid over the current ones
        // first. {service: a, account: b} with the change {account: c} is written as {service: a,
        // account: c}; writing the change alone would drop the service.
        Attributes attributes = fromTable(current.get());
        for (auto it = changes.begin(); it != changes.end(); ++it)
            attributes.insert(it.key(), it.value());
        TablePtr table = toTable(attributes);
        GError *raw = nullptr;
        secret_item_set_attributes_sync(item, schema(), table.get(), nullptr, &raw);
        ErrorPtr error(raw);
        if (error)
            return statusOf(error.get());
        // The label only helps people reading their keyring; a failure here loses nothing.
        GError *labelRaw = nullptr;
        // Built from the merged attributes, so the label follows a renamed service or account.
        secret_item_set_label_sync(item, labelFor(attributes).constData(), nullptr, &labelRaw);
        // Wrapped only so that the error is freed; it doesn't affect the returned status.
        ErrorPtr labelError(labelRaw);
    }
    return success;
}

// Deletes all matches, not just the first, and returns itemNotFound when there are none. A failed
// deletion ends the loop, and items deleted before it stay deleted.
qint32 LibsecretSecretStore::remove(const Attributes &query) {
    std::lock_guard lock(m_mutex);
    Search found = search(query, SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    if (found.status != success)
        return found.status;
    for (GList *node = found.items.get(); node; node = node->next) {
        GError *raw = nullptr;
        secret_item_delete_sync(itemAt(node), nullptr, &raw);
        ErrorPtr error(raw);
        if (error)
            return statusOf(error.get());
    }
    return success;
}
