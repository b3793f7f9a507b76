/*
 * Sets up the library's root folders at start: the main folder, the trash and the bookmarked
 * folders, then loads their notes and the cached folder tree. Each step registers projects that
 * later steps check against, so a folder reached in two ways is added once. create has to come
 * before loadInboxAndTrash, which works on the projects registered by then.
 */
#include "core/Business/Storage.h"

#include "core/Business/Project.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/StorageType.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {
// With home "/home/u", "~/Notes" becomes "/home/u/Notes", as mid(1) keeps the slash. A form such
// as "~name/x" comes back unchanged.
QString expandedTilde(const QString &path) {
    if (path == u'~')
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}
}

void Storage::create() {
    Log::line(QStringLiteral("A. Bookmarks loading is started"));
    SandboxBookmark::sharedInstance().load();
    // Read before the root lookup and again after it: a switch from local to iCloudDrive in
    // between sets shouldMovePrompt.
    const StorageType previousType = UserDefaultsManagement::storageType();
    const auto root = getRoot();
    // Without a root nothing is registered, neither trash nor bookmarks.
    if (!root)
        return;
    removeCachesIfCrashed();
    if (previousType == StorageType::local && UserDefaultsManagement::storageType() == StorageType::iCloudDrive)
        shouldMovePrompt = true;

    const auto cloud = getCloudDrive();
    // The comparison works because both addresses were standardized. Any other root is labelled by
    // its last path part.
    const QString label = cloud && *cloud == *root ? QStringLiteral("iCloud Drive") : lastPathComponent(*root);
    insertProject(std::make_shared<Project>(*root, label, false, nullptr, true, false));
    assignTrash(*root);
    assignBookmarks(SandboxBookmark::sharedInstance().getRestoredUrls());
}

std::optional<QUrl> Storage::getRoot() {
    const auto path = UserDefaultsManagement::storagePath();
    if (!path)
        return std::nullopt;
    return standardized(QUrl::fromLocalFile(expandedTilde(*path)));
}

std::optional<QUrl> Storage::getCloudDrive() {
    const auto container = UserDefaultsManagement::iCloudDocumentsContainer();
    if (!container)
        return std::nullopt;
    const QUrl documents = standardized(appendingPathComponent(*container, QStringLiteral("Documents")));
    // A container without a Documents folder counts as no cloud drive.
    if (!QFileInfo(documents.toLocalFile()).isDir())
        return std::nullopt;
    return documents;
}

// A trash folder chosen by the user takes the place of "Trash" below the root. Failing to create
// it is logged and does not stop the start.
void Storage::assignTrash(const QUrl &root) {
    QUrl trash = appendingPathComponent(root, QStringLiteral("Trash"));
    if (const auto chosen = UserDefaultsManagement::trashURL())
        trash = *chosen;
    const QString path = trash.toLocalFile();
    const QFileInfo existing(path);
    // exists() follows links and is false for a dangling one, so the link itself is tested too and
    // mkdir is not tried over it.
    if (!existing.exists() && !existing.isSymLink()) {
        // Makes one level only, so the parent must exist; the process umask narrows the mode.
        if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
            Log::line(QStringLiteral("New trash created: ") + trash.toString(QUrl::FullyEncoded));
        else
            Log::line(QStringLiteral("Trash dir error: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Only a folder can hold removed notes; without one, removal uses the system trash.
    if (!QFileInfo(path).isDir())
        return;
    if (projectExist(trash))
        return;
    insertProject(std::make_shared<Project>(trash, std::nullopt, true, nullptr, false, false));
    trashURL = trash;
}

// Adds the restored addresses as bookmark projects, passing over style sheets, folders already
// registered and the git storage. It runs after the root and trash are in, so a bookmark to either
// is not added again.
void Storage::assignBookmarks(const QList<QUrl> &restored) {
    const auto gitStorage = UserDefaultsManagement::gitStorage();
    for (const QUrl &url : restored) {
        if (pathExtension(url) == QLatin1String("css"))
            continue;
        if (projectExist(url))
            continue;
        if (gitStorage && standardizedPath(*gitStorage) == standardizedPath(url))
            continue;
        insertProject(std::make_shared<Project>(url, std::nullopt, false, nullptr, false, true));
    }
}

void Storage::loadInboxAndTrash() {
    // The cached tree's folders are made (their disks scanned) while the roots load; they are
    // registered after the roots, as the roots decide which folders may join.
    QList<QUrl> available;
    if (const auto tree = getCachedTree()) {
        // Folders on a disk that is not there in this run wait until it is back.
        const SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
        for (const QUrl &url : *tree) {
            if (!bookmarks.isInsideUnavailable(url))
                available.append(url);
        }
    }
    QFuture<QList<std::shared_ptr<Project>>> made = makeFoldersAside(available);
    if (const auto main = getDefault())
        main->loadNotes(false);
    if (const auto trash = getDefaultTrash())
        trash->loadNotes(false);
    // Bookmarks load after the main folder and the trash, while the cached folders are still being
    // made aside.
    for (const auto &project : getProjects()) {
        if (project->isBookmark)
            project->loadNotes(false);
    }
    // Nothing here needs the tree linked before the end: folders are only appended, so linking
    // once gives what linking after each folder gives.
    insertCachedTree(available, made);
    // Comes last, when the cached folders have been registered too.
    loadProjectRelations();
}
