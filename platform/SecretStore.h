#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// Generic-password items kept by the desktop's secret service, named by attributes
// ("service", "account", "accessGroup"). Every call goes to the backend at once; nothing is
// cached here. Results are status codes, so callers can tell a missing item from a service
// that is not there. No backend ever keeps a secret in a clear-text file.
class SecretStore {
public:
    using Attributes = QMap<QString, QString>;

    // Status codes, the numbers keychain callers already know.
    static constexpr qint32 success = 0;
    static constexpr qint32 itemNotFound = -25300;
    static constexpr qint32 duplicateItem = -25299;
    static constexpr qint32 authFailed = -25293;
    static constexpr qint32 notAvailable = -25291;       // no secret service reachable
    static constexpr qint32 interactionNotAllowed = -25308; // the collection stays locked
    static constexpr qint32 userCanceled = -128;
    static constexpr qint32 internalError = -26276;

    virtual ~SecretStore() = default;

    // The data of the first item whose attributes include all of `query`.
    virtual qint32 copyFirst(const Attributes &query, QByteArray &data) = 0;
    // The attributes of every matching item, in the backend's order; never the data.
    virtual qint32 listAttributes(const Attributes &query, QList<Attributes> &items) = 0;
    virtual qint32 add(const Attributes &attributes, const QByteArray &data) = 0;
    // Replace the data of every matching item; itemNotFound when none matches.
    virtual qint32 updateData(const Attributes &query, const QByteArray &data) = 0;
    // Overwrite the given attributes of every matching item; itemNotFound when none matches.
    virtual qint32 updateAttributes(const Attributes &query, const Attributes &changes) = 0;
    // Delete every matching item; itemNotFound when none matches.
    virtual qint32 remove(const Attributes &query) = 0;

    // The process-wide backend: the desktop's secret service unless another was set
    // (tests use the in-memory one).
    static std::shared_ptr<SecretStore> shared();
    static void setShared(std::shared_ptr<SecretStore> store);
};
