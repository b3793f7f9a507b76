#pragma once

#include "core/Business/LibraryDiff.h"
#include "core/Business/NoteRegistryIndex.h"
#include "core/Business/NotesDiff.h"
#include "core/Business/NoteSearchIndex.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/SortBy.h"
#include "core/Extensions/FileAttributes.h"
#include "core/OperationQueue.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class Note;
class Operation;
class Project;
class QThreadPool;

// The single registry of the library's folders and notes, kept for the whole process.
//
// Locks: `projectsLock` guards the folder list and `noteListLock` the note list; both are
// recursive. Whoever needs both takes `projectsLock` first. Readers get snapshots copied under
// the lock, so background loading and searching never see a list while it changes.
class Storage {
public:
    // The registry; the first call creates it (restores the roots, registers the default folder,
    // the trash and the bookmarked roots).
    static Storage &shared();

    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // --- Fields read and written directly ---
    // Note file extensions, compared exactly as written.
    QStringList allowedExtensions;
    // The storage root moved from the local Documents folder to the cloud container.
    bool shouldMovePrompt = false;
    // The trash folder, once one is registered; absent when none could be.
    std::optional<QUrl> trashURL;
    bool isCrashedLastTime = false;
    // Virtual folders of the sidebar rows (never registered) and the welcome notes.
    std::shared_ptr<Project> allNotesProject;
    std::shared_ptr<Project> todoProject;
    std::shared_ptr<Project> untaggedProject;
    std::shared_ptr<Project> welcomeProject;
    std::shared_ptr<Note> welcomeNote;

    // --- Roots ---
    // The storage root: the custom folder, else the default storage folder; absent when none.
    static std::optional<QUrl> getRoot();
    // The cloud container's "Documents" folder; there is none on this platform.
    static std::optional<QUrl> getCloudDrive();
    // Registers the bookmarked roots, in order, except style sheets, registered paths and the
    // separate git repositories folder.
    void assignBookmarks(const QList<QUrl> &restored);
    // Start-up load on a background queue: the default folder, the trash, the bookmarked roots,
    // then the folder tree is linked.
    void loadInboxAndTrash();

    // --- Folders ---
    // Every registered folder, in registration order (a snapshot).
    QList<std::shared_ptr<Project>> getProjects() const;
    // Registers the folder unless one with the same path is registered ("Project exist: " then).
    void insertProject(const std::shared_ptr<Project> &project);
    // A registered folder has the path of `url` standardized (exact, case-sensitive).
    bool projectExist(const QUrl &url) const;
    // Registers the folder at `url` and its unregistered subfolders, loads their notes and links
    // the tree; the folders made, the folder itself first. Absent when the folder is registered
    // already or is no note folder (hidden, "Trash", attachment folders, inside a TextBundle),
    // judged by the path components below the root that holds it.
    std::optional<QList<std::shared_ptr<Project>>> insert(const QUrl &url, bool bookmark, bool cacheOnly);
    // Sets every folder's parent and children from the paths; children by priority. A
    // bookmarked root stays a root even inside another folder of the library.
    void loadProjectRelations();
    // Held while the folders' `child` lists are changed or read, so no reader sees one change.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lockFolderTree() const {
        return std::unique_lock(projectsLock);
    }
    // Unregisters the folder and its own notes (not those of its subfolders).
    void removeBy(const std::shared_ptr<Project> &project);

    // The first folder marked default; null when there is none.
    std::shared_ptr<Project> getDefault() const;
    // The first folder marked trash; null when there is none.
    std::shared_ptr<Project> getDefaultTrash() const;
    // The first folder whose URL is equal (same text) to `url`.
    std::shared_ptr<Project> getProjectBy(const QUrl &url) const;
    std::shared_ptr<Project> getProjectBySettingsKey(const QString &settingsKey) const;
    // The folder whose URL is `url` without its last component.
    std::shared_ptr<Project> findParent(const QUrl &url) const;
    QList<std::shared_ptr<Project>> getNonSystemProjects() const;
    // The folders that are neither the default folder nor a trash and show in the sidebar,
    // in registry order.
    QList<std::shared_ptr<Project>> getAvailableProjects() const;
    // Bookmarked roots and children of the default folder, in sidebar order.
    QList<std::shared_ptr<Project>> getSidebarProjects() const;
    // The sidebar order of top-level folders: by priority, then by lower-cased label.
    static bool isBeforeInSidebar(const Project &first, const Project &second);
    // By URL path, ascending.
    QList<std::shared_ptr<Project>> getSortedProjects() const;
    // The paths the file watcher observes.
    QStringList getProjectPaths() const;
    // Folders whose settings name a git origin.
    QList<std::shared_ptr<Project>> getGitProjects() const;
    // The git work of the scheduled backups over the folders that name a remote, one after the
    // other; for the git queue.
    // Pulls each; success leaves a dated line as its git status, a failure its error's text,
    // printed when it is not the one printed for that folder last. `force` has no effect.
    void pullAll(bool force = false);
    // Commits, pulls and pushes each folder that has a repository; the first error ends that
    // folder's turn and is printed (nothing to commit included, so an unchanged folder is
    // neither pulled nor pushed).
    void snapshotGitProjects();
    // Records each folder's clean state, or the text of the error that kept its repository shut
    // as its git status.
    void checkGitState();
    // "Keys" in the application data folder, mode 0700, created when missing (a failure is ignored).
    static std::optional<QUrl> getGitKeysDir();
    // The registered folder that directly holds the file at `url`; null when there is none.
    std::shared_ptr<Project> getProjectByNote(const QUrl &url) const;
    // The first registered folder (the default folder after creation).
    std::shared_ptr<Project> getCurrentProject() const;

    // --- Notes ---
    // Every registered note, in registration order (a snapshot taken under the note-list lock).
    QList<std::shared_ptr<Note>> noteList() const;
    void setNoteList(const QList<std::shared_ptr<Note>> &notes);
    // Registers notes unless a note of the same folder URL and name is registered or comes
    // earlier in the list ("Note already exists: " then).
    void add(const std::shared_ptr<Note> &note);
    void add(const QList<std::shared_ptr<Note>> &notes);
    // A note of the same folder URL and name is registered (not necessarily this object).
    bool contains(const Note &note) const;
    // Takes that very note object out of the registry.
    void removeBy(const std::shared_ptr<Note> &note);
    // The number of registered notes.
    int getNextId() const;
    // Unregisters the notes; with `fsRemove` first moves their files into the trash, or deletes
    // them when `completely` is set or they are in the trash already. A note is unregistered
    // only once its file is gone; the others stay registered and are answered. `completion`
    // gets each moved file's old URL with its new one, or nothing when none moved.
    using RemovedUrls = QHash<QUrl, QUrl>;
    QList<std::shared_ptr<Note>> removeNotes(const QList<std::shared_ptr<Note>> &notes, bool fsRemove = true,
                                             bool completely = false,
                                             const std::function<void(const std::optional<RemovedUrls> &)> &completion = {});
    // Registers the note file that appeared at `url` (read with its tags and dates); null when
    // nothing is there, a note has the URL already (letter case counts), no folder holds it or a
    // TextBundle is not complete yet.
    std::shared_ptr<Note> importNote(const QUrl &url);

    // Lookups; where several notes match, the first in registration order.
    // The first registered note whose file path equals the standardized URL's path; both
    // lower-cased first when `caseSensitive` is false.
    std::shared_ptr<Note> getBy(const QUrl &url, bool caseSensitive = true) const;
    // Builds the lookup `getBy` reads ahead of its first use, which may be on the main thread;
    // off the main thread, as it reads every note.
    void indexPaths() const;
    std::shared_ptr<Note> getByName(const QString &name) const;
    // Title (or file name) equal ignoring case, outside the trash, other than `exclude`.
    std::shared_ptr<Note> getByTitle(const QString &title, const Note *exclude = nullptr) const;
    std::shared_ptr<Note> getByFileName(const QString &fileName, const Note *exclude = nullptr) const;
    std::shared_ptr<Note> getByTitleOrName(const QString &titleOrName) const;
    // Titles beginning with the text, ignoring case; notes in the trash included.
    QList<std::shared_ptr<Note>> getByStartWith(const QString &startWith) const;
    // Titles containing the text, ignoring case, outside the trash.
    QList<std::shared_ptr<Note>> getByContains(const QString &contains) const;
    // The first note whose path ends with the text, exactly.
    std::shared_ptr<Note> getByUrl(const QString &endsWith) const;
    // The notes of that folder itself, not of its subfolders.
    QList<std::shared_ptr<Note>> getNotesBy(const Project &project) const;
    QList<std::shared_ptr<Note>> getPinned() const;
    QList<std::shared_ptr<Note>> getAllTrash() const;

    // --- Which files are notes ---
    // An allowed extension exactly as written, or a plain-text type; never inside a folder whose
    // name begins with ".".
    static bool isValidNote(const QUrl &url);
    // Whether a file of this name is a note by its extension alone.
    static bool hasNoteExtension(const QString &fileName);
    // A plain-text file of at most 99,999,999 bytes.
    static bool isValidUTI(const QUrl &url);
    // The same with the file's attributes read already.
    static bool isValidUTI(const QUrl &url, const std::optional<FileAttributes> &found);

    // --- Ordering and the current search query ---
    // The notes in list order for `query` (the current query when absent): pinned first, by the
    // query's key and direction, and with a search text the notes whose title or file name
    // matches it ahead. Sorts snapshots of the keys; when `operation` is cancelled the sort
    // stops early and its order is of no use.
    QList<std::shared_ptr<Note>> sortNotes(const QList<std::shared_ptr<Note>> &noteList,
                                           const Operation *operation = nullptr,
                                           const std::optional<SearchQuery> &query = std::nullopt) const;
    // A snapshot of the current search query.
    SearchQuery searchQuery() const;
    // Stores a snapshot of `value` with its sort key and direction resolved from the selected
    // folder, the sidebar row's virtual folder or the global settings.
    void setSearchQuery(const SearchQuery &value);
    SortBy getSortByState() const;
    // The registered notes that fit `query`, in registration order. Cheap to repeat for each
    // keystroke: only notes changed since the last search are read again. When `operation` is
    // cancelled it stops early and its answer is of no use.
    QList<std::shared_ptr<Note>> filterNotes(const SearchQuery &query, const Operation *operation = nullptr) const;
    // The same in list order, as sortNotes would give it, from keys the filter keeps beside its
    // copy of every note: what a keystroke's rebuild of the list asks for.
    QList<std::shared_ptr<Note>> filterAndSortNotes(const SearchQuery &query, const Operation *operation = nullptr) const;
    // Brings the filter's copy of every note up to date off the main thread, so that the next
    // keystroke finds it ready: the start-up stages call it once they read every text.
    void refreshSearchIndex() const;

    // --- Caches ---
    // The application's own cache folder, created when missing; absent when it cannot be.
    static std::optional<QUrl> getCacheDir();

    // Run once while the registry is made: after an unclean exit this program's cache files go.
    void removeCachesIfCrashed();
    // Every folder's notes cache, then the folder tree cache.
    void saveProjectsCache();
    // The non-system folders, parents before their subfolders, into "sidebarTree".
    void saveCachedTree();
    // Absent when there is no readable tree cache.
    std::optional<QList<QUrl>> getCachedTree() const;
    void removeCachedTree();
    // Takes the folder and everything below it out of the tree cache.
    void cleanCachedTree(const QUrl &url);
    // "projects.state" in the application data folder: the expanded folders.
    void saveProjectsExpandState();
    void restoreProjectsExpandState();
    // Every note is restyled when next shown.
    void resetCacheAttributes();

    // --- Reconciling with the disk ---
    // Folders that appeared or vanished under the default folder and the bookmarked roots; the
    // added ones are registered and linked with their notes, the removed ones stay registered.
    LibraryDiff getProjectDiffs();
    // Reads every registered note's text and tags, side by side on the loading threads; notes
    // not started once `operation` is cancelled are left.
    void loadNotesContent(const Operation *operation = nullptr);
    // Every registered folder against its files, in order (Project::checkNotesCacheDiff), with
    // the notes all folders leave to read read in one pass on the loading threads; the folders'
    // differences in their order. A cancelled operation stops it, and what it gives is then of
    // no use.
    QList<NotesDiff> checkNotesCacheDiffs(bool isGit, const Operation *operation = nullptr);
    // Loads each note with its tags (one whose file is as its last load read it stays as it is,
    // Note::loadIfChanged) and each of `reloaded` again from scratch, on the loading
    // threads, each note once; notes not started once `operation` is cancelled are left as they
    // are. Each note's load touches that note alone.
    static void readNotes(const QList<std::shared_ptr<Note>> &loaded, const QList<std::shared_ptr<Note>> &reloaded,
                          const Operation *operation = nullptr);
    // Whether readNotes reads side by side on the loading threads (one fewer than the machine's
    // processors, at most 8: the default) or, given one, one note after the other on the calling
    // thread.
    static void setNoteReadingThreads(int count);
    static int noteReadingThreadCount();
    // Takes those very note objects out of the registry, in one pass.
    void removeBy(const QList<std::shared_ptr<Note>> &removed);

    // --- Welcome notes ---
    // On a first start (setting "welcome2026"): copies the welcome notes into a new "Welcome"
    // folder of the default folder, registers it with its notes and remembers it as
    // welcomeProject and "1. Introduction" as welcomeNote.
    // An existing "Welcome" folder means the copy was made: nothing happens then.
    void checkWelcome();

    // Pins are kept in the notes caches only; there is nowhere else to save them.
    void saveCloudPins() {}
    void loadPins(const QList<std::shared_ptr<Note>> &) {}
    // There is no shared key-value store to take pins from: both lists are always empty.
    std::pair<QList<std::shared_ptr<Note>>, QList<std::shared_ptr<Note>>> restoreCloudPins() const { return {}; }

    // --- Upload paths and publishing ids ---
    // Stores the remote paths of published notes (of at least two characters) by note URL in
    // "sftpUploadBookmarksData", a JSON object from URL to path.
    void saveUploadPaths();
    // Gives the registered notes named there (letter case aside) their saved paths.
    void restoreUploadPaths();
    // Once: moves an old "uploadKey" out of the plain settings and hands the ids of
    // "apiBookmarksData" to notes that have none yet.
    void migrationAPIIds();
    // ".revisions" in the application data folder (a private temporary folder without one).
    static QUrl getRevisionsHistoryDocumentsSupport();

    // --- Unlocked copies of encrypted notes ---
    // A new, empty folder "Encryption/<UUID>" in the private temporary folder (mode 0700), the
    // UUID upper-case; absent when it cannot be made.
    std::optional<QUrl> makeTempEncryptionDirectory() const;
    // Removes "Encryption" with every unlocked copy in it: at start-up what a previous run left
    // behind, at termination what this one made.
    // Needs no registry, so start-up may call it first.
    static void removeTempEncryptionDirectory();

    // --- Writers (the two queues are the last fields) ---
    // The pause after each queued note write: one second, so that the file-system events of
    // the write pass before the note may be reloaded. Tests put a controllable pause in.
    void writerPause() const;
    void setWriterPause(std::function<void()> pause);
    // A note's last write failed, or a write succeeded after a failure (its lastSaveError
    // changed): the note is listed or struck off, then the observer hears of it, on the thread
    // that wrote.
    void noteSaveOutcomeChanged(const std::shared_ptr<Note> &note);
    // The notes that still exist and whose text is not on the disk, in the order they failed;
    // registered or not (a new note whose first write failed is not).
    QList<std::shared_ptr<Note>> getNotesNotSaved() const;
    void setSaveOutcomeObserver(std::function<void(const std::shared_ptr<Note> &)> observer);

    // --- Trash ---
    // A free place in the trash folder for the item: its own name, else "<base>_0.<ext>",
    // "<base>_1.<ext>" and so on. Absent without a trash folder. Creates nothing.
    std::optional<QUrl> trashItem(const QUrl &url) const;

    // Remembers a path that inline images are shown from; a folder there with no note files
    // (and a relative path given as `srcPath`) is hidden from the library.
    void hideImages(const QString &directory, const QString &srcPath);

private:
    Storage();
    // The creation steps; run once, after the registry exists, since folders refer back to it.
    void create();
    void assignTrash(const QUrl &root);
    // Why a folder may not join the library, judged below the root that holds it.
    bool isRefusedFolder(const QUrl &url) const;
    void updateSortBy(SearchQuery &query) const;
    bool containsTextFiles(const QStringList &names) const;
    // What insert does before loading notes: the folders made, absent as for insert; those it
    // registered are appended to `registered`.
    // `make` makes the folders instead of makeFolders, when given.
    std::optional<QList<std::shared_ptr<Project>>> registerFolders(
        const QUrl &url, bool bookmark, QList<std::shared_ptr<Project>> &registered,
        const std::function<QList<std::shared_ptr<Project>>()> &make = {});
    // The folder at `url` and every folder found below it on the disk, none registered.
    static QList<std::shared_ptr<Project>> makeFolders(const QUrl &url, bool bookmark);
    // Threads of the start-up load.
    static QThreadPool &loadingThreads();
    // makeFolders for each folder of the tree on the loading threads, results in the tree's order.
    static QFuture<QList<std::shared_ptr<Project>>> makeFoldersAside(const QList<QUrl> &tree);
    // As insert(url, false, true) for each folder of the cached tree, in its order, with the
    // folders `made` by makeFoldersAside(tree).
    void insertCachedTree(const QList<QUrl> &tree, QFuture<QList<std::shared_ptr<Project>>> &made);

    // Guards `imagesPaths`.
    mutable std::mutex imagesPathsLock;
    QStringList imagesPaths;

    // Guards `projects`: background loading reads it while the main thread registers folders.
    mutable std::recursive_mutex projectsLock;
    QList<std::shared_ptr<Project>> projects;
    // The standardized paths of `projects` (a folder's URL never changes), for projectExist.
    QSet<QString> projectPaths;

    // Guards `notes`; recursive so a scan may register or look up on the same thread.
    mutable std::recursive_mutex noteListLock;
    QList<std::shared_ptr<Note>> notes;
    // Lookups into `notes`; guarded by `noteListLock` too.
    mutable NoteRegistryIndex noteIndex;
    // Moves on with every change of `notes` (under `noteListLock`), for the filter's index.
    std::uint64_t notesRevision = 0;
    // Under `noteListLock`, after every change of `notes`.
    void noteListChangedLocked();
    // Has its own lock: a search copies the list and then works without holding the registry.
    mutable NoteSearchIndex searchIndex;
    // A copy of `notes` for the filter, with the revision it was taken at.
    std::pair<std::shared_ptr<const NoteSearchIndex::NoteList>, std::uint64_t> noteListSnapshot() const;
    // The last copy, handed out again until `notes` changes: every keystroke would copy the whole
    // list, taking a count of each of thousands of notes. Dropped at the change, so that it keeps
    // no removed note alive.
    mutable std::shared_ptr<const NoteSearchIndex::NoteList> lastSnapshot;

    mutable std::mutex searchQueryLock;
    SearchQuery currentSearchQuery;

    mutable std::mutex writerPauseLock;
    std::function<void()> customWriterPause;

    // Guards the two below.
    mutable std::mutex notSavedLock;
    QList<std::weak_ptr<Note>> notSaved;
    std::function<void(const std::shared_ptr<Note> &)> saveOutcomeObserver;
    // Strikes the note (and notes gone) off `notSaved`, under notSavedLock.
    void strikeOffNotSaved(const std::shared_ptr<Note> &note);

public:
    // Last, so that they are destroyed first: their operations use the rest of the registry.
    // Plain notes are written here, one at a time, each write followed by a settling pause.
    OperationQueue plainWriter{QStringLiteral("plainWriter"), 1};
    // Unlocked encrypted notes are packed again here, one at a time.
    OperationQueue ciphertextWriter{QStringLiteral("ciphertextWriter"), 1};
};
