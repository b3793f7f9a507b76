/*
 * Decides where a folder's git directory lives, and creates, clones, opens and removes it. The
 * directory is either .git inside the folder or a named one in the shared repositories folder,
 * with the notes' folder set as its work tree; isUseWorkTree chooses. New repositories are built
 * in a scratch folder and moved into place when complete. Because names in the shared folder can
 * meet, opening and removing check whose work tree it is. The origin is read and set under a lock.
 */
#include "core/Business/Project.h"

#include "core/Extensions/StringDigests.h"
#include "core/Git/Branch.h"
#include "core/Git/GitError.h"
#include "core/Git/GitProgress.h"
#include "core/Git/RemoteAddress.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Signature.h"
#include "core/Git/SshKeyHandler.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileMove.h"
#include "platform/PosixError.h"
#include "platform/ScratchFolder.h"

#include <QDir>
#include <QFileInfo>

#include <git2.h>

// Where a folder's repository lives, its state, and its creation, clone and removal.

namespace {

// Empty when no storage is set or it is not a local path; callers test for that before building a
// path.
QString repositoriesFolder() {
    const auto storage = UserDefaultsManagement::gitStorage();
    return storage && storage->isLocalFile() ? storage->toLocalFile() : QString();
}

// A new git directory never replaces one that is there: two folders may map to one name.
void moveGitDirectory(const QString &from, const QString &to) {
    try {
        FileMove::moveItem(from, to);
    } catch (const PosixError &error) {
        // The PosixError becomes a GitError with a code of its own for a taken place, so callers
        // handle one error type.
        throw GitError::unknownError(QStringLiteral("Unable to move the new git directory to ") + to,
                                     error.code() == EEXIST ? GIT_EEXISTS : GIT_ERROR,
                                     error.code() == EEXIST ? QStringLiteral("a git directory is already there")
                                                            : error.localizedDescription());
    }
}

QString scratchError(const PosixError &error) {
    return QStringLiteral("Unable to make a scratch folder in the repositories folder: ") + error.localizedDescription();
}

}

// The file URL of the git directory, whether or not it exists yet; empty when a shared one is
// needed and there is no repositories folder.
QUrl Project::getRepositoryUrl() const {
    if (!isUseWorkTree())
        return QUrl::fromLocalFile(folderPath() + QStringLiteral("/.git"));
    const QString repositories = repositoriesFolder();
    if (repositories.isEmpty())
        return {};
    // Four digits of the path's digest and the label: a digest starting with 3f9a and the label
    // Work give "3f9a - Work.git". Renaming or moving the folder therefore changes the location.
    return QUrl::fromLocalFile(repositories + QLatin1Char('/') + md5(folderPath()).left(4) + QStringLiteral(" - ")
                               + label + QStringLiteral(".git"));
}

bool Project::isUseWorkTree() const {
    // A cloud folder uses the shared place even when separate repositories are switched on.
    return !UserDefaultsManagement::separateRepo() || isCloudProject();
}

bool Project::useSeparateRepo() const {
    return !isUseWorkTree();
}

bool Project::hasRepository() const {
    const QUrl location = getRepositoryUrl();
    return !location.isEmpty() && QFileInfo::exists(location.toLocalFile());
}

// Walks from this folder up through its parents and returns the nearest one with a repository, or
// null when none has it.
std::shared_ptr<Project> Project::getGitProject() {
    for (std::shared_ptr<Project> folder = shared_from_this(); folder; folder = folder->parent) {
        if (folder->hasRepository())
            return folder;
    }
    return nullptr;
}

// Nothing means the repository is this folder's, or lies inside it. Otherwise the other work
// tree's path comes back, empty if the repository has none.
std::optional<QString> Project::foreignWorkTree(const Repository &repository) const {
    if (!isUseWorkTree())
        return std::nullopt;
    const char *workdir = git_repository_workdir(repository.pointer());
    // libgit2 gives the work tree with a trailing slash; cleaning both sides makes /n/work/ and
    // /n/work equal.
    const QString workTree = workdir ? QDir::cleanPath(QString::fromUtf8(workdir)) : QString();
    if (workTree == QDir::cleanPath(folderPath()))
        return std::nullopt;
    return workTree;
}

// Opens the repository and refuses one that serves another folder, since a commit or checkout
// through it would act on that folder's files.
std::shared_ptr<Repository> Project::getRepository() {
    const QUrl location = getRepositoryUrl();
    auto repository = RepositoryManager::make()->openRepository(location);
    if (const auto other = foreignWorkTree(*repository))
        throw GitError::unknownError(QStringLiteral("The repository ") + location.toLocalFile()
                                         + QStringLiteral(" belongs to another folder"),
                                     GIT_EEXISTS,
                                     other->isEmpty() ? QStringLiteral("it has no work tree")
                                                      : QStringLiteral("its work tree is ") + *other);
    return repository;
}

// Chooses the git button's action. With an origin, an existing repository gives pullPush and a
// missing one clonePush; without an origin they give commit and initCommit.
RepositoryAction Project::getRepositoryState() const {
    const bool exists = hasRepository();
    if (!settings.gitOrigin)
        return exists ? RepositoryAction::commit : RepositoryAction::initCommit;
    return exists ? RepositoryAction::pullPush : RepositoryAction::clonePush;
}

void Project::initBareRepository() {
    const QString repositories = repositoriesFolder();
    const QUrl location = getRepositoryUrl();
    if (repositories.isEmpty() || location.isEmpty())
        throw GitError::notFound(QStringLiteral("Repositories"));
    try {
        // Each creation has a scratch folder of its own; nothing of the user's there is touched.
        const ScratchFolder scratch(repositories);
        {
            // The inner block closes the repository before its directory is moved; the work tree
            // is set while it is still open.
            const auto repository = RepositoryManager::make()->initRepository(QUrl::fromLocalFile(scratch.path()),
                                                                              getSign(), false, false);
            if (isUseWorkTree())
                repository->setWorkTree(folderPath());
        }
        moveGitDirectory(scratch.path() + QStringLiteral("/.git"), location.toLocalFile());
    } catch (const PosixError &error) {
        // Failures of the move have already become GitError, so they pass by this handler with
        // their own text.
        throw GitError::unknownError(scratchError(error), GIT_ERROR, QString());
    }
}

// Null means nothing was cloned: no repositories folder, no remote address as origin, or no git
// directory in the result. clonePush then turns to a first push.
std::shared_ptr<Repository> Project::cloneRepository() {
    const QString repositories = repositoriesFolder();
    if (repositories.isEmpty())
        return nullptr;
    const auto origin = getGitOrigin();
    if (!origin || !isRemoteAddress(*origin))
        return nullptr;
    const auto authentication = getAuthHandler();
    try {
        const ScratchFolder scratch(repositories);
        {
            const auto repository = RepositoryManager::make()->cloneRepository(
                *origin, QUrl::fromLocalFile(scratch.path()), nullptr, authentication.get());
            // Stored in the clone's settings before the move, so that the checkout writes to the
            // notes' folder and the check in getRepository accepts it.
            if (isUseWorkTree())
                repository->setWorkTree(folderPath());
        }
        // The clone's own working files go with the scratch folder; the checkout that follows
        // writes the folder's.
        const QString gitDirectory = scratch.path() + QStringLiteral("/.git");
        if (!QFileInfo(gitDirectory).isDir())
            return nullptr;
        moveGitDirectory(gitDirectory, getRepositoryUrl().toLocalFile());
    } catch (const PosixError &error) {
        throw GitError::unknownError(scratchError(error), GIT_ERROR, QString());
    }
    // Opened again at its final place, since the object used for cloning pointed into the scratch
    // folder.
    return getRepository();
}

// Deletes the git directory unless it serves another folder. The notes stay, and a failed deletion
// is not thrown.
void Project::removeRepository(GitProgress *progress) {
    const QUrl location = getRepositoryUrl();
    std::optional<QString> other;
    if (!location.isEmpty() && QFileInfo::exists(location.toLocalFile())) {
        try {
            // Opened directly, because getRepository would throw for a foreign work tree and its
            // path would be lost here.
            other = foreignWorkTree(*RepositoryManager::make()->openRepository(location));
        } catch (const GitError &) {
            // A git directory that cannot even be opened is this folder's to throw away.
        }
        // Also true when opening failed, as other was then not set.
        if (!other) {
            try {
                FileMove::removeItem(location.toLocalFile());
            } catch (const PosixError &) {
            }
        }
    }
    // The cached commits go in every case, even when there was no repository to delete.
    removeCommitsCache();
    if (!progress)
        return;
    if (other)
        progress->log(QStringLiteral("The repository ") + location.toLocalFile()
                      + QStringLiteral(" belongs to another folder; it stays"));
    else
        progress->log(QStringLiteral("git repository has been deleted"));
}

std::optional<QString> Project::getGitOrigin() const {
    // The value is copied out while the lock is held, so the caller's text is unaffected by a
    // later setGitOrigin.
    const std::lock_guard lock(m_gitSettingsLock);
    // An empty text counts as no origin, which makes pull and push return early.
    if (settings.gitOrigin && !settings.gitOrigin->isEmpty())
        return settings.gitOrigin;
    return std::nullopt;
}

void Project::setGitOrigin(const std::optional<QString> &origin) {
    const std::lock_guard lock(m_gitSettingsLock);
    settings.setOrigin(origin);
}

void Project::setGitPrivateKey(const std::optional<QByteArray> &key) {
    const std::lock_guard lock(m_gitSettingsLock);
    settings.gitPrivateKey = key;
}

bool Project::isGitOriginExist() const {
    return getGitOrigin().has_value();
}

std::optional<Branch> Project::getLocalBranch(Repository &repository) const {
    try {
        return repository.currentBranch();
    } catch (const GitError &) {
        // A repository whose current branch cannot be read, such as one without commits, gives
        // nothing, and clonePush makes the first commit.
        return std::nullopt;
    }
}

Signature Project::getSign() {
    return Signature(QStringLiteral("Quirnel App"), QStringLiteral(QUIRNEL_COMMIT_EMAIL));
}
