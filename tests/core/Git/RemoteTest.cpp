/*
 * Exercises remotes against real repositories on disk, with the git command line as an independent
 * witness. A bare repository in a temporary folder plays the server, and a second clone plays
 * another person pushing to it. The tests open a repository through RepositoryManager, take a
 * Remote from its collection, push or fetch, and then ask git in the bare or local folder which
 * commit a branch names. Expected failures are captured with thrownBy and compared as GitError
 * values, so message texts and kinds are part of what is fixed here.
 */
#include "core/Git/Branch.h"
#include "core/Git/Branches.h"
#include "core/Git/Commit.h"
#include "core/Git/OID.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Remote.h"
#include "core/Git/Remotes.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

using namespace GitFixture;

namespace {

// Bare because git by default refuses a push to the branch checked out in an ordinary repository;
// with no working folder, main can be pushed to freely.
QString makeBare() {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("origin"));
    runGit(dir, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    return dir;
}

// Stages with -A, so anything else changed in dir joins the commit. The name serves as both file
// name and message, and the result is the full id of the new HEAD, ready to compare with
// OID::sha().
QString commitNote(const QString &dir, const QString &name, const QByteArray &text) {
    writeFile(dir, name, text);
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), name});
    return runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
}

TEST(RemoteTest, aLocallyMadeFolderPushesAndFetchesThroughOrigin) {
    const QString bare = makeBare();
    const QString dir = makeRepository();
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    repository->addRemoteOrigin(bare);
    // The repeated call must leave one fetch refspec. --get-all prints a line for each stored
    // value, so a second copy would give two lines and fail the comparison.
    repository->addRemoteOrigin(bare);
    EXPECT_EQ(runGit(dir, {QStringLiteral("config"), QStringLiteral("--get-all"), QStringLiteral("remote.origin.fetch")}),
              QStringLiteral("+refs/heads/*:refs/remotes/origin/*"));

    Remote origin = repository->remotes().get(QStringLiteral("origin"));
    const Branch main = repository->currentBranch();
    // A null target branch means the same name on the server; the null handler is enough for a
    // local path, which needs no login.
    origin.push(main, nullptr, nullptr);
    EXPECT_EQ(runGit(bare, {QStringLiteral("rev-parse"), QStringLiteral("main")}),
              runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));

    // Someone else pushes; the fetch brings it under "origin/".
    const QString other = TestEnvironment::makeTempDir(QStringLiteral("other"));
    // Cloned after the push, so the new commit has the pushed one as its parent and goes in as a
    // fast-forward.
    runGit(other, {QStringLiteral("clone"), QStringLiteral("-q"), bare, QStringLiteral(".")});
    const QString theirs = commitNote(other, QStringLiteral("theirs.md"), "theirs\n");
    runGit(other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    origin.fetch(nullptr);
    const Branch tracking = repository->branches().get(QStringLiteral("origin/main"), BranchType::remote);
    EXPECT_EQ(tracking.targetCommit().oid().sha(), theirs);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/.git/FETCH_HEAD")));
}

TEST(RemoteTest, pushRefspecs) {
    const QString bare = makeBare();
    const QString dir = makeRepository();
    runGit(dir, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), bare});
    // main:draft creates draft on the server alone, so origin/draft exists after the fetch without
    // a local branch draft.
    runGit(dir, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main:draft")});
    runGit(dir, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
    runGit(dir, {QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("published")});
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Remote origin = repository->remotes().get(QStringLiteral("origin"));
    const Branch main = repository->currentBranch();
    const Branch draft = repository->branches().get(QStringLiteral("origin/draft"), BranchType::remote);
    const Branch published = repository->branches().get(QStringLiteral("published"), BranchType::local);

    EXPECT_EQ(origin.pushRefspec(main, nullptr), QStringLiteral("refs/heads/main:refs/heads/main"));
    EXPECT_EQ(origin.pushRefspec(main, &published), QStringLiteral("refs/heads/main:refs/heads/published"));
    // A remote-tracking branch names the server's branch without the remote's name.
    EXPECT_EQ(origin.pushRefspec(main, &draft), QStringLiteral("refs/heads/main:refs/heads/draft"));

    // main was looked up before this commit, yet the new tip must arrive, because the refspec
    // names a branch and not a commit.
    commitNote(dir, QStringLiteral("second.md"), "second\n");
    origin.push(main, &draft, nullptr);
    EXPECT_EQ(runGit(bare, {QStringLiteral("rev-parse"), QStringLiteral("draft")}),
              runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
}

TEST(RemoteTest, aNonFastForwardPushFails) {
    const QString bare = makeBare();
    const QString dir = makeRepository();
    runGit(dir, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), bare});
    runGit(dir, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    const QString other = TestEnvironment::makeTempDir(QStringLiteral("other"));
    runGit(other, {QStringLiteral("clone"), QStringLiteral("-q"), bare, QStringLiteral(".")});
    const QString theirs = commitNote(other, QStringLiteral("theirs.md"), "theirs\n");
    runGit(other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    // Made without fetching, so main here and main on the server now each hold a commit the other
    // lacks, and the unforced refspec must be refused.
    commitNote(dir, QStringLiteral("mine.md"), "mine\n");

    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Remote origin = repository->remotes().get(QStringLiteral("origin"));
    const GitError error = thrownBy([&] { origin.push(repository->currentBranch(), nullptr, nullptr); });
    EXPECT_EQ(error.kind(), GitError::Kind::unknownError);
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to push to remote"));
    EXPECT_NE(error.code(), 0);
    EXPECT_FALSE(error.desc().isEmpty());
    EXPECT_EQ(runGit(bare, {QStringLiteral("rev-parse"), QStringLiteral("main")}), theirs);
}

TEST(RemoteTest, lookupsAndTheCollection) {
    const QString dir = makeRepository();
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Remotes &remotes = repository->remotes();
    EXPECT_EQ(thrownBy([&] { remotes.get(QStringLiteral("origin")); }), GitError::notFound(QStringLiteral("origin")));
    // A space is not allowed in a remote name, so this is a spec error, not a missing remote.
    EXPECT_EQ(thrownBy([&] { remotes.get(QStringLiteral("bad name")); }).kind(), GitError::Kind::invalidSpec);

    const QString bare = makeBare();
    // A file URL goes in, a plain path comes back.
    EXPECT_EQ(remotes.create(QStringLiteral("backup"), QUrl::fromLocalFile(bare)).url(), bare);
    EXPECT_EQ(thrownBy([&] { remotes.create(QStringLiteral("backup"), QUrl::fromLocalFile(bare)); }),
              GitError::alreadyExists(QStringLiteral("backup")));
    EXPECT_EQ(remotes.remoteNames(), QStringList{QStringLiteral("backup")});
    remotes.remove(QStringLiteral("backup"));
    EXPECT_TRUE(remotes.remoteNames().isEmpty());
}

TEST(RemoteTest, aFetchFromAMissingRepositoryFails) {
    const QString dir = makeRepository();
    // remote add stores the path without looking at it, so the failure first shows at the fetch.
    runGit(dir, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                 TestEnvironment::home() + QStringLiteral("/nothing-here")});
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Remote origin = repository->remotes().get(QStringLiteral("origin"));
    const GitError error = thrownBy([&] { origin.fetch(nullptr); });
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to fetch from remote"));
    EXPECT_FALSE(error.desc().isEmpty());
}

}
