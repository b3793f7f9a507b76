/*
 * Runs a folder's git actions against real repositories: first commits, clones, pulls, pushes and
 * revisions, with bare repositories in local folders as remotes. gitDo performs one action and
 * returns nothing on success or the text of the failure, whereas saveRevision throws. The progress
 * object collects the reported steps in lines, which tests clear before they compare a complete
 * list. Results are read back with the git command, so the checks do not rely on the code under
 * test. The last test covers how a status reported by a worker thread reaches the main one.
 */
#include "core/Git/GitError.h"
#include "core/Git/Signature.h"
#include "core/MainQueue.h"
#include "tests/core/Business/GitFolderFixture.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <thread>

using namespace GitFixture;

namespace {

class ProjectGitTest : public GitFolderTest {
protected:
    // One line for each commit, newest first, as subject and author name.
    QString log(const Project &folder) const {
        return git(folder, {QStringLiteral("log"), QStringLiteral("--format=%s|%an"), QStringLiteral("HEAD")});
    }
    // The branch a new repository starts on (the user's git default, else libgit2's).
    static QString branchOf(const Project &folder) {
        return git(folder, {QStringLiteral("branch"), QStringLiteral("--show-current")});
    }
    // A bare remote that nobody has pushed to has no branch, and ls-tree fails on an unknown one.
    // The branch is looked up first, so that "nothing pushed" comes back as an empty text.
    static QString files(const QString &bare, const QString &branch) {
        const QString exists = runGit(bare, {QStringLiteral("branch"), QStringLiteral("--list"), branch});
        if (exists.isEmpty())
            return {};
        return runGit(bare, {QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("--name-only"), branch});
    }
    static QString originOf(const QString &bare) { return QUrl::fromLocalFile(bare).toString(); }
};

// A new repository gets two commits from one action, the initial one and then the usual one with
// the folder's files. The file in ".Trash" must not be among them.
TEST_F(ProjectGitTest, aNewRepositoryAndItsCommits) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    writeFile(pathOf(*folder), QStringLiteral(".Trash/gone.md"), "gone\n");
    EXPECT_EQ(folder->gitDo(RepositoryAction::initCommit, progress.get()), std::nullopt);
    EXPECT_EQ(log(*folder), QStringLiteral("Usual commit|Quirnel App\nInitial commit|Quirnel App"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("git add ."), QStringLiteral("git commit"),
                                  QStringLiteral("git commit done 🤟"), QStringLiteral("git history caching ..."),
                                  QStringLiteral("git history caching done 🤟")}));
    EXPECT_EQ(git(*folder, {QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("--name-only"),
                            QStringLiteral("HEAD")}),
              QStringLiteral("a.md"));

    // The collected lines are emptied so that the next list holds only the steps of the second
    // commit, which finds nothing new and returns that as its text.
    lines.clear();
    EXPECT_EQ(folder->gitDo(RepositoryAction::commit, progress.get()), QStringLiteral("New files not found"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("git add ."), QStringLiteral("git add: no new data")}));

    writeFile(pathOf(*folder), QStringLiteral("b.md"), "b\n");
    folder->commit(QStringLiteral("Typed"));
    EXPECT_TRUE(log(*folder).startsWith(QStringLiteral("Typed|Quirnel App\n")));
    // The author's name and email both have to come from the signature that getSign gives.
    EXPECT_EQ(git(*folder, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%ae")}),
              Project::getSign().email);
}

// A failed commit is no snapshot: the caller hears of it and neither pulls nor pushes.
TEST_F(ProjectGitTest, aFailedCommitIsThrown) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
    const QString bare = bareRemote();
    folder->settings.gitOrigin = originOf(bare);
    writeFile(pathOf(*folder), QStringLiteral("b.md"), "b\n");
    // Git locks a branch by creating a file with its name plus ".lock" beside it. One that already
    // exists makes the update of the branch fail, and so the commit, after the files were staged.
    const QString lock =
        folder->getRepositoryUrl().toLocalFile() + QStringLiteral("/refs/heads/") + branchOf(*folder) + QStringLiteral(".lock");
    writeFile(QFileInfo(lock).path(), QFileInfo(lock).fileName(), "");
    const GitError error = thrownBy([&] { folder->saveRevision(); });
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to create commit"));
    // The remote still has no branch, which shows that the failed commit stopped the revision
    // before its push.
    EXPECT_EQ(files(bare, branchOf(*folder)), QString());
    lines.clear();
    // The same failure comes back as a text from gitDo, and the last progress line carries it too.
    EXPECT_EQ(folder->gitDo(RepositoryAction::commit, progress.get()), error.associatedValue());
    EXPECT_EQ(lines.last(), QStringLiteral("commit error: ") + error.associatedValue());

    // What was staged for the failed commit is committed by the next one, although no file changed since.
    QFile::remove(lock);
    EXPECT_EQ(folder->gitDo(RepositoryAction::commit), std::nullopt);
    // The file's content is read from the commit itself, so the check does not pass merely because
    // the file is still in the folder.
    EXPECT_EQ(git(*folder, {QStringLiteral("show"), QStringLiteral("HEAD:b.md")}), QStringLiteral("b"));
}

// The same action serves both kinds of remote, and what it does depends on whether the remote has
// commits.
TEST_F(ProjectGitTest, cloneOfAnEmptyAndOfAFilledRemote) {
    // Empty: the folder's notes become the remote's first commit.
    const auto first = folderWith({QStringLiteral("a.md")});
    const QString empty = bareRemote();
    first->settings.gitOrigin = originOf(empty);
    // An origin without a local repository asks for a clone first; once that is done, the state
    // below turns to pull and push.
    EXPECT_EQ(first->getRepositoryState(), RepositoryAction::clonePush);
    EXPECT_EQ(first->gitDo(RepositoryAction::clonePush, progress.get()), std::nullopt);
    EXPECT_EQ(log(*first), QStringLiteral("Quirnel Init|Quirnel App"));
    EXPECT_EQ(files(empty, branchOf(*first)), QStringLiteral("a.md"));
    EXPECT_EQ(lines.last(), first->label + QStringLiteral(" – successful push 👌"));
    EXPECT_EQ(first->getRepositoryState(), RepositoryAction::pullPush);

    // Filled: the remote's notes arrive in the folder; the clone adds no commit.
    const auto second = folderWith({});
    const QString filled = bareRemote({QStringLiteral("n.md"), QStringLiteral("sub/m.md")});
    second->settings.gitOrigin = originOf(filled);
    EXPECT_EQ(second->gitDo(RepositoryAction::clonePush, progress.get()), std::nullopt);
    // The expected content is the file's own name, which is what the filled remote holds for each
    // of its files.
    EXPECT_EQ(readFile(pathOf(*second) + QStringLiteral("/sub/m.md")), "sub/m.md\n");
    // Equal commit ids mean the clone took the remote's history as it is. The empty status below
    // adds that no file is changed or untracked.
    EXPECT_EQ(git(*second, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}),
              runGit(filled, {QStringLiteral("rev-parse"), QStringLiteral("main")}));
    EXPECT_EQ(git(*second, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
}

// A clone whose own failure has a text shows it; a remote that cannot be reached is such a one.
TEST_F(ProjectGitTest, aFailedCloneGivesItsText) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    folder->settings.gitOrigin = originOf(TestEnvironment::home() + QStringLiteral("/nowhere.git"));
    const auto text = folder->gitDo(RepositoryAction::clonePush);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QStringLiteral("Unable to clone repository, from "))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral(" – "))) << text->toStdString();
    // A failed clone leaves no repository behind, so the folder does not look as if it had been
    // cloned.
    EXPECT_FALSE(folder->hasRepository());
}

// The folder has commits before it gets a remote, so there is no branch of that name to pull from.
// The action reports this and pushes the branch instead of failing.
TEST_F(ProjectGitTest, aRemoteWithoutTheCurrentBranchGetsItPushed) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
    const QString bare = bareRemote();
    folder->settings.gitOrigin = originOf(bare);
    EXPECT_EQ(folder->getRepositoryState(), RepositoryAction::pullPush);
    EXPECT_EQ(folder->gitDo(RepositoryAction::pullPush, progress.get()), std::nullopt);
    EXPECT_TRUE(lines.contains(QStringLiteral("origin/") + branchOf(*folder) + QStringLiteral(" not found, push trying ...")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(files(bare, branchOf(*folder)), QStringLiteral("a.md"));

    // The revision does the same, for that branch only.
    const auto other = folderWith({QStringLiteral("b.md")});
    ASSERT_EQ(other->gitDo(RepositoryAction::initCommit), std::nullopt);
    other->settings.gitOrigin = originOf(bareRemote());
    writeFile(pathOf(*other), QStringLiteral("c.md"), "c\n");
    other->saveRevision(QStringLiteral("Snapshot"));
    // The origin is stored as a file URL, and git is run in the folder it points to. Only the
    // newest commit is read, which has to be the snapshot just made.
    EXPECT_EQ(runGit(QUrl(*other->settings.gitOrigin).toLocalFile(),
                     {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), branchOf(*other)}),
              QStringLiteral("Snapshot"));
}

// A folder with neither a remote nor a repository is left alone: nothing is reported, and no
// repository is created just by asking.
TEST_F(ProjectGitTest, pullAndPushWithoutARemoteOpenNothing) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    folder->pull(progress.get());
    folder->push(progress.get());
    EXPECT_EQ(lines, QStringList());
    EXPECT_FALSE(folder->hasRepository());
    // A revision without a remote is the commit alone.
    ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
    writeFile(pathOf(*folder), QStringLiteral("b.md"), "b\n");
    folder->saveRevision();
    // The first "Usual commit" is the revision's and the second came with initCommit, so exactly
    // one commit was added on top.
    EXPECT_TRUE(log(*folder).startsWith(QStringLiteral("Usual commit|Quirnel App\nUsual commit|")));
}

// The remote moved on while a note was being typed: the typing is committed, merged and shared.
TEST_F(ProjectGitTest, aPullOverALocallyChangedNoteCommitsMergesAndPushesIt) {
    const QString bare = bareRemote({QStringLiteral("note.md"), QStringLiteral("other.md")});
    const auto folder = folderWith({});
    folder->settings.gitOrigin = originOf(bare);
    ASSERT_EQ(folder->gitDo(RepositoryAction::clonePush), std::nullopt);
    pushFromAnotherClone(bare, QStringLiteral("other.md"), "other, changed there\n");
    writeFile(pathOf(*folder), QStringLiteral("note.md"), "typed here\n");

    lines.clear();
    EXPECT_EQ(folder->gitDo(RepositoryAction::pullPush, progress.get()), std::nullopt);
    // Only the pull and the push are reported; the commit of the typed text happens without a line
    // of its own.
    EXPECT_EQ(lines, (QStringList{folder->label + QStringLiteral(" – successful git pull 👌"),
                                  folder->label + QStringLiteral(" – successful push 👌")}));
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/other.md")), "other, changed there\n");
    // Both changes are looked up in the remote, since the merge has to be shared and not only made
    // locally.
    EXPECT_EQ(runGit(bare, {QStringLiteral("show"), QStringLiteral("main:note.md")}), QStringLiteral("typed here"));
    EXPECT_EQ(runGit(bare, {QStringLiteral("show"), QStringLiteral("main:other.md")}),
              QStringLiteral("other, changed there"));
    EXPECT_EQ(git(*folder, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
}

// The git work runs on its own queue; the window reads the status on the main thread.
TEST_F(ProjectGitTest, theGitStatusIsSetOnTheMainThread) {
    const auto folder = folderWith({});
    GitProgress reporter(nullptr, folder->gitStatusWriter());
    std::thread worker([&] { reporter.log(QStringLiteral("git commit")); });
    // After the join the log call has surely returned, so the empty status that follows shows the
    // change is waiting and not merely late.
    worker.join();
    EXPECT_EQ(folder->gitStatus, std::nullopt);
    // Handles the main thread's queued events, which is when the status is set. Without this call
    // the test would still see no status.
    QCoreApplication::processEvents();
    EXPECT_EQ(folder->gitStatus, QStringLiteral("git commit"));
}

}
