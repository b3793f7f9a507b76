/*
 * Runs the folder's git work: committing, pulling, pushing, the first clone, and the choice among
 * them for the git button. The inner steps report failure by throwing GitError, while gitDo,
 * clonePush and firstPush turn exceptions into a text and return nothing on success. Pull and push
 * do nothing without an origin, so a local-only folder can go through the same calls. Status texts
 * travel separately, through the main queue.
 */
#include "core/Business/Project.h"

#include "core/Git/Branch.h"
#include "core/Git/Commit.h"
#include "core/Git/ConflictCopy.h"
#include "core/Git/GitError.h"
#include "core/Git/GitProgress.h"
#include "core/Git/Head.h"
#include "core/Git/Index.h"
#include "core/Git/Remote.h"
#include "core/Git/Remotes.h"
#include "core/Git/Repository.h"
#include "core/Git/Signature.h"
#include "core/Git/SshKeyHandler.h"
#include "core/Git/Tree.h"
#include "core/MainQueue.h"

// Commit, pull and push of the folder's repository, and the git button's actions.

namespace {

const QString kOrigin = QStringLiteral("origin");

void log(GitProgress *progress, const QString &message) {
    if (progress)
        progress->log(message);
}

// Changes staged earlier whose commit failed still wait for one, though nothing new was added.
bool stagedSince(const Index &index, const Commit &commit) {
    // The index is written as a tree object, whose id depends on its content alone; an id equal to
    // that of the commit's tree means nothing is waiting.
    git_oid tree;
    if (git_index_write_tree(&tree, index.pointer()) != 0)
        return true; // let the commit report what is wrong
    return !git_oid_equal(&tree, git_commit_tree_id(commit.pointer()));
}

QString textOf(const std::exception &error) {
    if (const auto *git = dynamic_cast<const GitError *>(&error))
        return git->associatedValue();
    return QString::fromUtf8(error.what());
}

}

// Stages the whole folder and commits it. Throws noAddedFiles when a commit exists and the index
// holds nothing beyond it, and passes on any error of the commit itself.
void Project::commit(const std::optional<QString> &message, GitProgress *progress) {
    const auto repository = getRepository();
    std::optional<Commit> lastCommit;
    try {
        lastCommit.emplace(repository->head().targetCommit());
    } catch (const GitError &) {
        // No commit yet: the first one goes ahead even with nothing staged.
    }
    Index index = repository->head().index();
    log(progress, QStringLiteral("git add ."));
    const bool added = index.add(QStringLiteral("."));
    // All three conditions must hold to stop here. Without a last commit the first is false, so
    // stagedSince is not reached with an empty optional.
    if (lastCommit && !added && !stagedSince(index, *lastCommit)) {
        log(progress, QStringLiteral("git add: no new data"));
        throw GitError::noAddedFiles();
    }
    index.save();
    log(progress, QStringLiteral("git commit"));
    try {
        if (lastCommit)
            index.createCommit(message.value_or(QStringLiteral("Usual commit")), getSign());
        else
            index.createInitialCommit(message.value_or(QStringLiteral("Quirnel Init")), getSign());
    } catch (const GitError &error) {
        // Thrown as well: a pull and push after a failed commit would report a snapshot never made.
        log(progress, QStringLiteral("commit error: ") + error.associatedValue());
        throw;
    }
    log(progress, QStringLiteral("git commit done 🤟"));
    // Reached after a successful commit only, so the cached history takes in the new commit.
    cacheHistory(progress);
}

void Project::pull(GitProgress *progress) {
    const auto origin = getGitOrigin();
    if (!origin)
        return;
    const auto repository = getRepository();
    // The origin from the settings is handed to the repository before the remote is looked up by
    // name below.
    repository->addRemoteOrigin(*origin);
    if (isUseWorkTree())
        repository->setWorkTree(folderPath());
    const auto authentication = getAuthHandler();
    const Signature signature = getSign();
    Remote remote = repository->remotes().get(kOrigin);
    try {
        remote.pull(signature, nullptr, authentication.get());
    } catch (const GitError &error) {
        // Just this kind is recovered from. An exception from the commit, second pull or push
        // below leaves the method, because a catch block does not guard itself.
        if (error.kind() != GitError::Kind::uncommittedConflict)
            throw;
        // The fast-forward met local changes: keep them in a commit, then merge and share it.
        commit(std::nullopt, nullptr);
        remote.pull(signature, nullptr, authentication.get());
        push(nullptr);
    }
    // Both the plain pull and the one retried after a commit end here.
    log(progress, label + QStringLiteral(" – successful git pull 👌"));
}

// Sends the current branch to the origin; without an origin it returns quietly, as pull does.
void Project::push(GitProgress *progress) {
    const auto origin = getGitOrigin();
    if (!origin)
        return;
    const auto repository = getRepository();
    repository->addRemoteOrigin(*origin);
    const auto authentication = getAuthHandler();
    const Branch branch = repository->currentBranch();
    Remote remote = repository->remotes().get(kOrigin);
    remote.push(branch, nullptr, authentication.get());
    log(progress, label + QStringLiteral(" – successful push 👌"));
}

void Project::saveRevision(const std::optional<QString> &commitMessage) {
    // If the commit throws, noAddedFiles included, nothing is shared.
    commit(commitMessage, nullptr);
    shareRevision();
}

// Pulls before pushing, so that the remote's commits are merged in first. A missing remote branch
// is the one failure answered here with a push alone.
void Project::shareRevision() {
    if (!getGitOrigin())
        return;
    try {
        pull(nullptr);
        push(nullptr);
    } catch (const GitError &error) {
        if (error.kind() != GitError::Kind::notFound)
            throw;
        const auto repository = getRepository();
        // With the current branch main, only a missing origin/main means a first push; a notFound
        // for any other ref is thrown on.
        const Branch branch = repository->currentBranch();
        // The remote has no such branch yet: the push makes it.
        if (error.ref() != QStringLiteral("origin/") + branch.shortName())
            throw GitError::notFound(error.ref());
        push(nullptr);
    }
}

// Runs the action and returns nothing on success or the error's text. Standard exceptions,
// GitError among them, end here, so the caller has just the result to look at.
std::optional<QString> Project::gitDo(RepositoryAction action, GitProgress *progress) {
    try {
        switch (action) {
        case RepositoryAction::initCommit:
            initBareRepository();
            commit(std::nullopt, progress);
            break;
        case RepositoryAction::clonePush:
            // The cached commits go before the clone brings another history; clonePush fills the
            // cache again after its checkout or its first commit.
            removeCommitsCache();
            return clonePush(progress);
        case RepositoryAction::commit:
            commit(std::nullopt, progress);
            break;
        case RepositoryAction::pullPush:
            try {
                pull(progress);
                push(progress);
            } catch (const GitError &error) {
                // Wider than shareRevision: whichever ref was not found, by the pull or by the
                // push, a push is tried. An error of that second push goes to the outer handler.
                if (error.kind() != GitError::Kind::notFound)
                    throw;
                log(progress, error.ref() + QStringLiteral(" not found, push trying ..."));
                push(progress);
            }
            break;
        }
    } catch (const std::exception &error) {
        return textOf(error);
    }
    return std::nullopt;
}

// Clones the origin and checks its branch out into the folder. When there is no clone or no
// current branch in it, the folder's own notes become the first commit and are pushed.
std::optional<QString> Project::clonePush(GitProgress *progress) {
    try {
        const auto repository = cloneRepository();
        if (repository) {
            if (const auto branch = getLocalBranch(*repository)) {
                // The folder may hold notes already: those the remote's would replace stay as copies.
                ConflictCopy::keepFilesReplacedBy(*repository, branch->revTree());
                // A forced checkout overwrites differing files, so the copies must exist before
                // it.
                repository->head().checkout(*branch, CheckoutType::force);
                cacheHistory(progress);
                return std::nullopt;
            }
        }
        return firstPush(progress);
    } catch (const GitError &error) {
        // A missing branch ref such as refs/heads/main is taken as a remote with nothing to check
        // out, and the folder's notes go up instead.
        if (error.kind() == GitError::Kind::notFound && error.ref().startsWith(QStringLiteral("refs/heads/")))
            return firstPush(progress);
        if (error.kind() == GitError::Kind::unknownError)
            return error.msg() + QStringLiteral(" – ") + error.desc();
        return error.associatedValue();
    } catch (const std::exception &error) {
        return textOf(error);
    }
}

// Commits and pushes in one go; a failed commit skips the push and its text is returned.
std::optional<QString> Project::firstPush(GitProgress *progress) {
    try {
        commit(std::nullopt, progress);
        push(progress);
    } catch (const std::exception &error) {
        return textOf(error);
    }
    return std::nullopt;
}

void Project::setGitStatus(const QString &status) {
    // Read on the main thread only, so it is written there too, in the order it was sent.
    MainQueue::async([folder = weak_from_this(), status] {
        // The queued call holds a weak reference: if the folder is gone by the time it runs, the
        // status is dropped.
        if (const auto project = folder.lock())
            project->gitStatus = status;
    });
}

// The returned function can outlive the folder, as it does not keep it alive; each call still goes
// through setGitStatus and its queue.
std::function<void(const QString &)> Project::gitStatusWriter() {
    return [folder = weak_from_this()](const QString &status) {
        if (const auto project = folder.lock())
            project->setGitStatus(status);
    };
}
