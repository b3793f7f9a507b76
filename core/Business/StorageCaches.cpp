// The registry's derived files: notes caches, the folder tree cache and the expansion state.
#include "core/Business/Storage.h"

#include "core/Business/FolderDepthOrder.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Extensions/SearchFolding.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PrivateTempFolder.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUuid>


#include <sys/stat.h>

namespace {
// Keeps two small files that the next start reads back: the folder tree in the cache folder and
// the expanded folders in the application data folder. Both are JSON arrays of file URLs that
// share one encoder, one strict decoder and one atomic writer. After an unclean exit the cache
// files are dropped, while the expansion state lies outside that folder and survives. An
// unreadable file counts as absent, so readers must tell that from an empty list.
const QString kTreeName = QStringLiteral("sidebarTree");
const QString kExpandStateName = QStringLiteral("projects.state");

QByteArray encodeUrls(const QList<QUrl> &urls) {
    QJsonArray array;
    for (const QUrl &url : urls)
        array.append(url.toString(QUrl::FullyEncoded));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A JSON array of file URLs; anything else reads as no list.
std::optional<QList<QUrl>> decodeUrls(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return std::nullopt;
    QList<QUrl> urls;
    for (const QJsonValue &value : document.array()) {
        // One bad entry rejects the whole list, so callers never act on part of a tree. An empty
        // array is still a valid, empty list.
        if (!value.isString())
            return std::nullopt;
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        urls.append(url);
    }
    return urls;
}

bool writeAtomically(const QString &path, const QByteArray &data) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(). When an
    // earlier step fails, the destructor discards the temporary file and the previous content
    // stays.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// Only what this program writes into its cache folder: notes caches (an MD5 name) and the tree.
bool isOwnCacheFile(const QString &name) {
    static const QRegularExpression notesCache(QStringLiteral("^[0-9a-f]{32}\\.cache$"));
    return name == kTreeName || notesCache.match(name).hasMatch();
}

QString treePath(const QUrl &cacheDir) {
    return cacheDir.toLocalFile() + u'/' + kTreeName;
}

std::optional<QString> expandStatePath() {
    // With no application data folder there is no path, and saving and restoring the expansion
    // state both do nothing.
    const QString folder = StandardFolders::applicationSupport();
    if (folder.isEmpty())
        return std::nullopt;
    return folder + u'/' + kExpandStateName;
}
}

void Storage::removeCachesIfCrashed() {
    if (UserDefaultsManagement::crashedLastTime()) {
        removeCachedTree();
        if (const auto folder = getCacheDir()) {
            // The folder may hold others' files too: only ours go.
            QDir dir(folder->toLocalFile());
            const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QString &name : names) {
                if (isOwnCacheFile(name))
                    dir.remove(name);
            }
        }
    }
    // The flag has to be read before it is set below. It then stays set during the run, so a run
    // that ends without clearing it looks like a crash to the next start.
    isCrashedLastTime = UserDefaultsManagement::crashedLastTime();
    UserDefaultsManagement::setCrashedLastTime(true);
}

void Storage::saveProjectsCache() {
    for (const auto &project : getProjects())
        project->saveCache();
    saveCachedTree();
}

void Storage::saveCachedTree() {
    const auto folder = getCacheDir();
    if (!folder)
        return;
    QList<QUrl> urls;
    QSet<QString> seen;
    // Start-up registers folders in the order of this list, so parents have to come first. Where
    // two folders share a decoded path, the first one is kept.
    for (const auto &project : shallowestFirst(getNonSystemProjects())) {
        const QString path = project->url.path(QUrl::FullyDecoded);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        urls.append(project->url);
    }
    if (writeAtomically(treePath(*folder), encodeUrls(urls)))
        Log::line(QStringLiteral("B. Sidebar tree caching is finished"));
    else
        Log::line(QStringLiteral("Sidebar caching error"));
}

std::optional<QList<QUrl>> Storage::getCachedTree() const {
    const auto folder = getCacheDir();
    if (!folder)
        return std::nullopt;
    return decodeUrls(treePath(*folder));
}

void Storage::removeCachedTree() {
    if (const auto folder = getCacheDir())
        QFile::remove(treePath(*folder));
}

void Storage::cleanCachedTree(const QUrl &url) {
    const auto listed = getCachedTree();
    if (!listed)
        return;
    // Whole components: removing /n/a keeps its sibling /n/ab.
    const QString removed = foldForSearch(url.path(QUrl::FullyDecoded));
    // The root "/" already ends with a slash; adding another would give "//", which no path below
    // it begins with.
    const QString below = removed.endsWith(u'/') ? removed : removed + u'/';
    QList<QUrl> kept;
    for (const QUrl &item : *listed) {
        const QString path = foldForSearch(item.path(QUrl::FullyDecoded));
        if (path != removed && !path.startsWith(below))
            kept.append(item);
    }
    const auto folder = getCacheDir();
    if (!folder || !writeAtomically(treePath(*folder), encodeUrls(kept)))
        Log::line(QStringLiteral("Sidebar caching error"));
}

void Storage::saveProjectsExpandState() {
    const auto path = expandStatePath();
    // The folder must exist first, as QSaveFile creates no directories.
    if (!path || !StandardFolders::ensure(StandardFolders::applicationSupport()))
        return;
    // With nothing expanded an empty array is written, which collapses every folder on restore.
    QList<QUrl> urls;
    for (const auto &project : getProjects()) {
        if (project->isExpanded)
            urls.append(project->url);
    }
    writeAtomically(*path, encodeUrls(urls));
}

void Storage::restoreProjectsExpandState() {
    const auto path = expandStatePath();
    if (!path)
        return;
    const auto urls = decodeUrls(*path);
    if (!urls)
        return;
    // URLs are compared exactly, without the folding cleanCachedTree uses. Registered folders not
    // listed are collapsed, whereas a missing or unreadable file leaves their state untouched.
    const QSet<QUrl> expanded(urls->cbegin(), urls->cend());
    for (const auto &project : getProjects())
        project->isExpanded = expanded.contains(project->url);
}

void Storage::resetCacheAttributes() {
    // Only the remembered hash is cleared here, so the cost of restyling is spread over the notes
    // as they are shown.
    for (const auto &note : noteList())
        note->setCacheHash(std::nullopt);
}

