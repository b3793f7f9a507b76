#pragma once

#include "platform/FileVersionProvider.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Saves the versions of a note that lost a sync conflict beside it, as notes of their own named
// "<name> (CONFLICT yyyyMMddTHHmmss).<extension>", so that no edit made elsewhere is lost.
// A version is marked resolved once a copy exists under its name; one whose copy failed stays
// unresolved and is tried again with the note's next change.
class ConflictCopier {
public:
    explicit ConflictCopier(std::shared_ptr<FileVersionProvider> provider);

    // url: the note's file (for a TextBundle its folder). willCopy runs before each copy is
    // made, so that the owner can refresh the editors that show the note. Main thread.
    void resolveConflict(const QUrl &url, const std::function<void()> &willCopy = {}) const;

    // The copy's file name: the localized name's last path component without its extension,
    // " (CONFLICT ", the modification date in UTC, ").", then the note's extension.
    static QString copyName(const QString &localizedName, const QDateTime &modificationDate,
                            const QString &extension);

private:
    std::shared_ptr<FileVersionProvider> m_provider;
};
