/*
 * Pulls and merges through the wrapper and checks the branch, index, work tree and merge commit
 * that result. prepare() builds a bare origin with two clones; "theirs" commits and pushes with
 * the command-line tool, "mine" may commit too, and pull() then brings the two together. Whether
 * "mine" has commits of its own decides between a fast-forward and a merge commit. Conflicts end
 * in a commit as well, while a pull that fails has to leave the repository as it was before the
 * merge, which the tests check through head(), status() and the files.
 */
#include "core/Git/Branch.h"
#include "core/Git/Branches.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Remote.h"
#include "core/Git/Remotes.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Signature.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

using namespace GitFixture;

namespace {

const Signature appSignature(QStringLiteral("Quirnel App"), QStringLiteral("app@example.com"));

// Stages new, changed and deleted files alike, so whatever was written or removed in the clone
// beforehand lands in this one commit. Gives back the full id of that commit.
QString commitAll(const QString &dir, const QString &message) {
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message});
    return runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
}

// Splits at each space, so "log -1 --format=%s" becomes three arguments. An argument that itself
// holds a space has to go through runGit as a list.
QString git(const QString &dir, const QString &args) {
    return runGit(dir, args.split(QLatin1Char(' ')));
}

// A bare "origin" holding one note, "mine" (the clone that pulls through the wrapper) and
// "theirs" (a second clone that pushes with the command-line tool).
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // Kept apart from SetUp so that tests looping over cases can call it again. Each call points
    // the members at new folders and opens a new repository, so nothing carries over from the case
    // before.
    void prepare() {
        origin = TestEnvironment::makeTempDir(QStringLiteral("origin"));
        runGit(origin, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
        // A bare repository has no work tree to commit from, so the first commit is made here and
        // pushed.
        const QString seed = TestEnvironment::makeTempDir(QStringLiteral("seed"));
        runGit(seed, {QStringLiteral("init"), QStringLiteral("-q")});
        writeFile(seed, QStringLiteral("note.md"), "# Plan\nfirst line\nsecond line\n");
        writeFile(seed, QStringLiteral("other.md"), "other\n");
        commitAll(seed, QStringLiteral("First"));
        // Comes before the clones, so that both start from the same commit on main and have
        // origin/main as their common ground.
        runGit(seed, {QStringLiteral("push"), QStringLiteral("-q"), origin, QStringLiteral("main")});
        // The file transport by URL, as a folder's origin address may be written.
        const QString address = QUrl::fromLocalFile(origin).toString();
        mine = TestEnvironment::makeTempDir(QStringLiteral("mine"));
        runGit(mine, {QStringLiteral("clone"), QStringLiteral("-q"), address, QStringLiteral(".")});
        theirs = TestEnvironment::makeTempDir(QStringLiteral("theirs"));
        runGit(theirs, {QStringLiteral("clone"), QStringLiteral("-q"), address, QStringLiteral(".")});
        repository = RepositoryManager::make()->openRepository(gitDirUrl(mine));
    }

    // Goes into the commit along with other files already written in "theirs", which tests use to
    // send several changes at once. The push is a plain one: "theirs" must already contain what
    // origin's main holds, or git refuses it. Gives back the id of the pushed commit.
    QString pushTheirs(const QString &file, const QByteArray &text, const QString &message) {
        writeFile(theirs, file, text);
        const QString id = commitAll(theirs, message);
        runGit(theirs, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        return id;
    }

    void pull() {
        Remote remote = repository->remotes().get(QStringLiteral("origin"));
        remote.pull(appSignature, nullptr, nullptr);
    }

    QString head() const { return git(mine, QStringLiteral("rev-parse HEAD")); }
    // Empty when nothing is staged, changed or untracked, so comparing with an empty string also
    // catches stray files left by a merge.
    QString status() const { return git(mine, QStringLiteral("status --porcelain")); }

    QString origin;
    QString mine;
    QString theirs;
    std::shared_ptr<Repository> repository;
};

TEST_F(MergeTest, nothingNewIsUpToDate) {
    const QString before = head();
    // Merging the current branch into itself is the plainest case of nothing to do, and counts as
    // success.
    EXPECT_TRUE(repository->head().merge(repository->currentBranch(), appSignature));
    pull();
    EXPECT_EQ(head(), before);
    EXPECT_EQ(status(), QString());
}

TEST_F(MergeTest, aRemoteStrictlyAheadIsFastForwarded) {
    const QString ahead = pushTheirs(QStringLiteral("note.md"), "# Plan\nfirst line, edited\nsecond line\n",
                                     QStringLiteral("Edit"));
    pull();
    // The head is their commit itself, so no merge commit was made on top.
    EXPECT_EQ(head(), ahead);
    EXPECT_EQ(git(mine, QStringLiteral("rev-parse main")), ahead);
    EXPECT_EQ(readFile(mine + QStringLiteral("/note.md")), "# Plan\nfirst line, edited\nsecond line\n");
    EXPECT_EQ(status(), QString());
    // Asks for the newest entry in the log of main, not of HEAD: the move has to be recorded on
    // the branch.
    EXPECT_EQ(git(mine, QStringLiteral("reflog -1 --format=%gs main")),
              QStringLiteral("Merge 'refs/remotes/origin/main': Fast forward"));
}

// Both ways of merging would overwrite an uncommitted edit, or a new note in the way of an
// incoming one: the caller has to commit first.
TEST_F(MergeTest, localChangesRefuseEveryMergeThatWritesTheWorkTree) {
    // diverged picks the kind of merge. file is either note.md, which is tracked and so becomes an
    // edit, or new.md, which "mine" does not have yet and so becomes an untracked file in the way.
    struct Case {
        const char *name;
        bool diverged;
        QString file;
    };
    const Case cases[] = {
        {"fast-forward over an edit", false, QStringLiteral("note.md")},
        {"normal merge over an edit", true, QStringLiteral("note.md")},
        {"fast-forward over a new note", false, QStringLiteral("new.md")},
        {"normal merge over a new note", true, QStringLiteral("new.md")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        prepare();
        // Written before pushTheirs, so new.md and other.md arrive in one commit. note.md is not
        // part of it: in the two cases with an edit, the pull has to refuse although the incoming
        // commit leaves that file alone.
        writeFile(theirs, QStringLiteral("new.md"), "new, theirs\n");
        pushTheirs(QStringLiteral("other.md"), "other, theirs\n", QStringLiteral("Theirs"));
        // A commit of its own is what rules out a fast-forward.
        if (test.diverged) {
            writeFile(mine, QStringLiteral("mine.md"), "mine\n");
            commitAll(mine, QStringLiteral("Mine"));
        }
        const QString before = head();
        writeFile(mine, test.file, "typed but not committed\n");

        EXPECT_EQ(thrownBy([&] { pull(); }), GitError::uncommittedConflict());
        // The refusal has to come before anything is written: the branch stays, the typed text
        // stays, other.md keeps its old content, and there is no MERGE_HEAD, the file by which git
        // marks a merge in progress.
        EXPECT_EQ(head(), before);
        EXPECT_EQ(readFile(mine + QLatin1Char('/') + test.file), "typed but not committed\n");
        EXPECT_EQ(readFile(mine + QStringLiteral("/other.md")), "other\n");
        EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/.git/MERGE_HEAD")));

        // Once committed, the pull goes through and keeps what was typed.
        commitAll(mine, QStringLiteral("Typed"));
        // All four cases are diverged by now, since "Typed" is a local commit. With new.md both
        // sides have added the same path, so the result holds both texts between markers; that is
        // why the next check looks for the typed text inside the file and does not compare the
        // whole.
        pull();
        EXPECT_TRUE(readFile(mine + QLatin1Char('/') + test.file).contains("typed but not committed\n"));
        EXPECT_EQ(readFile(mine + QStringLiteral("/other.md")), "other, theirs\n");
        EXPECT_EQ(status(), QString());
    }
}

TEST_F(MergeTest, divergedHistoriesGetAMergeCommitThatCanBePushed) {
    // The two sides touch different files, mine.md here and note.md there, so the merge has no
    // conflict.
    writeFile(mine, QStringLiteral("mine.md"), "mine\n");
    const QString ours = commitAll(mine, QStringLiteral("Mine"));
    const QString theirsId = pushTheirs(QStringLiteral("note.md"), "# Plan\nfirst line\nsecond line\nthird line\n",
                                        QStringLiteral("Theirs"));
    pull();

    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%s")), QStringLiteral("Merge branch 'refs/remotes/origin/main'"));
    // %P lists the parents in order: our commit has to be first and theirs second.
    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%P")), ours + QLatin1Char(' ') + theirsId);
    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%an<%ae>")), QStringLiteral("Quirnel App<app@example.com>"));
    EXPECT_EQ(readFile(mine + QStringLiteral("/note.md")), "# Plan\nfirst line\nsecond line\nthird line\n");
    EXPECT_EQ(readFile(mine + QStringLiteral("/mine.md")), "mine\n");
    EXPECT_EQ(status(), QString());

    Remote remote = repository->remotes().get(QStringLiteral("origin"));
    remote.push(repository->currentBranch(), nullptr, nullptr);
    // A plain push is enough, because origin's main is the second parent of the merge commit and
    // the move is a fast-forward there.
    EXPECT_EQ(git(origin, QStringLiteral("rev-parse main")), head());
}

TEST_F(MergeTest, conflictingEditsAreCommittedWithTheirMarkers) {
    writeFile(mine, QStringLiteral("note.md"), "# Plan\nfirst line, mine\nsecond line\n");
    const QString ours = commitAll(mine, QStringLiteral("Mine"));
    // Joins note.md in the same commit, so one merge carries both a conflict and a change that
    // applies without one.
    writeFile(theirs, QStringLiteral("other.md"), "other, theirs\n");
    const QString theirsId = pushTheirs(QStringLiteral("note.md"), "# Plan\nfirst line, theirs\nsecond line\n",
                                        QStringLiteral("Theirs"));
    pull();

    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%s")), QStringLiteral("Merge conflict"));
    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%P")), ours + QLatin1Char(' ') + theirsId);
    const QString committed = git(mine, QStringLiteral("show HEAD:note.md"));
    // Only the differing line stands between the markers, with "# Plan" before and "second line"
    // after it. The text after the closing marker is left open, as it is a label and not part of
    // either version.
    EXPECT_TRUE(committed.startsWith(QStringLiteral("# Plan\n<<<<<<< HEAD\nfirst line, mine\n=======\nfirst line, theirs\n>>>>>>> ")))
        << committed.toStdString();
    EXPECT_TRUE(committed.endsWith(QStringLiteral("\nsecond line"))) << committed.toStdString();
    // The work tree has to hold the same text as the commit, markers included. runGit dropped the
    // final line break, so it is added back for the comparison.
    EXPECT_EQ(readFile(mine + QStringLiteral("/note.md")), committed.toUtf8() + "\n");
    // Their change without a conflict reaches the work tree too, or the next commit would undo it.
    EXPECT_EQ(readFile(mine + QStringLiteral("/other.md")), "other, theirs\n");
    EXPECT_EQ(git(mine, QStringLiteral("show HEAD:other.md")), QStringLiteral("other, theirs"));
    EXPECT_EQ(status(), QString());
    EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/.git/MERGE_HEAD")));
    // Lists unmerged index entries. One left behind would mean that git still takes the conflict
    // for unresolved.
    EXPECT_EQ(git(mine, QStringLiteral("ls-files -u")), QString());
}

TEST_F(MergeTest, aNoteAddedOnBothSidesStaysInTheMerge) {
    // Both sides add the same path, so there is no common earlier version to merge from, and both
    // texts have to survive in the one file.
    writeFile(mine, QStringLiteral("Untitled.md"), "written here\n");
    commitAll(mine, QStringLiteral("Mine"));
    pushTheirs(QStringLiteral("Untitled.md"), "written there\n", QStringLiteral("Theirs"));
    pull();

    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%s")), QStringLiteral("Merge conflict"));
    const QString committed = git(mine, QStringLiteral("show HEAD:Untitled.md"));
    EXPECT_TRUE(committed.contains(QStringLiteral("written here"))) << committed.toStdString();
    EXPECT_TRUE(committed.contains(QStringLiteral("written there"))) << committed.toStdString();
    EXPECT_EQ(status(), QString());
}

TEST_F(MergeTest, aRemoteWithoutTheCurrentBranchFailsAfterFetching) {
    // draft exists in "mine" alone, so origin has no branch of that name for the pull to merge.
    git(mine, QStringLiteral("checkout -q -b draft"));
    const QString ahead = pushTheirs(QStringLiteral("other.md"), "other, theirs\n", QStringLiteral("Theirs"));
    EXPECT_EQ(thrownBy([&] { pull(); }), GitError::notFound(QStringLiteral("origin/draft")));
    // origin/main has moved to their new commit, which shows that the fetch was done before the
    // error. The work tree, checked next, is untouched.
    EXPECT_EQ(git(mine, QStringLiteral("rev-parse origin/main")), ahead);
    EXPECT_EQ(readFile(mine + QStringLiteral("/other.md")), "other\n");
}

// A note deleted on one side and edited on the other is kept with the edit, on either side.
TEST_F(MergeTest, anEditedNoteOutlivesItsDeletionOnTheOtherSide) {
    // Runs the same conflict from both ends, as the merge must not depend on which side did the
    // deleting.
    for (const bool deletedHere : {true, false}) {
        SCOPED_TRACE(deletedHere ? "deleted here" : "deleted there");
        prepare();
        if (deletedHere) {
            QFile::remove(mine + QStringLiteral("/other.md"));
            commitAll(mine, QStringLiteral("Delete"));
            pushTheirs(QStringLiteral("other.md"), "other, edited\n", QStringLiteral("Edit"));
        } else {
            writeFile(mine, QStringLiteral("other.md"), "other, edited\n");
            commitAll(mine, QStringLiteral("Edit"));
            // pushTheirs writes a file before it commits, so a deletion has to be committed and
            // pushed by hand.
            QFile::remove(theirs + QStringLiteral("/other.md"));
            commitAll(theirs, QStringLiteral("Delete"));
            runGit(theirs, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        }
        pull();
        // Counts as a conflict even though there are no markers to write: the file holds just the
        // edited text.
        EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%s")), QStringLiteral("Merge conflict"));
        EXPECT_EQ(git(mine, QStringLiteral("show HEAD:other.md")), QStringLiteral("other, edited"));
        EXPECT_EQ(readFile(mine + QStringLiteral("/other.md")), "other, edited\n");
        EXPECT_EQ(status(), QString());
    }
}

// No markers fit into a binary file such as an encrypted pack: ours stays in place and theirs
// lies beside it, dated by their commit, and both are in the merge commit.
TEST_F(MergeTest, aBinaryFileChangedOnBothSidesKeepsBothVersions) {
    // The length is given because of the zero byte after "PACK": built from the bare literal, the
    // array would end there and all three versions would be the same four bytes. Four letters, the
    // zero, four letters and a last byte make 10.
    const QByteArray base("PACK\0base\x01", 10);
    const QByteArray mineBytes("PACK\0mine\x02", 10);
    const QByteArray theirsBytes("PACK\0them\x03", 10);
    writeFile(mine, QStringLiteral("Secret.etp"), base);
    commitAll(mine, QStringLiteral("Pack"));
    // The base has to reach origin and then "theirs" before either side changes it. That gives the
    // merge a common ancestor for the file, and lets the later push from "theirs" go through.
    runGit(mine, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    git(theirs, QStringLiteral("pull -q"));
    writeFile(mine, QStringLiteral("Secret.etp"), mineBytes);
    commitAll(mine, QStringLiteral("Mine"));
    pushTheirs(QStringLiteral("Secret.etp"), theirsBytes, QStringLiteral("Theirs"));
    pull();

    // The name is built from the date of their commit, so this fixed text holds only while commits
    // made through runGit carry that same date.
    const QString copy = QStringLiteral("Secret (CONFLICT 20230115T123456).etp");
    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%s")), QStringLiteral("Merge conflict"));
    EXPECT_EQ(readFile(mine + QStringLiteral("/Secret.etp")), mineBytes);
    EXPECT_EQ(readFile(mine + QLatin1Char('/') + copy), theirsBytes);
    // Git sorts entries by byte value: capital letters come before small ones, and the space in
    // "Secret (" comes before the dot in "Secret.etp", so the copy is listed first.
    EXPECT_EQ(git(mine, QStringLiteral("ls-tree --name-only HEAD")).split(QLatin1Char('\n')),
              (QStringList{copy, QStringLiteral("Secret.etp"), QStringLiteral("note.md"), QStringLiteral("other.md")}));
    EXPECT_EQ(status(), QString());
}

// A merge that cannot be committed (here: the branch is locked) is undone, not left half done:
// every later commit would fail in a repository that stays mid-merge.
TEST_F(MergeTest, aFailedResolutionLeavesACleanRepositoryAndAnError) {
    writeFile(mine, QStringLiteral("note.md"), "# Plan\nfirst line, mine\nsecond line\n");
    const QString ours = commitAll(mine, QStringLiteral("Mine"));
    // A new file without a conflict, which a merge writes to the work tree. It shows below whether
    // the undoing also takes away files the merge had added.
    writeFile(theirs, QStringLiteral("added.md"), "added there\n");
    pushTheirs(QStringLiteral("note.md"), "# Plan\nfirst line, theirs\nsecond line\n", QStringLiteral("Theirs"));
    // Git takes this file as a lock held on main, so the branch cannot be moved to the merge
    // commit.
    writeFile(mine, QStringLiteral(".git/refs/heads/main.lock"), "");

    const GitError error = thrownBy([&] { pull(); });
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to create commit"));
    QFile::remove(mine + QStringLiteral("/.git/refs/heads/main.lock"));
    // Everything is back at our own commit: the head, a note.md without markers, no added.md and
    // no merge in progress.
    EXPECT_EQ(head(), ours);
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(readFile(mine + QStringLiteral("/note.md")), "# Plan\nfirst line, mine\nsecond line\n");
    EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/added.md")));
    EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/.git/MERGE_HEAD")));

    // The same pull goes through once the lock is gone, which proves that the failed attempt left
    // nothing in the way.
    pull();
    EXPECT_EQ(git(mine, QStringLiteral("log -1 --format=%s")), QStringLiteral("Merge conflict"));
    EXPECT_EQ(readFile(mine + QStringLiteral("/added.md")), "added there\n");
}

// Once the branch has moved, a checkout that fails (here: the index is locked) is no local
// change to commit: branch, index and work tree go back and the failure says what happened.
TEST_F(MergeTest, aCheckoutThatFailsAfterTheBranchMovedIsUndone) {
    for (const bool diverged : {false, true}) {
        SCOPED_TRACE(diverged ? "merge commit" : "fast-forward");
        prepare();
        if (diverged) {
            writeFile(mine, QStringLiteral("mine.md"), "mine\n");
            commitAll(mine, QStringLiteral("Mine"));
        }
        writeFile(theirs, QStringLiteral("added.md"), "added there\n");
        pushTheirs(QStringLiteral("note.md"), "# Plan\nchanged there\n", QStringLiteral("Theirs"));
        const QString before = head();
        // Kept as raw bytes so that the index can be compared in full afterwards, not merely by
        // what it lists.
        const QByteArray index = readFile(mine + QStringLiteral("/.git/index"));
        // Moving a branch does not need this lock, but rewriting the index does. So the pull gets
        // past the branch update and fails in the checkout.
        writeFile(mine, QStringLiteral(".git/index.lock"), "");

        const GitError error = thrownBy([&] { pull(); });
        EXPECT_EQ(error.msg(), QStringLiteral("Unable to checkout to tree"));
        // The libgit2 code for a lock has to reach the caller, so that this failure can be told
        // from uncommitted local changes.
        EXPECT_EQ(error.code(), GIT_ELOCKED);
        QFile::remove(mine + QStringLiteral("/.git/index.lock"));
        EXPECT_EQ(head(), before);
        // Compared before status() runs, because git status may refresh the index file and so
        // change its bytes.
        EXPECT_EQ(readFile(mine + QStringLiteral("/.git/index")), index);
        EXPECT_EQ(readFile(mine + QStringLiteral("/note.md")), "# Plan\nfirst line\nsecond line\n");
        EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/added.md")));
        EXPECT_EQ(status(), QString());
    }
}

}
