/*
 * Runs git work over the library's git folders, one after another: a pull of each, a commit, pull
 * and push round, and a state check. The pull and the round stop once the current operation is
 * cancelled, and they pass over a folder whose git directory lock is not obtained. An error caught
 * for one folder goes to its status or the log, and the loop moves on to the next.
 */
#include "core/Business/Storage.h"

#include "core/Business/Project.h"
#include "core/Git/GitBackupSchedule.h"
#include "core/Git/GitError.h"
#include "core/Operation.h"
#include "platform/Log.h"

#include <QHash>
#include <QLocale>

#include <exception>
#include <mutex>

namespace {

// The last pull error printed per folder: a failing pull repeats every few seconds, its line
// does not.
std::mutex &printedLock() {
    static std::mutex mutex;
    return mutex;
}

QHash<QString, QString> &printedErrors() {
    static QHash<QString, QString> errors;
    return errors;
}

// The git queue gave up on this operation: the folders after it are left to the new queue.
bool abandoned() {
    const Operation *operation = Operation::current();
    // With no current operation there is nothing to cancel, so the loops run to their end.
    return operation && operation->isCancelled();
}

// A success, passed as nullopt, forgets the folder's last error, so the same text is logged again
// when it returns: fail, fail, success, fail with one text gives two lines.
void notePullError(const Project &folder, const std::optional<QString> &error) {
    const QString key = folder.url.toString();
    std::lock_guard lock(printedLock());
    if (!error) {
        printedErrors().remove(key);
        return;
    }
    if (printedErrors().value(key) == *error)
        return;
    printedErrors().insert(key, *error);
    Log::line(QStringLiteral("Git pull error in ") + folder.label + QStringLiteral(": ") + *error);
}

}

void Storage::pullAll(bool) {
    for (const std::shared_ptr<Project> &folder : getGitProjects()) {
        if (abandoned())
            return;
        // Held until this iteration ends, so the status set in the catch below is also written
        // under the lock.
        const std::optional<GitDirectoryLock> held = folder->lockGitDirectory();
        if (!held)
            continue;
        try {
            folder->pull();
            const QDateTime now = GitBackupSchedule::now();
            folder->setGitStatus(QStringLiteral("Successfull auto pull – ")
                                 + QLocale().toString(now, QStringLiteral("yyyy-MM-dd HH:mm")));
            notePullError(*folder, std::nullopt);
        } catch (const std::exception &error) {
            const QString text = GitError::textOf(error);
            folder->setGitStatus(text);
            notePullError(*folder, text);
        }
    }
}

void Storage::snapshotGitProjects() {
    for (const std::shared_ptr<Project> &folder : getGitProjects()) {
        if (abandoned())
            return;
        if (!folder->hasRepository())
            continue;
        const std::optional<GitDirectoryLock> held = folder->lockGitDirectory();
        if (!held)
            continue;
        try {
            // Committing first records local edits before the pull brings in others. A throw skips
            // the remaining steps, so a failed pull is not followed by a push.
            folder->commit();
            folder->pull();
            folder->push();
        } catch (const std::exception &error) {
            Log::line(GitError::textOf(error));
        }
    }
}

void Storage::checkGitState() {
    for (const std::shared_ptr<Project> &folder : getGitProjects()) {
        try {
            folder->checkGitState();
        } catch (const GitError &error) {
            folder->setGitStatus(error.associatedValue());
        }
    }
}
