#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

namespace {
bool isAtOrBelow(const QString &path, const QString &folder) {
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// Attachment folders and cloud placeholders, by the folder's own name.
bool isAttachmentFolderName(const QString &name) {
    return name == QLatin1String("i") || name == QLatin1String("files") || name == QLatin1String("assets") ||
           name == QLatin1String(".icloud");
}

// Hidden folders (".git", ".Trash", ".cache", ...), the trash and anything inside a TextBundle.
bool isRefusedComponent(const QString &component) {
    return component.startsWith(u'.') || component == QLatin1String("Trash") ||
           component.endsWith(QLatin1String(".textbundle"));
}
}

bool Storage::isRefusedFolder(const QUrl &url) const {
    const QString path = standardizedPath(url);
    if (isAttachmentFolderName(lastPathComponent(standardized(url))))
        return true;
    if (trashURL && isAtOrBelow(path, standardizedPath(*trashURL)))
        return true;
    // Only the part below the root that holds the folder counts: a root may itself lie inside
    // a hidden folder. A folder outside every root is judged by its own name.
    QString base;
    for (const auto &project : getProjects()) {
        if (!project->isDefault && !project->isBookmark)
            continue;
        const QString rootPath = standardizedPath(project->url);
        if (isAtOrBelow(path, rootPath) && rootPath.size() > base.size())
            base = rootPath;
    }
    const QString relative = base.isEmpty() ? lastPathComponent(standardized(url)) : path.mid(base.size());
    const QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(components.cbegin(), components.cend(), isRefusedComponent);
}

std::optional<QList<std::shared_ptr<Project>>> Storage::registerFolders(
    const QUrl &url, bool bookmark, QList<std::shared_ptr<Project>> &registered,
    const std::function<QList<std::shared_ptr<Project>>()> &make) {
    {
        const std::lock_guard lock(projectsLock);
        if (projectExist(url))
            return std::nullopt;
        // An added root is judged by nothing above it.
        if (bookmark ? isAttachmentFolderName(lastPathComponent(standardized(url))) : isRefusedFolder(url))
            return std::nullopt;
    }
    // Made without the lock: making scans the disk, and at start-up other threads make them.
    const QList<std::shared_ptr<Project>> made = make ? make() : makeFolders(url, bookmark);
    const std::lock_guard lock(projectsLock);
    if (projectExist(url))
        return std::nullopt;
    for (const auto &folder : made) {
        if (projectExist(folder->url))
            continue;
        insertProject(folder);
        registered.append(folder);
    }
    return made;
}

QList<std::shared_ptr<Project>> Storage::makeFolders(const QUrl &url, bool bookmark) {
    QList<std::shared_ptr<Project>> made;
    made.append(std::make_shared<Project>(standardized(url), std::nullopt, false, nullptr, false, bookmark));
    made.append(made.first()->getProjectsFSAndMemoryDiff().added);
    return made;
}

std::optional<QList<std::shared_ptr<Project>>> Storage::insert(const QUrl &url, bool bookmark, bool cacheOnly) {
    QList<std::shared_ptr<Project>> registered;
    const auto made = registerFolders(url, bookmark, registered);
    if (!made)
        return std::nullopt;
    // Notes load outside the folder lock, so readers of the folder list do not wait for the disk.
    for (const auto &folder : registered)
        folder->loadNotes(cacheOnly);
    loadProjectRelations();
    return made;
}

namespace {
// Beyond a few threads they mostly wait for each other to grow their heaps. One processor stays
// with the main loop, which shows the rows and answers keys while the notes load.
int loadingThreadLimit() {
    return std::clamp(QThread::idealThreadCount() - 1, 1, 8);
}
std::atomic<int> noteReadingThreads{loadingThreadLimit()};
}

QThreadPool &Storage::loadingThreads() {
    static QThreadPool pool;
    static std::once_flag sized;
    std::call_once(sized, [] {
        pool.setMaxThreadCount(loadingThreadLimit());
        // The threads end with the application, before the per-thread data Qt keeps for them
        // (font caches among others) is torn down.
        qAddPostRoutine([] { loadingThreads().waitForDone(); });
    });
    return pool;
}

void Storage::setNoteReadingThreads(int count) {
    noteReadingThreads.store(std::clamp(count, 1, loadingThreadLimit()));
}

int Storage::noteReadingThreadCount() {
    return noteReadingThreads.load();
}

QFuture<QList<std::shared_ptr<Project>>> Storage::makeFoldersAside(const QList<QUrl> &tree) {
    return QtConcurrent::mapped(&loadingThreads(), tree, [](const QUrl &url) { return makeFolders(url, false); });
}

namespace {
// A folder's notes cache, read by the first thread to claim it: a loading thread, or the thread
// that registers the folders rather than wait for one.
class CacheRead {
public:
    explicit CacheRead(std::shared_ptr<Project> folder) : m_folder(std::move(folder)) {}

    // Reads the cache unless a thread claimed it already; true when this call read it.
    bool claim() {
        if (m_claimed.exchange(true))
            return false;
        std::optional<QList<std::shared_ptr<Note>>> notes = m_folder->notesFromCache();
        {
            const std::lock_guard guard(m_lock);
            m_notes = std::move(notes);
            m_done = true;
        }
        m_read.notify_all();
        return true;
    }

    bool isDone() {
        const std::lock_guard guard(m_lock);
        return m_done;
    }

    // The notes read, read here when no thread has claimed them yet.
    std::optional<QList<std::shared_ptr<Note>>> take() {
        claim();
        std::unique_lock guard(m_lock);
        m_read.wait(guard, [this] { return m_done; });
        return std::move(m_notes);
    }

private:
    const std::shared_ptr<Project> m_folder;
    std::atomic<bool> m_claimed{false};
    std::mutex m_lock;
    std::condition_variable m_read;
    bool m_done = false;
    std::optional<QList<std::shared_ptr<Note>>> m_notes;
};
}

void Storage::insertCachedTree(const QList<QUrl> &tree, QFuture<QList<std::shared_ptr<Project>>> &made) {
    // Making each folder (a disk scan) and reading its notes cache is most of a start from the
    // caches, and each folder's is its own: they run side by side on the loading threads, while
    // this thread registers the folders in the tree's order and their notes in the same order as
    // soon as each cache is read. Rather than wait, this thread reads caches no loading thread
    // has taken yet: with a single loading thread or a busy one, the caches would wait for it.
    QList<std::shared_ptr<Project>> registered;
    QList<std::shared_ptr<CacheRead>> caches;
    qsizetype loaded = 0;
    const auto loadNext = [&] {
        registered.at(loaded)->loadNotes(Project::NotesRead{caches.at(loaded)->take(), {}, std::nullopt}, true);
        ++loaded;
    };
    const auto loadReadNotes = [&] {
        while (loaded < registered.size() && caches.at(loaded)->isDone())
            loadNext();
    };
    const auto readOne = [&] {
        for (qsizetype k = loaded; k < caches.size(); ++k) {
            if (caches.at(k)->claim())
                return true;
        }
        return false;
    };
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const qsizetype before = registered.size();
        registerFolders(tree.at(i), false, registered, [&] {
            // Notes whose caches are read already go in while the folder is still being made.
            while (!made.isResultReadyAt(int(i))) {
                loadReadNotes();
                if (!readOne())
                    break;
            }
            return made.resultAt(int(i));
        });
        for (qsizetype k = before; k < registered.size(); ++k) {
            auto read = std::make_shared<CacheRead>(registered.at(k));
            caches.append(read);
            loadingThreads().start([read] { read->claim(); });
        }
        loadReadNotes();
    }
    made.waitForFinished();
    while (loaded < registered.size()) {
        while (!caches.at(loaded)->isDone() && readOne()) {
        }
        loadNext();
    }
}

void Storage::loadProjectRelations() {
    const std::lock_guard lock(projectsLock);
    for (const auto &folder : std::as_const(projects)) {
        const auto candidate = getProjectBy(deletingLastPathComponent(folder->url));
        if (!candidate || candidate == folder || folder->isTrash || folder->isBookmark)
            continue;
        folder->parent = candidate;
        const bool linked = std::any_of(candidate->child.cbegin(), candidate->child.cend(),
                                        [&](const auto &child) { return child->url == folder->url; });
        if (!linked)
            candidate->child.append(folder);
        std::stable_sort(candidate->child.begin(), candidate->child.end(),
                         [](const auto &a, const auto &b) { return a->settings.priority < b->settings.priority; });
    }
}

void Storage::removeBy(const std::shared_ptr<Project> &project) {
    const QUrl url = project->url;
    const std::lock_guard folders(projectsLock);
    const std::lock_guard notesLock(noteListLock);
    noteIndex.invalidate();
    noteListChangedLocked();
    notes.removeIf([&](const std::shared_ptr<Note> &note) {
        const auto folder = note->project();
        return folder && folder->url == url;
    });
    projects.removeIf([&](const std::shared_ptr<Project> &folder) {
        if (folder->url != url)
            return false;
        projectPaths.remove(standardizedPath(folder->url));
        return true;
    });
    // Left in its parent's list, it would stand in for a folder registered at its path again.
    for (const auto &folder : projects)
        folder->child.removeIf([&](const std::shared_ptr<Project> &child) { return child->url == url; });
}

std::shared_ptr<Project> Storage::getDefaultTrash() const {
    for (const auto &project : getProjects()) {
        if (project->isTrash)
            return project;
    }
    return nullptr;
}

std::shared_ptr<Project> Storage::getProjectBy(const QUrl &url) const {
    const QUrl wanted = standardized(url);
    for (const auto &project : getProjects()) {
        if (project->url == wanted)
            return project;
    }
    return nullptr;
}

std::shared_ptr<Project> Storage::getProjectBySettingsKey(const QString &settingsKey) const {
    for (const auto &project : getProjects()) {
        if (project->settingsKey == settingsKey)
            return project;
    }
    return nullptr;
}

std::shared_ptr<Project> Storage::findParent(const QUrl &url) const {
    return getProjectBy(deletingLastPathComponent(standardized(url)));
}

QList<std::shared_ptr<Project>> Storage::getNonSystemProjects() const {
    QList<std::shared_ptr<Project>> result;
    for (const auto &project : getProjects()) {
        if (!project->isDefault && !project->isTrash)
            result.append(project);
    }
    return result;
}

QList<std::shared_ptr<Project>> Storage::getAvailableProjects() const {
    QList<std::shared_ptr<Project>> result;
    for (const auto &project : getProjects()) {
        if (!project->isDefault && !project->isTrash && project->settings.showInSidebar)
            result.append(project);
    }
    return result;
}

QList<std::shared_ptr<Project>> Storage::getSidebarProjects() const {
    QList<std::shared_ptr<Project>> result;
    for (const auto &project : getProjects()) {
        const std::shared_ptr<Project> parent = project->parent;
        if (project->isBookmark || (parent && parent->isDefault))
            result.append(project);
    }
    std::stable_sort(result.begin(), result.end(), [](const auto &a, const auto &b) { return isBeforeInSidebar(*a, *b); });
    return result;
}

bool Storage::isBeforeInSidebar(const Project &first, const Project &second) {
    if (first.settings.priority != second.settings.priority)
        return first.settings.priority < second.settings.priority;
    return first.label.toLower() < second.label.toLower();
}

QList<std::shared_ptr<Project>> Storage::getSortedProjects() const {
    QList<std::shared_ptr<Project>> result = getProjects();
    std::stable_sort(result.begin(), result.end(),
                     [](const auto &a, const auto &b) { return a->url.path() < b->url.path(); });
    return result;
}

QStringList Storage::getProjectPaths() const {
    QStringList paths;
    for (const auto &project : getProjects()) {
        QString path = project->url.path(QUrl::FullyDecoded);
        if (path.startsWith(u'~'))
            path = QDir::homePath() + path.mid(1);
        paths.append(path);
    }
    return paths;
}

QList<std::shared_ptr<Project>> Storage::getGitProjects() const {
    QList<std::shared_ptr<Project>> result;
    for (const auto &project : getProjects()) {
        // Under the folder's lock: the git queue asks while the settings views may edit it.
        if (project->isGitOriginExist())
            result.append(project);
    }
    return result;
}

std::optional<QUrl> Storage::getGitKeysDir() {
    const QString support = StandardFolders::applicationSupport();
    if (support.isEmpty())
        return std::nullopt;
    const QString keys = support + QStringLiteral("/Keys");
    // Private keys live here: nobody else may even list them.
    StandardFolders::ensure(support);
    ::mkdir(QFile::encodeName(keys).constData(), 0700);
    ::chmod(QFile::encodeName(keys).constData(), 0700);
    return QUrl::fromLocalFile(keys);
}

std::shared_ptr<Project> Storage::getCurrentProject() const {
    const auto folders = getProjects();
    return folders.isEmpty() ? nullptr : folders.first();
}
