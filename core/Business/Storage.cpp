/*
 * Keeps the registry of folders (Project objects) and the single Storage instance that serves it.
 * projects holds the folders and projectPaths their standardized paths for quick lookup;
 * projectsLock guards both, and they have to change together. The lookups walk the copy from
 * getProjects, so they do not hold the lock while comparing.
 */
#include "core/Business/Storage.h"

#include "core/Business/Project.h"
#include "core/Business/StorageTables.h"
#include "core/Business/UnsharedCopy.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"

Storage::Storage() : allowedExtensions(StorageTables::allowedExtensions()) {}

Storage &Storage::shared() {
    // The constructor makes no folders; create does so afterwards. That way the instance is
    // complete before a folder calls back into shared().
    static Storage instance;
    static std::once_flag created;
    // Creation makes folders, and every folder asks for the registry: on the creating thread
    // that call gets the registry as it is, other threads wait until creation has finished.
    static thread_local bool creating = false;
    if (!creating) {
        creating = true;
        std::call_once(created, [] { instance.create(); });
        creating = false;
    }
    return instance;
}

QList<std::shared_ptr<Project>> Storage::getProjects() const {
    const std::lock_guard lock(projectsLock);
    return unsharedCopy(projects);
}

void Storage::insertProject(const std::shared_ptr<Project> &project) {
    const std::lock_guard lock(projectsLock);
    // projectExist takes the same lock again on this thread, so projectsLock has to be recursive.
    if (projectExist(project->url)) {
        Log::line(QStringLiteral("Project exist: ") + project->label);
        return;
    }
    projects.append(project);
    projectPaths.insert(standardizedPath(project->url));
}

bool Storage::projectExist(const QUrl &url) const {
    const QString path = standardizedPath(url);
    const std::lock_guard lock(projectsLock);
    return projectPaths.contains(path);
}

std::shared_ptr<Project> Storage::getDefault() const {
    for (const auto &project : getProjects()) {
        if (project->isDefault)
            return project;
    }
    return nullptr;
}

std::shared_ptr<Project> Storage::getProjectByNote(const QUrl &url) const {
    // Only the folder directly above the note counts: "/notes/work/a.md" looks for "/notes/work"
    // and never falls back to "/notes".
    const QString folderPath = standardizedPath(deletingLastPathComponent(url));
    for (const auto &project : getProjects()) {
        if (standardizedPath(project->url) == folderPath)
            return project;
    }
    return nullptr;
}
