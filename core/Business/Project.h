#pragma once

#include "core/Business/FoldersDiff.h"
#include "core/Business/NoteMeta.h"
#include "core/Business/NotesDiff.h"
#include "core/Business/ParentLink.h"
#include "core/Business/ProjectSettings.h"
#include "core/Git/CommitsCache.h"
#include "core/Git/GitDirectoryLock.h"
#include "core/Git/RepositoryAction.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class Branch;
class GitProgress;
class Note;
class Repository;
class Signature;
class SshKeyHandler;
class Storage;

// One item directly inside a folder that counts as a note, with its file dates (the distant past
// for a date the file system cannot give).
struct DocumentEntry {
    QUrl url;
    QDateTime modificationDate;
    QDateTime creationDate;
};

// One note folder of the library: the storage root, the trash, a folder below them, a bookmarked
// root or a virtual folder standing for a sidebar item. The registry owns folders for the whole
// process; notes hold their folder. Two folders are the same folder when their URLs are equal.
// Made with std::make_shared: loading notes hands the folder itself to them.
class Project : public std::enable_shared_from_this<Project> {
public:
    // `url` is kept standardized; without a label the folder is named by its last path component.
    // Reads the folder's settings archive when there is one.
    Project(const QUrl &url, const std::optional<QString> &label = std::nullopt, bool isTrash = false,
            std::shared_ptr<Project> parent = nullptr, bool isDefault = false, bool isBookmark = false,
            bool isVirtual = false);
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    Storage &storage;
    // Fixed for the folder's life: the registry's lookups rely on it.
    const QUrl url;
    QString label;
    bool isTrash = false;
    // There is no cloud container on this platform.
    bool isCloudDrive = false;
    // Set when the tree is linked; the folder above does not stay alive for its children.
    ParentLink parent;
    bool isDefault = false;
    bool isVirtual = false;
    bool isBookmark = false;
    ProjectSettings settings;
    // Set by the comparison with the disk on a background queue, read when the caches are saved.
    std::atomic<bool> isReadyForCacheSaving = false;
    std::atomic<bool> isNeededCacheValidation = false;
    // Changed and read under the registry's folder lock (Storage::lockFolderTree()).
    QList<std::shared_ptr<Project>> child;
    bool isExpanded = false;
    bool isEncrypted = false;
    // Of an unlocked encrypted folder; memory only.
    std::optional<QString> password;
    QString settingsKey;
    // Per commit, the paths it changed; shared by history requests and the caching run.
    CommitsCache commitsCache;
    bool isCleanGit = false;
    // Main thread only; the git work sets it through setGitStatus().
    std::optional<QString> gitStatus;
    bool isActiveGit = false;

    // --- Label and place in the tree ---
    // Sets the label (the given one, else the last path component) and applies the defaults of
    // a folder named "Welcome" that has no order of its own.
    void loadLabel(const std::optional<QString> &label);
    // The root of this folder's chain (a default folder or bookmarked root is its own).
    std::shared_ptr<Project> getParent();
    // The folder and every folder above it show their notes in the list of all notes.
    bool isVisibleInCommon() const;
    // Labels from the root down, joined by " › ".
    QString getNestedLabel() const;
    QString getFullLabel() const;
    bool isExpandable() const;
    // The folder and all folders below it, depth first, the folder itself first.
    QList<std::shared_ptr<Project>> getAllChild();
    // Distinct tags of the folder's own notes, in no particular order.
    QStringList getAllTags() const;
    // Labels of the folders from below the root down to this one, joined by "/"; a root gives "".
    QString getNestedPath() const;

    // --- Encryption ---
    // The empty marker file ".encrypt" in the folder: present while the folder is encrypted.
    QUrl getEncryptionStatusFilePath() const;
    bool getEncryptionStatus() const;
    // Encrypted and without a password.
    bool isLocked() const;
    // Encrypts every note of the folder itself and forgets the password; the notes encrypted.
    // The marker is written only when every note was encrypted, so a folder never claims to be
    // encrypted while plain notes remain: the others are logged, stay plain and are added to
    // `failures` with their reasons.
    QList<std::shared_ptr<Note>> encrypt(const QString &password,
                                         QList<std::pair<std::shared_ptr<Note>, QString>> *failures = nullptr);
    // The notes decrypted; the marker goes once no note of the folder is encrypted any more.
    QList<std::shared_ptr<Note>> decrypt(const QString &password);
    // (all notes of the folder, the notes unlocked); the password is kept when it fits one.
    std::pair<QList<std::shared_ptr<Note>>, QList<std::shared_ptr<Note>>> unlock(const QString &password);
    // The notes locked; the password is forgotten whatever the outcome.
    QList<std::shared_ptr<Note>> lock();

    // --- Files of the folder ---
    bool fileExist(const QString &fileName, const QString &ext) const;
    // A registered note whose URL matches regardless of case decides which file is meant.
    bool fileExistCaseInsensitive(const QString &fileName, const QString &ext) const;
    // Failures are logged; nothing reaches the caller.
    void create() const;
    void remove() const;

    // --- Keys and the settings archive ---
    QString getSettingsKey() const;
    // "es.quirn.project-settings" and the settings key: the archive's file name.
    QString getLongSettingsKey() const;
    // Writes the archive; the secrets go to the secret store, never into the file.
    void saveSettings();
    // The archived record with its private key from the secret store; absent when there is no
    // archive or it is not a settings archive. Moves secrets an older archive still holds.
    std::optional<ProjectSettings> getSettings();
    void reloadSettings();
    QString getMd5CheckSum() const;
    QString getPathChecksum() const;
    // Absent: there is no cloud container here.
    std::optional<QString> getRelativePath() const;

    // --- Notes cache ---
    std::optional<QUrl> getCacheURL() const;
    // Writes nothing until the folder has been compared with the disk.
    void saveCache() const;
    void removeCache() const;
    std::optional<QList<NoteMeta>> loadCache() const;
    // The cache file's records of `formerUrl` and of the record's URL give way to `record`, now:
    // a note just encrypted leaves no title or preview in the file until the next full save. A
    // folder without a readable cache file is left alone; the folder need not be compared yet.
    void replaceCacheRecord(const QUrl &formerUrl, const NoteMeta &record) const;
    // The folder's notes from its cache, else (unless `cacheOnly`) from its files; registered.
    QList<std::shared_ptr<Note>> loadNotes(bool cacheOnly);
    // The notes of the cache, made for this folder but not registered; absent without a cache
    // that can be read. Changes nothing shared, so folders may read theirs side by side.
    std::optional<QList<std::shared_ptr<Note>>> notesFromCache();
    // What loadNotes(cacheOnly) registers, read the same way but not registered: the cache's
    // notes, else the files' or why the folder could not be listed. Changes nothing shared, so
    // folders may read theirs side by side.
    struct NotesRead {
        std::optional<QList<std::shared_ptr<Note>>> cached;
        QList<std::shared_ptr<Note>> fetched;
        std::optional<QString> listingError;
    };
    NotesRead readNotes(bool cacheOnly);
    // Registers what readNotes() read, or a cache read by notesFromCache(), as loadNotes(cacheOnly) does.
    QList<std::shared_ptr<Note>> loadNotes(NotesRead read, bool cacheOnly);

    // --- Notes on the disk ---
    // Throw PosixError when the folder cannot be listed: that is not an empty folder.
    QList<DocumentEntry> fetchAllDocuments(const QUrl &at) const;
    // New, unregistered notes for the note files directly in the folder; TextBundles without
    // their text file are left out.
    QList<std::shared_ptr<Note>> fetchNotes();

    // --- Reconciling with the disk ---
    // Registers the notes whose files appeared, unregisters those whose files are gone, reloads
    // those whose files changed; then the cache may be written. A folder that cannot be listed
    // changes nothing and reports nothing.
    NotesDiff checkFSAndMemoryDiff();
    // Compares with the disk when `isGit` or the notes came from the cache; else trusts the list
    // and loads each note's text.
    NotesDiff checkNotesCacheDiff(bool isGit);

    // checkNotesCacheDiff in steps, so that many folders' notes are read in one pass: the
    // comparison, which leaves the notes to read; then, once they are read, the registration of
    // the new ones and the report (and its log line).
    struct PendingNotesDiff {
        NotesDiff diff;
        // Compared with the disk; else the list was trusted.
        bool compared = false;
        // False when the folder could not be listed: nothing changes then.
        bool listed = true;
        // To load with their tags, and to load again from scratch (their files changed).
        QList<std::shared_ptr<Note>> toLoad;
        QList<std::shared_ptr<Note>> toReload;
    };
    PendingNotesDiff beginNotesCacheDiff(bool isGit);
    NotesDiff reportNotesCacheDiff(PendingNotesDiff pending);
    // Registers nothing: the added folders are new, unlinked records.
    FoldersDiff getProjectsFSAndMemoryDiff();
    void loadNotesContent();
    void saveNotesPreview();
    void loadNotesPreview();
    void saveWebAPI();
    // (given, cleared); absent when the settings keep no publishing ids.
    std::optional<std::pair<QList<std::shared_ptr<Note>>, QList<std::shared_ptr<Note>>>> loadWebAPI();

    // --- Child folders ---
    // Registered descendants through `child`, each before its own children.
    QList<std::shared_ptr<Project>> getChildProjects() const;
    // Registered folders whose path lies below this one (ignoring case and diacritics), shallowest first.
    QList<std::shared_ptr<Project>> getChildProjectsByURL() const;
    // The registered notes whose folder has this folder's path.
    QList<std::shared_ptr<Note>> getNotes() const;
    // Notes of this folder whose images include a file with the path of `contains`.
    int countNotes(const QUrl &contains, const Note *excluding = nullptr) const;
    // Where the revision history of this folder's notes is kept; nothing is created.
    QUrl getHistoryURL() const;
    static bool isCloudDriveFolder(const QUrl &url);
    // The directories below the folder that may be note folders; absent when it cannot be listed.
    std::optional<QList<QUrl>> fetchAllDirectories() const;

    // --- Git repository: where it lives, its state, creation, clone and removal ---
    // The folder's git directory: with `separateRepo` on, the folder's own ".git"; else
    // "<first four hex digits of the MD5 of the folder's path> - <label>.git" in the repositories
    // folder, with "core.worktree" naming this folder. Empty without a repositories folder.
    QUrl getRepositoryUrl() const;
    // There is no cloud library on this platform.
    bool isCloudProject() const { return false; }
    // The repository lives apart from the folder.
    bool isUseWorkTree() const;
    bool useSeparateRepo() const;
    bool hasRepository() const;
    // This folder when its repository exists, else the nearest folder above with one; null when none.
    std::shared_ptr<Project> getGitProject();
    // Opens the repository; one that lives apart but whose work tree is another folder (two
    // folders of one label and MD5 prefix) is refused. Throws GitError.
    std::shared_ptr<Repository> getRepository();
    RepositoryAction getRepositoryState() const;
    // Creates the repository with its first, empty commit. A git directory already at the place
    // is never replaced: that throws GitError. Throws GitError.
    void initBareRepository();
    // Clones "origin"; null when the remote is absent, empty or no address, or the clone made no
    // git directory. Throws GitError, and RuntimeError when the key's passphrase cannot be read.
    std::shared_ptr<Repository> cloneRepository();
    // Deletes the git directory (not one that belongs to another folder) and the commits cache.
    void removeRepository(GitProgress *progress = nullptr);
    // Any thread.
    std::optional<QString> getGitOrigin() const;
    bool isGitOriginExist() const;
    // The settings views change the remote and the key on the main thread while git work may
    // read them on the git queue, so both go through these (an empty origin is stored as none).
    // Readers on the main thread need no lock.
    void setGitOrigin(const std::optional<QString> &origin);
    void setGitPrivateKey(const std::optional<QByteArray> &key);
    std::optional<Branch> getLocalBranch(Repository &repository) const;
    // "Quirnel App" and the address set at build time.
    static Signature getSign();

    // --- Git work: commit, pull, push and the git button's actions (on the git queue) ---
    // Commits every change; nothing to commit throws noAddedFiles. Failures throw GitError.
    void commit(const std::optional<QString> &message = std::nullopt, GitProgress *progress = nullptr);
    // Fetches "origin" and merges its copy of the current branch; local changes in the way are
    // committed first, then pulled again and pushed. Nothing without a remote. Throws.
    void pull(GitProgress *progress = nullptr);
    // Pushes the current branch to "origin"; nothing without a remote. Throws.
    void push(GitProgress *progress = nullptr);
    // Commit, then pull and push when there is a remote; a remote without the branch gets it pushed.
    void saveRevision(const std::optional<QString> &commitMessage = std::nullopt);
    // The pull and push of a revision whose commit is made.
    void shareRevision();
    // Runs the action; none on success, else the text to show.
    std::optional<QString> gitDo(RepositoryAction action, GitProgress *progress = nullptr);

    // --- SSH key of the remote ---
    // "Keys/<settings key>" in the application data folder; none without that folder.
    std::optional<QUrl> getSSHKeyUrl() const;
    // Writes the key files from the settings (0600, only when their bytes changed); the private
    // key file, or none without key bytes or when a file cannot be written.
    std::optional<QUrl> installSSHKey();
    // The credentials for clone, pull and push; null without a key. Throws RuntimeError when the
    // passphrase cannot be read from the secret store.
    std::shared_ptr<SshKeyHandler> getAuthHandler();
    void removeSSHKey();
    // From the secret store, empty when there is none; a passphrase an older archive still holds
    // moves there. Throws RuntimeError with the store's error when it cannot be read.
    QString getSSHKeyPassphrase();
    // Stores the passphrase, or removes it for the empty text; false when the store failed.
    bool setSSHKeyPassphrase(const QString &passphrase);

    // --- Git status and commits cache ---
    // Sets `gitStatus` on the main thread, whichever thread the git work runs on.
    void setGitStatus(const QString &status);
    // Sets `isCleanGit` the same way.
    void setCleanGit(bool clean);
    // Opens the repository and records whether its work tree is clean (ignored and untracked
    // files count as changes); answers it. Throws GitError.
    bool checkGitState();
    // The folder's git directory for the length of one folder operation; none, with a printed
    // line, while an abandoned operation still works in it.
    std::optional<GitDirectoryLock> lockGitDirectory() const;
    // For GitProgress: writes this folder's git status while the folder lives.
    std::function<void(const QString &)> gitStatusWriter();
    // Gives every commit reachable from HEAD that has no entry in the commits cache its entry,
    // then writes the cache file. After each commit and clone, and at start-up.
    void cacheHistory(GitProgress *progress = nullptr);
    // The folder that carries this folder's repository has a commits cache file: only then is a
    // note's history offered.
    bool hasCommitsDiffsCache();
    // Fills an empty in-memory cache from the file.
    void loadCommitsCache();
    // "commitsDiff-<settings key>.cache" in the application data folder; none without that folder.
    std::optional<QUrl> getCommitsDiffsCache() const;
    // Deletes the file; the entries in memory stay.
    void removeCommitsCache() const;

    friend bool operator==(const Project &a, const Project &b) { return a.url == b.url; }

private:
    // The two halves of checkFSAndMemoryDiff around the reading of notes.
    PendingNotesDiff compareNotesWithDisk();
    NotesDiff finishNotesCacheDiff(PendingNotesDiff pending);

    std::optional<QString> getCloudDriveRelativePath() const;
    std::optional<QString> getLocalDocumentsRelativePath() const;
    QString folderPath() const;
    // Writes `record` as this folder's archive, its secrets into the secret store; false when a
    // secret could not be stored, and then with `onlyWithSecrets` nothing is written.
    bool writeArchive(ProjectSettings &record, bool onlyWithSecrets);
    // The clone action: clone and check out, or commit and push into an empty remote.
    std::optional<QString> clonePush(GitProgress *progress);
    std::optional<QString> firstPush(GitProgress *progress);
    // The work tree a repository that lives apart names when it is not this folder.
    std::optional<QString> foreignWorkTree(const Repository &repository) const;

    // The folder's private key lives in the secret store (the archive says so).
    bool m_privateKeyStored = false;
    // Guards settings.gitOrigin and the key bytes between their writers on the main thread and
    // the git work reading them.
    mutable std::mutex m_gitSettingsLock;
};

// Hash of the folder's URL, matching operator==.
size_t qHash(const Project &project, size_t seed = 0) noexcept;
