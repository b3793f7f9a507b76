#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// A version of a file that a sync service keeps besides the current one, such as the loser of
// a sync conflict.
class FileVersion {
public:
    virtual ~FileVersion() = default;

    virtual std::optional<QDateTime> modificationDate() const = 0;
    // The file name as shown to the user.
    virtual std::optional<QString> localizedName() const = 0;
    // Where the version's contents can be read: a file, or a folder for a bundle.
    virtual QUrl url() const = 0;
    virtual bool isResolved() const = 0;
    // A resolved version may be discarded by the service.
    virtual void setResolved(bool resolved) = 0;
};
