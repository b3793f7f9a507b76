/*
 * Stages and commits notes through Index, then checks the result mostly with the git command-line
 * tool instead of the wrapper that did the work. Each test fills a temporary repository, opens it
 * through RepositoryManager and takes an Index, either from the head or built on the repository.
 * Changes go from the work tree into the index with add or the single-item calls, and from there
 * into a commit. The command-line checks read the repository from disk, so they see staged changes
 * once the index file has been written.
 */
#include "core/Git/Branch.h"
#include "core/Git/Commit.h"
#include "core/Git/OID.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Index.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Signature.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

using namespace GitFixture;

namespace {

// Passed once to createCommit, which has to use it for both author and committer.
const Signature writer(QStringLiteral("Quirnel App"), QStringLiteral("app@example.com"));

// ls-files prints the index as it lies on disk, one path per line. Skipping empty parts makes an
// empty index an empty list, not a list holding one empty string.
QStringList indexPaths(const QString &dir) {
    return runGit(dir, {QStringLiteral("ls-files")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(IndexTest, addStagesNewChangedAndDeletedNotesThenAnswersNoChange) {
    const QString dir = makeRepository({QStringLiteral("changed.md"), QStringLiteral("deleted.md"),
                                        QStringLiteral("same.md")});
    writeFile(dir, QStringLiteral("changed.md"), "new text\n");
    // The file goes from the work tree alone, so it is up to add to take it out of the index; the
    // list expected below has no deleted.md.
    QFile::remove(dir + QStringLiteral("/deleted.md"));
    writeFile(dir, QStringLiteral("folder/new.md"), "new note\n");
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Index index = repository->head().index();

    EXPECT_TRUE(index.add(QStringLiteral(".")));
    EXPECT_EQ(indexPaths(dir), (QStringList{QStringLiteral("changed.md"), QStringLiteral("folder/new.md"),
                                             QStringLiteral("same.md")}));
    // Staged and written: the command-line tool sees nothing left unstaged.
    EXPECT_EQ(runGit(dir, {QStringLiteral("diff"), QStringLiteral("--name-only")}), QString());
    // Reads the staged blob, not the file. runGit gives the text without its final line break,
    // hence no "\n" here.
    EXPECT_EQ(runGit(dir, {QStringLiteral("show"), QStringLiteral(":changed.md")}), QStringLiteral("new text"));

    // The same object and then a newly fetched index both answer false, so the answer rests on
    // what was written to disk and not on something the first object remembers.
    EXPECT_FALSE(index.add(QStringLiteral(".")));
    EXPECT_FALSE(repository->head().index().add(QStringLiteral(".")));
}

TEST(IndexTest, addLeavesOutPathsBeginningWithTrash) {
    struct Case {
        QString path;
        bool staged;
    };
    const Case cases[] = {
        {QStringLiteral(".Trash/note.md"), false},
        {QStringLiteral(".trash/note.md"), false},
        {QStringLiteral(".TRASH/note.md"), false},
        // Accents count as their base letters.
        {QString::fromUtf8(".Tr\xc3\xa4sh/note.md"), false},
        // The rule is about how the path begins, not about a folder's name.
        {QStringLiteral(".Trashcan.md"), false},
        {QStringLiteral("notes/.Trash/note.md"), true},
        {QStringLiteral("Trash/note.md"), true},
    };
    // A repository of its own for each path keeps a note left by an earlier case from being staged
    // and turning the answer true.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString dir = makeRepository();
        writeFile(dir, c.path, "text\n");
        const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
        // The note is the one change in the repository, so add answers true exactly when this path
        // is staged.
        EXPECT_EQ(repository->head().index().add(QStringLiteral(".")), c.staged);
        EXPECT_EQ(indexPaths(dir).contains(c.path), c.staged);
    }
}

TEST(IndexTest, createCommitOnHeadWithOneSignature) {
    const QString dir = makeRepository();
    writeFile(dir, QStringLiteral("note.md"), "second\n");
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    // Taken before the commit, because the head moves to the new commit afterwards.
    const Commit parent = repository->head().targetCommit();
    Index index = repository->head().index();
    ASSERT_TRUE(index.add(QStringLiteral(".")));

    const Commit commit = index.createCommit(QStringLiteral("Snapshot"), writer);
    EXPECT_EQ(repository->head().targetCommit().oid(), commit.oid());
    // Stops the test here if the count is wrong: without a parent, git_commit_parent_id gives null
    // and the next line would dereference it.
    ASSERT_EQ(git_commit_parentcount(commit.pointer()), 1u);
    EXPECT_EQ(OID(*git_commit_parent_id(commit.pointer(), 0)), parent.oid());
    EXPECT_EQ(commit.summary(), QStringLiteral("Snapshot"));
    const git_signature *author = git_commit_author(commit.pointer());
    const git_signature *committer = git_commit_committer(commit.pointer());
    EXPECT_STREQ(author->name, "Quirnel App");
    EXPECT_STREQ(committer->email, "app@example.com");
    // One signature serves both roles, so the two times have to agree as well.
    EXPECT_EQ(author->when.time, committer->when.time);
    EXPECT_EQ(runGit(dir, {QStringLiteral("show"), QStringLiteral("HEAD:note.md")}), QStringLiteral("second"));
}

TEST(IndexTest, createCommitOnAnEmptyRepositoryFailsAndWritesNothing) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("empty"));
    runGit(dir, {QStringLiteral("init"), QStringLiteral("-q")});
    writeFile(dir, QStringLiteral("note.md"), "text\n");
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Index index = repository->head().index();
    // Staging works without a commit; it is createCommit that needs a HEAD to take as parent.
    ASSERT_TRUE(index.add(QStringLiteral(".")));

    const GitError error = thrownBy([&] { index.createCommit(QStringLiteral("Snapshot"), writer); });
    EXPECT_EQ(error, GitError::notFound(QStringLiteral("HEAD")));
    // No reference of any kind may exist after the failure. The index still holds note.md, so the
    // same object can make the first commit below.
    EXPECT_EQ(runGit(dir, {QStringLiteral("for-each-ref")}), QString());

    // The first commit is what an empty repository takes instead.
    const Commit first = index.createInitialCommit(QStringLiteral("First"), writer);
    EXPECT_EQ(git_commit_parentcount(first.pointer()), 0u);
    // The initial commit brings into being the branch that HEAD already named, which the test
    // expects to be main.
    EXPECT_EQ(repository->currentBranch().name(), QStringLiteral("refs/heads/main"));
}

TEST(IndexTest, singleItemsByUrlAndByData) {
    const QString dir = makeRepository();
    writeFile(dir, QStringLiteral("added.md"), "added\n");
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    Index index(repository);
    index.addItem(QUrl::fromLocalFile(dir + QStringLiteral("/added.md")));
    // memory.md never exists in the work tree: its content comes from the byte array and the path
    // is given separately.
    index.addItem(QByteArray("from memory\n"), QStringLiteral("memory.md"));
    index.removeItem(QUrl::fromLocalFile(dir + QStringLiteral("/note.md")));
    // Has to come before the checks, since ls-files runs as a process of its own and reads the
    // index file.
    index.save();
    EXPECT_EQ(indexPaths(dir), (QStringList{QStringLiteral("added.md"), QStringLiteral("memory.md")}));
    EXPECT_EQ(runGit(dir, {QStringLiteral("show"), QStringLiteral(":memory.md")}), QStringLiteral("from memory"));

    // A path outside the work tree cannot be made relative to it. The error names the whole URL,
    // not just the file name.
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside")) + QStringLiteral("/x.md");
    const GitError error = thrownBy([&] { index.addItem(QUrl::fromLocalFile(outside)); });
    EXPECT_EQ(error, GitError::notFound(QUrl::fromLocalFile(outside).toString()));
}

}
