/*
 * Reads, moves, creates and deletes references through the wrapper: HEAD, branches,
 * remote-tracking branches and tags. The fixture opens a repository with two commits on main, and
 * most tests compare the wrapper's answers with those of the command-line tool, which also makes
 * changes behind the wrapper's back. Failures are caught with thrownBy and compared either as
 * whole GitError values or, where libgit2 adds text of its own, by the start of the message.
 * Several tests depend on reading a commit or branch before HEAD or main is moved.
 */
#include "core/Git/Branch.h"
#include "core/Git/BranchIterator.h"
#include "core/Git/Branches.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/RevisionIterator.h"
#include "core/Git/Tag.h"
#include "core/Git/TagIterator.h"
#include "core/Git/Tags.h"
#include "core/Git/Tree.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

using namespace GitFixture;

namespace {

// A work tree on main with two commits, cloned from nothing: no remote yet.
class ReferenceTest : public ::testing::Test {
protected:
    // makeRepository already commits note.md, so -a picks up the new text without a separate add,
    // and HEAD~1 names a real commit in the tests. The repository is opened after both commits.
    void SetUp() override {
        dir = makeRepository();
        writeFile(dir, QStringLiteral("note.md"), "second\n");
        runGit(dir, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Second")});
        repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    }

    // Resolves a revision with the command-line tool, which gives an id to compare that does not
    // come from the wrapper.
    QString sha(const QString &rev) { return runGit(dir, {QStringLiteral("rev-parse"), rev}); }

    QString dir;
    std::shared_ptr<Repository> repository;
};

TEST_F(ReferenceTest, headNamesTheCurrentBranch) {
    const Head head = repository->head();
    EXPECT_EQ(head.name(), QStringLiteral("HEAD"));
    EXPECT_EQ(head.refType(), ReferenceType::symbolic);
    // One step from HEAD leads to the branch, still a reference but one that holds a commit id.
    // targetCommit, further down, goes all the way to the commit.
    const Reference target = head.targetReference();
    EXPECT_EQ(target.name(), QStringLiteral("refs/heads/main"));
    EXPECT_EQ(target.refType(), ReferenceType::oid);
    const Branch branch = repository->currentBranch();
    EXPECT_EQ(branch.shortName(), QStringLiteral("main"));
    EXPECT_EQ(branch.type(), BranchType::local);
    EXPECT_EQ(head.targetCommit().oid().sha(), sha(QStringLiteral("HEAD")));
    EXPECT_EQ(branch.targetCommit().summary(), QStringLiteral("Second"));
}

TEST_F(ReferenceTest, dereferencingADirectReferenceFails) {
    // main points straight at a commit, so there is no further reference for targetReference to
    // follow.
    const Reference branch = repository->head().targetReference();
    const GitError error = thrownBy([&] { branch.targetReference(); });
    // The type in the error is the one that was needed, symbolic, and not the one the reference
    // has. Its name ends the text, as the last check shows.
    EXPECT_EQ(error, GitError::invalidReference(QStringLiteral("Unable to dereference symbolic target"),
                                                ReferenceType::symbolic));
    EXPECT_TRUE(error.associatedValue().endsWith(QStringLiteral(" symbolic")));
}

TEST_F(ReferenceTest, revTreeAndRevWalker) {
    const Branch branch = repository->currentBranch();
    // The object behind the Tree is the commit the branch points to, not a git tree. Looking up an
    // entry has to work all the same.
    const Tree target = branch.revTree();
    EXPECT_EQ(git_object_type(target.object()), GIT_OBJECT_COMMIT);
    // Read as a tree it is the commit's tree.
    EXPECT_TRUE(target.entry(QStringLiteral("note.md")).has_value());

    // Starts at the tip of the branch and goes back through the parents, so the second commit
    // comes before the first.
    RevisionIterator walk = branch.revWalker();
    QStringList ids;
    while (auto id = walk.next())
        ids.append(id->sha());
    EXPECT_EQ(ids, (QStringList{sha(QStringLiteral("HEAD")), sha(QStringLiteral("HEAD~1"))}));
    // The loop has already met the end once; asking again has to give empty again.
    EXPECT_FALSE(walk.next().has_value());

    // Called directly, because a Branch object cannot be had for a name that does not exist. The
    // message is compared up to the name, since what follows it is not fixed here.
    const GitError error = thrownBy([&] { git_revTree(repository, QStringLiteral("refs/heads/none")); });
    EXPECT_TRUE(error.associatedValue().startsWith(QStringLiteral("Unable to find rev-tree for 'refs/heads/none' ")))
        << error.what();
}

TEST_F(ReferenceTest, updateTargetCommitMovesABranchAndWritesItsReflog) {
    const Commit first = repository->commitLookup(OID::withSha(sha(QStringLiteral("HEAD~1"))));
    Branch branch = repository->currentBranch();
    branch.updateTargetCommit(first, QStringLiteral("Merge 'refs/remotes/origin/main': Fast forward"));
    EXPECT_EQ(sha(QStringLiteral("main")), first.oid().sha());
    // HEAD, being symbolic, follows.
    EXPECT_EQ(repository->head().targetCommit().oid(), first.oid());
    // The message given to updateTargetCommit has to appear as the newest entry in the log of
    // main.
    EXPECT_EQ(runGit(dir, {QStringLiteral("reflog"), QStringLiteral("-1"), QStringLiteral("--format=%gs"),
                           QStringLiteral("main")}),
              QStringLiteral("Merge 'refs/remotes/origin/main': Fast forward"));
}

TEST_F(ReferenceTest, movingHeadMovesTheBranchItNames) {
    const Commit first = repository->commitLookup(OID::withSha(sha(QStringLiteral("HEAD~1"))));
    Head head = repository->head();
    head.updateTargetCommit(first, QStringLiteral("move"));
    // HEAD stays a symbolic reference to the branch; the branch moved.
    EXPECT_EQ(readFile(dir + QStringLiteral("/.git/HEAD")), QByteArray("ref: refs/heads/main\n"));
    EXPECT_EQ(sha(QStringLiteral("main")), first.oid().sha());
    EXPECT_EQ(repository->currentBranch().shortName(), QStringLiteral("main"));
}

TEST_F(ReferenceTest, movingAnUnbornHeadNamesTheMissingBranch) {
    // Read while HEAD still names main; after the next line HEAD leads to no commit.
    const Commit first = repository->head().targetCommit();
    // Points HEAD at a branch that has no commit yet. Git allows this, as it is also the state
    // after init.
    runGit(dir, {QStringLiteral("symbolic-ref"), QStringLiteral("HEAD"), QStringLiteral("refs/heads/unborn")});
    Head head = repository->head();
    EXPECT_EQ(thrownBy([&] { head.updateTargetCommit(first, QStringLiteral("move")); }),
              GitError::notFound(QStringLiteral("refs/heads/unborn")));
    // The failed move may not turn HEAD into a detached one either: it goes on naming the missing
    // branch.
    EXPECT_EQ(readFile(dir + QStringLiteral("/.git/HEAD")), QByteArray("ref: refs/heads/unborn\n"));
}

TEST_F(ReferenceTest, movingAReferenceChangedMeanwhileFails) {
    const Commit first = repository->commitLookup(OID::withSha(sha(QStringLiteral("HEAD~1"))));
    // Has to be taken before update-ref runs, so that the object still holds the second commit as
    // its target while main on disk has gone back to the first.
    Branch branch = repository->currentBranch();
    runGit(dir, {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), first.oid().sha()});
    // HEAD@{1} is where HEAD stood one reflog entry ago, which is the second commit, before
    // update-ref moved main.
    const Commit second = repository->commitLookup(OID::withSha(sha(QStringLiteral("HEAD@{1}"))));
    // The move is refused because the target known to the object no longer matches the one on
    // disk; going ahead would silently drop the other change.
    EXPECT_EQ(thrownBy([&] { branch.updateTargetCommit(second, QStringLiteral("move")); }),
              GitError::modifiedElsewhere(QStringLiteral("refs/heads/main")));
}

TEST_F(ReferenceTest, branchLookupsByFullAndShortName) {
    Branches &branches = repository->branches();
    // A full name carries its type in the prefix, so none is passed. refs/tags/ is no branch
    // prefix, which makes the next lookup an invalid name and not a missing branch.
    EXPECT_EQ(branches.get(QStringLiteral("refs/heads/main")).shortName(), QStringLiteral("main"));
    EXPECT_EQ(thrownBy([&] { branches.get(QStringLiteral("refs/tags/v1")); }),
              GitError::invalidSpec(QStringLiteral("refs/tags/v1")));
    EXPECT_EQ(thrownBy([&] { branches.get(QStringLiteral("none"), BranchType::local); }),
              GitError::notFound(QStringLiteral("none")));
    // Git forbids two dots in a row in a reference name, so this is told apart from a valid name
    // that was not found.
    EXPECT_EQ(thrownBy([&] { branches.get(QStringLiteral("a..b"), BranchType::local); }),
              GitError::invalidSpec(QStringLiteral("a..b")));
    // Before any fetch there is no remote-tracking branch.
    EXPECT_EQ(thrownBy([&] { branches.get(QStringLiteral("origin/main"), BranchType::remote); }),
              GitError::notFound(QStringLiteral("origin/main")));
}

TEST_F(ReferenceTest, remoteBranchesAfterAFetchFromALocalBareRepository) {
    const QString bare = TestEnvironment::makeTempDir(QStringLiteral("bare"));
    runGit(bare, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    const QString other = makeRepository({QStringLiteral("remote.md")});
    // Pushes one commit under two names. feature/x has a slash of its own, to show that short
    // names are not cut at the last slash.
    runGit(other, {QStringLiteral("push"), QStringLiteral("-q"), bare, QStringLiteral("main:main"),
                   QStringLiteral("main:feature/x")});
    runGit(dir, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), bare});
    // Runs after the repository was opened, so the wrapper has to notice references that another
    // process has written.
    runGit(dir, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});

    Branches &branches = repository->branches();
    const Branch remote = branches.get(QStringLiteral("origin/main"), BranchType::remote);
    EXPECT_EQ(remote.name(), QStringLiteral("refs/remotes/origin/main"));
    EXPECT_EQ(remote.type(), BranchType::remote);
    EXPECT_EQ(remote.shortName(), QStringLiteral("origin/main"));
    EXPECT_EQ(remote.targetCommit().oid().sha(), runGit(other, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
    EXPECT_EQ(branches.get(QStringLiteral("refs/remotes/origin/feature/x")).shortName(),
              QStringLiteral("origin/feature/x"));

    // feature/x is expected before main, in order of name and not of creation.
    EXPECT_EQ(branches.names(BranchType::remote),
              (QStringList{QStringLiteral("refs/remotes/origin/feature/x"), QStringLiteral("refs/remotes/origin/main")}));
    EXPECT_EQ(branches.names(BranchType::local), QStringList{QStringLiteral("refs/heads/main")});
    int all = 0;
    BranchIterator iterator = branches.all(BranchType::all);
    while (auto branch = iterator.next()) {
        ++all;
        EXPECT_EQ(branch->type(), branch->name().startsWith(QStringLiteral("refs/remotes/")) ? BranchType::remote
                                                                                             : BranchType::local);
    }
    // main, origin/main and origin/feature/x.
    EXPECT_EQ(all, 3);
}

TEST_F(ReferenceTest, createAndRemoveBranches) {
    Branches &branches = repository->branches();
    // The new branch starts at the commit of HEAD. With false, a name already taken is an error,
    // as the second call shows.
    const Branch created = branches.create(QStringLiteral("topic"), false);
    EXPECT_EQ(created.name(), QStringLiteral("refs/heads/topic"));
    EXPECT_EQ(sha(QStringLiteral("topic")), sha(QStringLiteral("HEAD")));
    // The -4 in the text is libgit2's GIT_EEXISTS. What follows it is not compared.
    EXPECT_TRUE(thrownBy([&] { branches.create(QStringLiteral("topic"), false); })
                    .associatedValue()
                    .startsWith(QStringLiteral("Unable to create branch -4 ")));
    branches.remove(QStringLiteral("topic"), BranchType::local);
    EXPECT_EQ(branches.names(BranchType::local), QStringList{QStringLiteral("refs/heads/main")});
    // Removing a branch that is already gone is an error too, not a success with nothing to do.
    EXPECT_TRUE(thrownBy([&] { branches.remove(QStringLiteral("topic"), BranchType::local); })
                    .associatedValue()
                    .startsWith(QStringLiteral("Unable to delete branch ")));
    // The checked-out branch cannot go; that is an error, not a silent no-op.
    EXPECT_TRUE(thrownBy([&] { branches.remove(QStringLiteral("main"), BranchType::local); })
                    .associatedValue()
                    .startsWith(QStringLiteral("Unable to delete branch ")));
}

TEST(BranchTest, shortNamesAndSpecInfo) {
    // type is what goes in and kind what is expected to come out. With BranchType::all the prefix
    // alone has to decide, so the first two cases turn all into local and remote.
    struct Case {
        const char *refName;
        BranchType type;
        const char *shortName;
        BranchType kind;
    };
    const Case cases[] = {
        {"refs/heads/main", BranchType::all, "main", BranchType::local},
        {"refs/remotes/origin/main", BranchType::all, "origin/main", BranchType::remote},
        {"refs/remotes/origin/main", BranchType::remote, "origin/main", BranchType::remote},
        {"refs/heads/a/b", BranchType::local, "a/b", BranchType::local},
    };
    for (const Case &c : cases) {
        // Only the prefix is cut off, so refs/heads/a/b becomes a/b and refs/remotes/origin/main
        // keeps its origin/.
        const auto [shortName, kind] = Branch::getSpecInfo(QString::fromUtf8(c.refName), c.type);
        EXPECT_EQ(shortName, QString::fromUtf8(c.shortName)) << c.refName;
        EXPECT_EQ(kind, c.kind) << c.refName;
    }
    EXPECT_EQ(thrownBy([] { Branch::getSpecInfo(QStringLiteral("refs/tags/v1"), BranchType::all); }),
              GitError::invalidSpec(QStringLiteral("refs/tags/v1")));
    // libgit2 numbers local 1, remote 2 and both together 3, so 0 and 4 lie just outside the range
    // and give no type.
    EXPECT_EQ(branchTypeFromRaw(0), std::nullopt);
    EXPECT_EQ(branchTypeFromRaw(2), BranchType::remote);
    EXPECT_EQ(branchTypeFromRaw(4), std::nullopt);
    EXPECT_EQ(git_convert_from_git_branch_t(GIT_BRANCH_REMOTE), BranchType::remote);
    EXPECT_EQ(git_convert_from_git_branch_t(GIT_BRANCH_ALL), BranchType::all);
    EXPECT_EQ(git_convert_branch_type(BranchType::local), GIT_BRANCH_LOCAL);
}

TEST_F(ReferenceTest, tags) {
    Tags &tags = repository->tags();
    EXPECT_TRUE(tags.names().isEmpty());
    const Tag release = tags.create(QStringLiteral("release"), false);
    EXPECT_EQ(release.name(), QStringLiteral("refs/tags/release"));
    EXPECT_EQ(release.shortName(), QStringLiteral("release"));
    // No target is passed to create: the tag is put on the commit of HEAD.
    EXPECT_EQ(release.oid().sha(), sha(QStringLiteral("HEAD")));
    // The error gives the full reference name although the short one was passed in.
    EXPECT_EQ(thrownBy([&] { tags.create(QStringLiteral("release"), false); }),
              GitError::alreadyExists(QStringLiteral("refs/tags/release")));
    // With true the existing tag is replaced instead of refused. HEAD has not moved, so the id
    // stays the same.
    EXPECT_EQ(tags.create(QStringLiteral("release"), true).oid(), release.oid());
    // A tag made outside the wrapper on an older commit, so that the two tags differ in both name
    // and target.
    runGit(dir, {QStringLiteral("tag"), QStringLiteral("v1.0"), QStringLiteral("HEAD~1")});

    EXPECT_EQ(tags.names(), (QStringList{QStringLiteral("release"), QStringLiteral("v1.0")}));
    EXPECT_EQ(tags.get(QStringLiteral("v1.0")).oid().sha(), sha(QStringLiteral("HEAD~1")));
    EXPECT_EQ(tags.get(QStringLiteral("refs/tags/v1.0")).shortName(), QStringLiteral("v1.0"));
    // Leads from the tag by way of its commit to an entry in that commit's tree.
    EXPECT_EQ(tags.get(QStringLiteral("v1.0")).revTree().entry(QStringLiteral("note.md"))->name(),
              QStringLiteral("note.md"));
    EXPECT_EQ(thrownBy([&] { tags.get(QStringLiteral("none")); }), GitError::notFound(QStringLiteral("none")));
    EXPECT_EQ(thrownBy([&] { tags.get(QStringLiteral("a..b")); }), GitError::invalidSpec(QStringLiteral("a..b")));

    // The pattern works as a wildcard: v* matches v1.0 and leaves out release.
    TagIterator matching = tags.find(QStringLiteral("v*"));
    auto first = matching.next();
    // Ends the test if nothing matched, because the next line reads the value.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->shortName(), QStringLiteral("v1.0"));
    EXPECT_FALSE(matching.next().has_value());
    int count = 0;
    TagIterator all = tags.all();
    while (all.next())
        ++count;
    // Both release and v1.0, whether made by the wrapper or by the command-line tool.
    EXPECT_EQ(count, 2);

    tags.remove(QStringLiteral("release"));
    EXPECT_EQ(tags.names(), QStringList{QStringLiteral("v1.0")});
    EXPECT_TRUE(thrownBy([&] { tags.remove(QStringLiteral("release")); })
                    .associatedValue()
                    .startsWith(QStringLiteral("Unable to delete tag ")));
}

TEST_F(ReferenceTest, tagsAtAnUnbornHead) {
    // A separate repository is needed, as the one from the fixture already has commits.
    const QString empty = TestEnvironment::makeTempDir(QStringLiteral("empty"));
    runGit(empty, {QStringLiteral("init"), QStringLiteral("-q")});
    const auto unborn = RepositoryManager::make()->openRepository(gitDirUrl(empty));
    // Tags and branches are both created at the commit of HEAD. Right after init there is none, so
    // each call has to fail with HEAD as the thing not found, and not with the name of the new tag
    // or branch.
    EXPECT_EQ(thrownBy([&] { unborn->tags().create(QStringLiteral("v1"), false); }),
              GitError::notFound(QStringLiteral("HEAD")));
    EXPECT_EQ(thrownBy([&] { unborn->branches().create(QStringLiteral("b"), false); }),
              GitError::notFound(QStringLiteral("HEAD")));
}

}
