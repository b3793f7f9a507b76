/*
 * Runs the shared registry's git work over real repositories, with bare repositories on the local
 * disk as remotes. Each test builds its folders through versioned(), which also registers them,
 * then edits, damages or locks some of them and asks for a snapshot, a pull of all folders or a
 * check of the git state. Results are read from git itself, from the folders' fields and from
 * captured output. The registry lives as long as the process, so TearDown takes the folders out
 * again.
 */
#include "core/Business/Storage.h"
#include "core/Git/GitBackupSchedule.h"
#include "core/Git/GitDirectoryLock.h"
#include "tests/core/Business/GitFolderFixture.h"
#include "tests/support/StandardOutputCapture.h"

#include <QCoreApplication>

using namespace GitFixture;

namespace {

// Folders of the shared library with repositories and local bare remotes; taken out again at the end.
class StorageGitTest : public GitFolderTest {
protected:
    // Folders leave the registry before the base class tears down, so a later test's snapshot or
    // pull does not meet the repositories of this one. The empty function takes back the fixed
    // clock a test may have set.
    void TearDown() override {
        for (const auto &folder : inserted)
            Storage::shared().removeBy(folder);
        GitBackupSchedule::setClock({});
        GitFolderTest::TearDown();
    }

    // A folder with a repository of its first commit; with a remote it also holds that commit.
    std::shared_ptr<Project> versioned(const std::optional<QString> &remote, const QStringList &notes = {QStringLiteral("a.md")}) {
        // The order matters: the first commit has to exist before it can be pushed, and the folder
        // is registered last, once its repository is complete.
        auto folder = folderWith(notes);
        EXPECT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
        if (remote) {
            folder->settings.gitOrigin = QUrl::fromLocalFile(*remote).toString();
            folder->push();
        }
        Storage::shared().insertProject(folder);
        inserted.append(folder);
        return folder;
    }
    static QString branchOf(const Project &folder) { return git(folder, {QStringLiteral("branch"), QStringLiteral("--show-current")}); }
    static QString remoteLog(const QString &bare, const QString &branch) {
        return runGit(bare, {QStringLiteral("log"), QStringLiteral("--format=%s"), branch});
    }

    // Another writer's commit of "there.md" on the folder's branch of the remote.
    static void pushFromElsewhere(const QString &bare, const QString &branch) {
        // A second clone plays the other writer, so the folder under test can get there.md only by
        // pulling. The clone checks out the folder's own branch, whatever its name, and pushes to
        // that same branch.
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("other"));
        runGit(dir, {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("-b"), branch, bare, QStringLiteral(".")});
        writeFile(dir, QStringLiteral("there.md"), "from elsewhere\n");
        runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
        runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Theirs")});
        runGit(dir, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), branch});
    }

    // What versioned() registered, kept for TearDown.
    QList<std::shared_ptr<Project>> inserted;
};

// Four folders cover the outcomes: no remote, a remote that is gone, nothing new to commit, and a
// new file with a working remote. Without a remote nothing is committed, so b.md stays untracked
// there.
TEST_F(StorageGitTest, theSnapshotCommitsPullsAndPushesEachFolderWithARemoteAndPrintsWhatEndsOne) {
    const auto local = versioned(std::nullopt);
    const auto unreachable = versioned(bareRemote());
    const auto unchanged = versioned(bareRemote());
    const QString changedRemote = bareRemote();
    const auto changed = versioned(changedRemote);
    writeFile(pathOf(*local), QStringLiteral("b.md"), "b\n");
    writeFile(pathOf(*unreachable), QStringLiteral("b.md"), "b\n");
    writeFile(pathOf(*changed), QStringLiteral("b.md"), "b\n");
    // A remote that went away fails this folder's pull after its commit.
    QDir(QUrl(*unreachable->settings.gitOrigin).toLocalFile()).removeRecursively();
    const QString unchangedHead = git(*unchanged, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});

    // Capturing starts after the setup, so output of the first commits and pushes does not count.
    StandardOutputCapture output;
    Storage::shared().snapshotGitProjects();

    EXPECT_EQ(git(*local, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QStringLiteral("?? b.md"));
    EXPECT_EQ(git(*unreachable, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
    EXPECT_EQ(git(*unchanged, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), unchangedHead);
    EXPECT_TRUE(output.text().contains(QStringLiteral("New files not found"))) << output.text().toStdString();
    // Git lists the newest commit first, so this subject shows that the snapshot's commit reached
    // the remote.
    EXPECT_EQ(remoteLog(changedRemote, branchOf(*changed)).split(QLatin1Char('\n')).first(), QStringLiteral("Usual commit"));
}

TEST_F(StorageGitTest, pullAllLeavesADatedLineOrTheErrorPrintedOnce) {
    const QString remote = bareRemote();
    const auto good = versioned(remote);
    const auto failing = versioned(bareRemote());
    QDir(QUrl(*failing->settings.gitOrigin).toLocalFile()).removeRecursively();
    pushFromElsewhere(remote, branchOf(*good));
    // A fixed time lets the whole status be compared; seconds are dropped, so 14:07:30 shows as
    // 14:07.
    GitBackupSchedule::setClock([] { return QDateTime(QDate(2025, 3, 3), QTime(14, 7, 30)); });

    StandardOutputCapture output;
    // The second round fails for the same folder again, yet its error may appear in the output
    // once only. The statuses are read after pending events have been handled.
    Storage::shared().pullAll();
    Storage::shared().pullAll();
    QCoreApplication::processEvents();

    EXPECT_EQ(good->gitStatus, QStringLiteral("Successfull auto pull – 2025-03-03 14:07"));
    EXPECT_EQ(readFile(pathOf(*good) + QStringLiteral("/there.md")), "from elsewhere\n");
    ASSERT_TRUE(failing->gitStatus);
    EXPECT_FALSE(failing->gitStatus->isEmpty());
    EXPECT_FALSE(failing->gitStatus->startsWith(QStringLiteral("Successfull")));
    EXPECT_EQ(output.text().count(QStringLiteral("Git pull error in ") + failing->label), 1) << output.text().toStdString();
}

TEST_F(StorageGitTest, aGitDirectoryStillHeldByAnAbandonedOperationIsSkipped) {
    const QString remote = bareRemote();
    const auto held = versioned(remote);
    const auto free = versioned(bareRemote());
    pushFromElsewhere(remote, branchOf(*held));
    // The test itself holds the git directory, as an unfinished operation would. pullAll() has to
    // pass over this folder, leaving it without the new file and without a status, and still pull
    // the other one.
    auto lock = GitDirectoryLock::tryLock(held->getRepositoryUrl().toLocalFile());
    ASSERT_TRUE(lock);

    StandardOutputCapture output;
    Storage::shared().pullAll();
    QCoreApplication::processEvents();

    EXPECT_FALSE(QFileInfo::exists(pathOf(*held) + QStringLiteral("/there.md")));
    EXPECT_EQ(held->gitStatus, std::nullopt);
    EXPECT_TRUE(free->gitStatus && free->gitStatus->startsWith(QStringLiteral("Successfull auto pull")));
    EXPECT_TRUE(output.text().contains(QStringLiteral("Git work skipped, an earlier operation still holds")));
    // Once the hold is given up the directory can be locked again, so the skipped pull left no
    // hold of its own.
    lock.reset();
    EXPECT_TRUE(GitDirectoryLock::tryLock(held->getRepositoryUrl().toLocalFile()));
}

TEST_F(StorageGitTest, theGitStateCountsIgnoredAndUntrackedFilesAsChanges) {
    const auto clean = versioned(bareRemote());
    const auto changed = versioned(bareRemote());
    writeFile(pathOf(*changed), QStringLiteral("a.md"), "edited\n");
    // The ignore file is in the first commit and its rule in the second, so scratch.tmp, an
    // ignored file, is the one difference left.
    const auto ignoredOnly = versioned(bareRemote(), {QStringLiteral("a.md"), QStringLiteral(".gitignore")});
    writeFile(pathOf(*ignoredOnly), QStringLiteral(".gitignore"), "*.tmp\n");
    ignoredOnly->commit();
    writeFile(pathOf(*ignoredOnly), QStringLiteral("scratch.tmp"), "x\n");
    const auto broken = versioned(bareRemote());
    // Git does not accept a directory without HEAD as a repository, so the check of this folder
    // fails and must leave an error in gitStatus.
    QFile::remove(broken->getRepositoryUrl().toLocalFile() + QStringLiteral("/HEAD"));
    // Each flag starts as the opposite of the expected answer: false for the clean folder, true
    // for the other two. A check that did nothing would fail the test.
    for (const auto &folder : {clean, changed, ignoredOnly})
        folder->isCleanGit = folder != clean;

    Storage::shared().checkGitState();
    QCoreApplication::processEvents();

    EXPECT_TRUE(clean->isCleanGit);
    EXPECT_FALSE(changed->isCleanGit);
    EXPECT_FALSE(ignoredOnly->isCleanGit);
    ASSERT_TRUE(broken->gitStatus);
    EXPECT_FALSE(broken->gitStatus->isEmpty());
    EXPECT_FALSE(clean->gitStatus);
}

}
