#pragma once

#include "core/Business/SortBy.h"
#include "core/OperationQueue.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Note;
class Project;

// The single registry of the library's folders and notes, kept for the whole process.
class Storage {
public:
    static Storage &shared();

    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // Every registered folder, in registration order (a snapshot).
    QList<std::shared_ptr<Project>> getProjects() const;
    // Registers the folder unless one with the same path is registered ("Project exist: " then).
    void insertProject(const std::shared_ptr<Project> &project);
    // A registered folder has the path of `url` standardized (exact, case-sensitive).
    bool projectExist(const QUrl &url) const;

    // The first folder marked default; null when there is none.
    std::shared_ptr<Project> getDefault() const;
    // The registered folder that directly holds the file at `url`; null when there is none.
    std::shared_ptr<Project> getProjectByNote(const QUrl &url) const;

    // --- Notes ---
    // Every registered note, in registration order (a snapshot taken under the note-list lock).
    QList<std::shared_ptr<Note>> noteList() const;
    // Registers notes unless a note of the same folder URL and name is registered
    // ("Note already exists: " then).
    void add(const std::shared_ptr<Note> &note);
    void add(const QList<std::shared_ptr<Note>> &notes);
    // Takes that very note object out of the registry.
    void removeBy(const std::shared_ptr<Note> &note);
    // The first registered note whose file path equals the standardized URL's path; both
    // lower-cased first when `caseSensitive` is false.
    std::shared_ptr<Note> getBy(const QUrl &url, bool caseSensitive = true) const;

    // --- Which files are notes ---
    // An allowed extension exactly as written, or a plain-text type; never inside a folder whose
    // name begins with ".".
    static bool isValidNote(const QUrl &url);
    // A plain-text file of at most 99,999,999 bytes.
    static bool isValidUTI(const QUrl &url);

    // --- Caches ---
    // The application's own cache folder, created when missing; absent when it cannot be.
    static std::optional<QUrl> getCacheDir();

    // The order the note list is sorted by.
    SortBy getSortByState() const;

    // Pins are kept in the notes caches only; there is nowhere else to save them.
    void saveCloudPins() {}

    // --- Unlocked copies of encrypted notes ---
    // A new, empty folder "Encryption/<UUID>" in the private temporary folder (mode 0700), the
    // UUID upper-case; absent when it cannot be made.
    std::optional<QUrl> makeTempEncryptionDirectory() const;
    // Removes "Encryption" with every unlocked copy in it: at start-up what a previous run left
    // behind, at termination what this one made.
    void removeTempEncryptionDirectory() const;

    // --- Writers (the two queues are the last fields) ---
    // The pause after each queued note write: one second, so that the file-system events of
    // the write pass before the note may be reloaded. Tests put a controllable pause in.
    void writerPause() const;
    void setWriterPause(std::function<void()> pause);

    // --- Trash ---
    // The first folder marked as trash; null when the library has none.
    std::shared_ptr<Project> getDefaultTrash() const;
    // A free place in the trash folder for the item: its own name, else "<base>_0.<ext>",
    // "<base>_1.<ext>" and so on. Absent without a trash folder. Creates nothing.
    std::optional<QUrl> trashItem(const QUrl &url) const;

private:
    Storage() = default;

    // Guards `projects`: background loading reads it while the main thread registers folders.
    mutable std::recursive_mutex projectsLock;
    QList<std::shared_ptr<Project>> projects;

    // Guards `notes`; recursive so a scan may register or look up on the same thread.
    mutable std::recursive_mutex noteListLock;
    QList<std::shared_ptr<Note>> notes;

    mutable std::mutex writerPauseLock;
    std::function<void()> customWriterPause;

public:
    // Last, so that they are destroyed first: their operations use the rest of the registry.
    // Plain notes are written here, one at a time, each write followed by a settling pause.
    OperationQueue plainWriter{QStringLiteral("plainWriter"), 1};
    // Unlocked encrypted notes are packed again here, one at a time.
    OperationQueue ciphertextWriter{QStringLiteral("ciphertextWriter"), 1};
};
