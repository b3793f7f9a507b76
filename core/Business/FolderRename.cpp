/*
 * Renames a folder inside its parent, checking the name and the destination before it moves
 * anything.
 */
#include "core/Business/FolderRename.h"

#include "core/Business/FolderName.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/FileMove.h"
#include "platform/PosixError.h"

#include <QFileInfo>

#include <cerrno>

FolderRename FolderRename::apply(const QUrl &folder, const QString &name) {
    // Must come before isValid, which refuses an empty name too and would turn Kept into Refused
    // with a message.
    if (name.isEmpty() || name == lastPathComponent(folder))
        return {Outcome::Kept, {}};
    if (!FolderName::isValid(name))
        return {Outcome::Refused, FolderName::invalidMessage(name)};
    const QString destination = appendingPathComponent(deletingLastPathComponent(folder), name).toLocalFile();
    const QFileInfo existing(destination);
    if (existing.exists() || existing.isSymLink())
        return {Outcome::Kept, {}};
    try {
        FileMove::moveItem(folder.toLocalFile(), destination);
    } catch (const PosixError &error) {
        // The name was taken after the check above: same outcome as there.
        if (error.code() == EEXIST)
            return {Outcome::Kept, {}};
        return {Outcome::Refused, error.localizedDescription()};
    }
    return {Outcome::Renamed, {}};
}
