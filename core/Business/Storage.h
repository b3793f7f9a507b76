#pragma once

#include "core/Business/SortBy.h"

#include <QList>
#include <QStringList>
#include <QUrl>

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

    // Remembers a path that inline images are shown from; a folder there with no note files
    // (and a relative path given as `srcPath`) is hidden from the library.
    void hideImages(const QString &directory, const QString &srcPath);

private:
    Storage() = default;

    // Guards `imagesPaths`.
    mutable std::mutex imagesPathsLock;
    QStringList imagesPaths;

    // Guards `projects`: background loading reads it while the main thread registers folders.
    mutable std::recursive_mutex projectsLock;
    QList<std::shared_ptr<Project>> projects;

    // Guards `notes`; recursive so a scan may register or look up on the same thread.
    mutable std::recursive_mutex noteListLock;
    QList<std::shared_ptr<Note>> notes;
};
