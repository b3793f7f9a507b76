/*
 * Commits a second state over a first one, then restores the work tree to the first and checks
 * file contents, removed folders and the copy kept of an unexpected edit.
 */
#include "core/Git/Commit.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Tree.h"
#include "core/Git/WorkTreeRestore.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace GitFixture;

// A failed merge puts back what it wrote; an edit saved meanwhile survives as a conflict copy.
TEST(WorkTreeRestore, putsPathsBackAndKeepsAnEditSavedMeanwhile) {
    const QString dir = makeRepository({QStringLiteral("note.md"), QStringLiteral("kept.md")});
    const QString before = runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    writeFile(dir, QStringLiteral("note.md"), "incoming\n");
    writeFile(dir, QStringLiteral("kept.md"), "incoming\n");
    writeFile(dir, QStringLiteral("sub/new.md"), "incoming\n");
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Incoming")});
    const QString after = runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});

    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    const Tree beforeTree = repository->commitLookup(OID::withSha(before)).tree();
    const Tree afterTree = repository->commitLookup(OID::withSha(after)).tree();
    // The paths are those that differ between the two trees, here two changed files and one added,
    // in sorted order.
    WorkTreeRestore restore(repository, WorkTreeRestore::changedPaths(beforeTree, afterTree));
    EXPECT_EQ(restore.paths(), (QStringList{QStringLiteral("kept.md"), QStringLiteral("note.md"), QStringLiteral("sub/new.md")}));
    // Contents of both trees are announced as expected, so "incoming" in note.md may be
    // overwritten. "typed meanwhile" in kept.md matches neither tree and has to be saved first.
    restore.expect(beforeTree);
    restore.expect(afterTree);
    writeFile(dir, QStringLiteral("kept.md"), "typed meanwhile\n");
    restore.restore(beforeTree);

    EXPECT_EQ(readFile(dir + QStringLiteral("/note.md")), "note.md\n");
    EXPECT_EQ(readFile(dir + QStringLiteral("/kept.md")), "kept.md\n");
    // sub/new.md is absent from the first tree, so it is removed, and the folder it leaves empty
    // goes too.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/sub")));
    const QStringList copies = QDir(dir).entryList({QStringLiteral("kept (CONFLICT *).md")}, QDir::Files);
    // Has to stop here on a mismatch, since first() needs a non-empty list.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(dir + QLatin1Char('/') + copies.first()), "typed meanwhile\n");
}
