// A folder's place among the registered folders and the directories below it on the disk.
#include "core/Business/Project.h"

#include "core/Business/DirectoryScan.h"
#include "core/Business/FolderDepthOrder.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/SearchFolding.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"

#include <QDir>

// Lists each folder directly before its own descendants: A holding A1, followed by B, gives A, A1,
// B. Every level of the recursion takes the tree lock while its callers still hold theirs, so that
// lock must let the same thread in repeatedly.
QList<std::shared_ptr<Project>> Project::getChildProjects() const {
    const auto tree = storage.lockFolderTree();
    QList<std::shared_ptr<Project>> result;
    for (const auto &folder : child) {
        result.append(folder);
        result.append(folder->getChildProjects());
    }
    return result;
}

QList<std::shared_ptr<Project>> Project::getChildProjectsByURL() const {
    // Goes by path over all registered folders, not by the `child` links. The closing slash keeps
    // /n/Workshop out of the results for /n/Work, and the folder itself too. Both sides must be
    // folded alike for the comparison to hold.
    const QString prefix = foldForSearch(url.path(QUrl::FullyDecoded)) + u'/';
    QList<std::shared_ptr<Project>> result;
    for (const auto &folder : storage.getProjects()) {
        if (foldForSearch(folder->url.path(QUrl::FullyDecoded)).startsWith(prefix))
            result.append(folder);
    }
    return shallowestFirst(result);
}

QList<std::shared_ptr<Note>> Project::getNotes() const {
    const QString path = url.path(QUrl::FullyDecoded);
    QList<std::shared_ptr<Note>> result;
    for (const auto &note : storage.noteList()) {
        const auto folder = note->project();
        // An equal path also counts, so notes attached to another Project object for the same
        // directory are found. Notes without a folder are skipped.
        if (folder && (folder.get() == this || folder->url.path(QUrl::FullyDecoded) == path))
            result.append(note);
    }
    return result;
}

int Project::countNotes(const QUrl &contains, const Note *excluding) const {
    const QString path = contains.path(QUrl::FullyDecoded);
    int count = 0;
    for (const auto &note : getNotes()) {
        if (note.get() == excluding)
            continue;
        const auto images = note->imageUrl();
        if (!images)
            continue;
        for (const QUrl &image : *images) {
            if (image.path(QUrl::FullyDecoded) == path) {
                ++count;
                // Counts notes, not uses: a note that shows the image twice adds one.
                break;
            }
        }
    }
    return count;
}

QUrl Project::getHistoryURL() const {
    QString base = StandardFolders::applicationSupport();
    if (base.isEmpty())
        base = QDir::tempPath();
    // Named by the checksum of the full path, so a folder that moves gets a different history
    // directory.
    return QUrl::fromLocalFile(base + QStringLiteral("/.revisions/") + getMd5CheckSum());
}

bool Project::isCloudDriveFolder(const QUrl &url) {
    const auto documents = Storage::getCloudDrive();
    return documents && url.path(QUrl::FullyDecoded).contains(documents->path(QUrl::FullyDecoded));
}

std::optional<QList<QUrl>> Project::fetchAllDirectories() const {
    const auto scan = DirectoryScan::run(url, UserDefaultsManagement::maxChildDirs(), UserDefaultsManagement::trashURL());
    // Absent means that the scan gave no result, which callers can tell from an empty list of
    // directories.
    if (!scan)
        return std::nullopt;
    return scan->accepted;
}
