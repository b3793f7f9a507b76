#pragma once

#include <QString>
#include <QUrl>

// Renaming a folder on disk within its parent, as the sidebar's label edit asks. The library
// learns of the new name from the file watcher.
struct FolderRename {
    enum class Outcome {
        Renamed,
        // Empty, unchanged or taken: the old name stands again, without a word.
        Kept,
        // Not a valid name, or the move failed: `message` says why.
        Refused,
    };

    Outcome outcome;
    QString message;

    // Never replaces what stands at the new name, also when it appears meanwhile.
    static FolderRename apply(const QUrl &folder, const QString &name);
};
