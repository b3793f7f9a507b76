#pragma once

#include <QList>
#include <QUrl>

#include <memory>
#include <mutex>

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

    // Pins are kept in the notes caches only; there is nowhere else to save them.
    void saveCloudPins() {}

private:
    Storage() = default;

    // Guards `projects`: background loading reads it while the main thread registers folders.
    mutable std::recursive_mutex projectsLock;
    QList<std::shared_ptr<Project>> projects;
};
