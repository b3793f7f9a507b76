/*
 * Keeps the record of which paths each commit changed in step between memory and a file. A caching
 * run opens the repository, walks the history from HEAD to fill the gaps in memory, then writes
 * the file; loading goes the other way. Failures of the walk or the write are logged rather than
 * returned to the caller.
 */
#include "core/Business/Project.h"

#include "core/Git/FileHistoryIterator.h"
#include "core/Git/GitError.h"
#include "core/Git/GitProgress.h"
#include "core/Git/Repository.h"
#include "platform/Log.h"
#include "platform/PosixError.h"
#include "platform/StandardFolders.h"

#include <QFile>
#include <QFileInfo>

// The folder's commits cache: the paths each commit changed, kept in a file of its own.

void Project::cacheHistory(GitProgress *progress) {
    if (progress)
        progress->log(QStringLiteral("git history caching ..."));
    std::shared_ptr<Repository> repository;
    try {
        repository = getRepository();
    } catch (const std::exception &) {
        // Ends quietly when the repository cannot be opened; the closing progress line is then not
        // logged.
        return;
    }
    // Stays false when the walk throws GitError, so an unfinished walk does not overwrite the file
    // from an earlier run.
    bool walked = false;
    try {
        // The caching walk follows no path of its own.
        FileHistoryIterator iterator(repository, QString(), QStringLiteral("HEAD"), shared_from_this());
        iterator.walkCacheDiff();
        walked = true;
    } catch (const GitError &error) {
        Log::line(error.associatedValue());
    }
    if (walked) {
        // Its folder may not exist yet in a fresh home.
        const auto cache = getCommitsDiffsCache();
        if (cache && StandardFolders::ensure(StandardFolders::applicationSupport())) {
            try {
                commitsCache.write(cache->toLocalFile());
            } catch (const PosixError &error) {
                Log::line(QStringLiteral("Caching error: ") + error.localizedDescription());
            }
        }
    }
    // Also logged after a failed walk or write, so it marks the end of the run, not its success.
    if (progress)
        progress->log(QStringLiteral("git history caching done 🤟"));
}

bool Project::hasCommitsDiffsCache() {
    const auto gitProject = getGitProject();
    if (!gitProject)
        return false;
    // Notes in a subfolder share the repository of a folder above, so that folder's file is looked
    // for; its content is not checked.
    const auto cache = gitProject->getCommitsDiffsCache();
    return cache && QFileInfo::exists(cache->toLocalFile());
}

void Project::loadCommitsCache() {
    // Uses this folder's own file and, unlike the check above, does not go up to the repository's
    // folder.
    if (const auto cache = getCommitsDiffsCache())
        commitsCache.loadIfEmpty(cache->toLocalFile());
}

std::optional<QUrl> Project::getCommitsDiffsCache() const {
    const QString support = StandardFolders::applicationSupport();
    if (support.isEmpty())
        return std::nullopt;
    // Only builds the name; the file need not exist.
    return QUrl::fromLocalFile(support + QStringLiteral("/commitsDiff-") + settingsKey + QStringLiteral(".cache"));
}

void Project::removeCommitsCache() const {
    if (const auto cache = getCommitsDiffsCache())
        QFile::remove(cache->toLocalFile());
}
