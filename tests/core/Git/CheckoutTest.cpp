/*
 * Runs Head::checkout and Head::reset against real repositories in temporary directories. The git
 * command line builds the starting state, the repository is then opened on its .git directory, and
 * the outcome is read back from the bytes on disk, the current branch and the command line's view
 * of the index. Refusals are caught with thrownBy, and the file is read again afterwards, because
 * a refused checkout must leave local changes as they were.
 */
#include "core/Git/Branch.h"
#include "core/Git/Branches.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Tree.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

using namespace GitFixture;

namespace {

// main holds note.md "note.md\n"; the branch other changes it to "other\n".
QString repositoryWithBranch() {
    const QString dir = makeRepository();
    runGit(dir, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("other")});
    writeFile(dir, QStringLiteral("note.md"), "other\n");
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("Other")});
    // Going back to main puts "note.md\n" in the work tree again, so a checkout of other has a
    // real change to make.
    runGit(dir, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    return dir;
}

TEST(CheckoutTest, dryRunPassesOnACleanTreeAndFailsOnADirtyFile) {
    const QString dir = makeRepository();
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Head head = repository->head();
    // The file is new on disk but holds the committed bytes, so the dry run has to go by content
    // and must not throw here.
    QFile::remove(dir + QStringLiteral("/note.md"));
    writeFile(dir, QStringLiteral("note.md"), "note.md\n");
    head.checkout(head.revTree(), CheckoutType::none);

    writeFile(dir, QStringLiteral("note.md"), "local change\n");
    const GitError error = thrownBy([&] { head.checkout(head.revTree(), CheckoutType::none); });
    EXPECT_EQ(error.kind(), GitError::Kind::unknownError);
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to checkout to tree"));
    EXPECT_EQ(error.code(), -1);
    EXPECT_EQ(readFile(dir + QStringLiteral("/note.md")), QByteArray("local change\n"));
}

TEST(CheckoutTest, safeRefusesOverADirtyFileAndForceOverwritesIt) {
    const QString dir = repositoryWithBranch();
    writeFile(dir, QStringLiteral("note.md"), "local change\n");
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Head head = repository->head();
    const Branch other = repository->branches().get(QStringLiteral("refs/heads/other"));

    const GitError error = thrownBy([&] { head.checkout(other, CheckoutType::safe); });
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to checkout to tree"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/note.md")), QByteArray("local change\n"));
    // A refused checkout must not move HEAD either, or the branch and the files would disagree.
    EXPECT_EQ(repository->currentBranch().name(), QStringLiteral("refs/heads/main"));

    head.checkout(other, CheckoutType::force);
    EXPECT_EQ(readFile(dir + QStringLiteral("/note.md")), QByteArray("other\n"));
    EXPECT_EQ(repository->currentBranch().name(), QStringLiteral("refs/heads/other"));
    // An empty status shows that the index followed too; with an index still at main, note.md
    // would be listed.
    EXPECT_EQ(runGit(dir, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
}

TEST(CheckoutTest, recreateMissingRestoresADeletedFileOnly) {
    const QString dir = makeRepository({QStringLiteral("a.md"), QStringLiteral("b.md")});
    QFile::remove(dir + QStringLiteral("/a.md"));
    writeFile(dir, QStringLiteral("b.md"), "kept change\n");
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Head head = repository->head();
    // a.md is missing and comes back from the commit, while b.md exists with other content and
    // must be left alone.
    head.checkout(head.revTree(), CheckoutType::recreateMissing);
    EXPECT_EQ(readFile(dir + QStringLiteral("/a.md")), QByteArray("a.md\n"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/b.md")), QByteArray("kept change\n"));
}

TEST(CheckoutTest, resetKinds) {
    struct Case {
        ResetType type;
        bool indexReset;
        bool fileReset;
    };
    // Soft leaves index and file at "staged\n", mixed puts back the index alone, hard puts back
    // both.
    const Case cases[] = {{ResetType::soft, false, false}, {ResetType::mixed, true, false}, {ResetType::hard, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const QString dir = makeRepository();
        writeFile(dir, QStringLiteral("note.md"), "staged\n");
        runGit(dir, {QStringLiteral("add"), QStringLiteral("note.md")});
        const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
        repository->head().reset(c.type);
        // The leading colon names the index copy. runGit trims its output, so the expected text
        // has no line break, unlike the bytes read from disk.
        const QString staged = runGit(dir, {QStringLiteral("show"), QStringLiteral(":note.md")});
        EXPECT_EQ(staged, c.indexReset ? QStringLiteral("note.md") : QStringLiteral("staged"));
        EXPECT_EQ(readFile(dir + QStringLiteral("/note.md")),
                  c.fileReset ? QByteArray("note.md\n") : QByteArray("staged\n"));
    }
}

}
