/*
 * Checks whether the repository's working directory is clean, publishing the answer through the
 * main queue, and takes the lock that keeps two git operations apart.
 */
#include "core/Business/Project.h"

#include "core/Git/Repository.h"
#include "core/Git/Statuses.h"
#include "core/MainQueue.h"
#include "platform/Log.h"

void Project::setCleanGit(bool clean) {
    // Read on the main thread, like gitStatus.
    MainQueue::async([folder = weak_from_this(), clean] {
        if (const auto project = folder.lock())
            project->isCleanGit = clean;
    });
}

// The caller gets the answer at once; isCleanGit follows when the main queue runs.
bool Project::checkGitState() {
    const bool clean = getRepository()->statuses().workingDirectoryClean();
    setCleanGit(clean);
    return clean;
}

std::optional<GitDirectoryLock> Project::lockGitDirectory() const {
    const QUrl gitDirectory = getRepositoryUrl();
    // Without a repository location the folder's own path is locked instead.
    const QString path = gitDirectory.isEmpty() ? url.toLocalFile() : gitDirectory.toLocalFile();
    std::optional<GitDirectoryLock> lock = GitDirectoryLock::tryLock(path);
    if (!lock)
        Log::line(QStringLiteral("Git work skipped, an earlier operation still holds ") + path);
    return lock;
}
