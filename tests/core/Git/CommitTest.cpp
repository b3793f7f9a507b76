/*
 * Checks what is read from commits, trees and diffs of small repositories made with the git
 * command line. Commits get a fixed time and a chosen offset, so dates and zones can be compared
 * with exact values. Trees are searched by path and compared pairwise, with the raw libgit2 deltas
 * turned into DiffEntry values. The last test builds deltas by hand to reach status values that
 * the repositories here do not produce.
 */
#include "core/Git/Blob.h"
#include "core/Git/Commit.h"
#include "core/Git/Diff.h"
#include "core/Git/DiffEntry.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Tree.h"
#include "core/Git/TreeEntry.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

using namespace GitFixture;

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) {
        // The old value is copied before setenv runs, since the pointer from getenv may no longer
        // be valid after the environment changes.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        // An empty m_old stands for no earlier value, so the variable is removed. The tzset after
        // either branch is needed for the C library to take up the restored zone.
        if (m_old.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", m_old.c_str(), 1);
        ::tzset();
    }

private:
    std::string m_old;
};

// 2023-01-15 12:34:56 UTC.
constexpr qint64 commitTime = 1673786096;

// Commits one file in dir with the given message and UTC offset, then opens the result. The offset
// is in git's form, such as "-0500", and is joined to the time as "1673786096 -0500" for both
// author and committer.
std::shared_ptr<Repository> repositoryWithCommit(const QString &dir, const QString &offset, const QString &message) {
    runGit(dir, {QStringLiteral("init"), QStringLiteral("-q")});
    writeFile(dir, QStringLiteral("note.md"), "text\n");
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    // Verbatim cleanup keeps git from tidying the message, so blank lines and the final line break
    // reach the commit as given and the parsing is tested on them.
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--cleanup=verbatim"),
                 QStringLiteral("-m"), message},
           QString::number(commitTime) + QLatin1Char(' ') + offset);
    return RepositoryManager::make()->openRepository(gitDirUrl(dir));
}

TEST(CommitTest, getDateUsesTheLocalZoneNotTheCommits) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("date"));
    const auto repository = repositoryWithCommit(dir, QStringLiteral("-0500"), QStringLiteral("Dated"));
    const Commit commit = repository->head().targetCommit();
    EXPECT_EQ(commit.date().toSecsSinceEpoch(), commitTime);
    {
        // One hour east of UTC (POSIX writes the sign the other way round).
        const ScopedTimeZone zone("<+01>-1");
        // 12:34:56 UTC plus one hour is 13:34:56. Had the commit's own -0500 been used, the text
        // would read 07:34:56.
        EXPECT_EQ(commit.getDate(), QStringLiteral("2023-01-15 13:34:56"));
    }
    {
        // The first zone object has already been destroyed by its block, so the two settings do
        // not nest. The same commit object gives a new text, which shows that the formatted date
        // is not kept from the first call.
        const ScopedTimeZone zone("UTC");
        EXPECT_EQ(commit.getDate(), QStringLiteral("2023-01-15 12:34:56"));
    }
}

TEST(CommitTest, timeZoneFromTheCommitsOffset) {
    // Seconds east of UTC: -0530 is -(5 * 3600 + 30 * 60) = -19800. The half hour checks that
    // minutes take the sign of the hours.
    const std::map<QString, int> offsets = {
        {QStringLiteral("+0200"), 7200}, {QStringLiteral("-0530"), -19800}, {QStringLiteral("+0000"), 0}};
    for (const auto &[offset, seconds] : offsets) {
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("zone"));
        const Commit commit = repositoryWithCommit(dir, offset, QStringLiteral("Zoned"))->head().targetCommit();
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(commit.timeZone().has_value()) << offset.toStdString();
        EXPECT_EQ(commit.timeZone()->offsetFromUtc(commit.date()), seconds) << offset.toStdString();
    }
}

TEST(CommitTest, messagePartsAndSignaturesAreReadOnceAndCanBeReplaced) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("msg"));
    Commit commit = repositoryWithCommit(dir, QStringLiteral("+0000"),
                                         QStringLiteral("Summary line\ncontinued\n\nThe body.\n"))
                        ->head()
                        .targetCommit();
    // The summary runs up to the first blank line, and the line break inside it becomes a space.
    EXPECT_EQ(commit.summary(), QStringLiteral("Summary line continued"));
    // Equal addresses show that summary() returns a reference to one stored string and not a fresh
    // copy per call.
    EXPECT_EQ(&commit.summary(), &commit.summary());
    EXPECT_EQ(commit.body(), QStringLiteral("The body."));
    EXPECT_EQ(commit.author().name, QStringLiteral("Test Writer"));
    EXPECT_EQ(commit.committer().email, QStringLiteral("writer@example.com"));
    // The setters change this Commit object; the cached summary must give way to the new text.
    commit.setSummary(QStringLiteral("Other"));
    EXPECT_EQ(commit.summary(), QStringLiteral("Other"));
    commit.setTimeZone(std::nullopt);
    EXPECT_FALSE(commit.timeZone().has_value());

    const QString plain = TestEnvironment::makeTempDir(QStringLiteral("plain"));
    // A message with a summary alone gives an empty body and no error.
    const Commit noBody = repositoryWithCommit(plain, QStringLiteral("+0000"), QStringLiteral("Only"))->head().targetCommit();
    EXPECT_EQ(noBody.body(), QString());
}

TEST(TreeTest, entriesByPath) {
    const QString dir = makeRepository({QStringLiteral("top.md"), QStringLiteral("Folder/Sub/deep.md")});
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    const Tree tree = repository->head().targetCommit().tree();

    // The path is given from the root of the tree, but name() is just the last part of it. Folders
    // can be looked up as well as files.
    EXPECT_EQ(tree.entry(QStringLiteral("top.md"))->name(), QStringLiteral("top.md"));
    EXPECT_EQ(tree.entry(QStringLiteral("Folder/Sub/deep.md"))->name(), QStringLiteral("deep.md"));
    EXPECT_EQ(tree.entry(QStringLiteral("Folder/Sub"))->name(), QStringLiteral("Sub"));
    // Besides plain absent names, this covers a path that goes on below a file and one with an
    // empty part between two slashes. They give an empty optional and do not throw.
    for (const QString &missing : {QStringLiteral("none.md"), QStringLiteral("top.md/inside"),
                                   QStringLiteral("Folder//Sub"), QStringLiteral("Folder/none.md")})
        EXPECT_FALSE(tree.entry(missing).has_value()) << missing.toStdString();

    const auto entry = tree.entry(QStringLiteral("Folder/Sub/deep.md"));
    const Blob blob = repository->blobLookup(OID(*git_tree_entry_id(entry->pointer())));
    EXPECT_EQ(blob.rawContent(), QByteArray("Folder/Sub/deep.md\n"));
    // The rest of the text is the error code and libgit2's own description, so just the beginning
    // is compared.
    EXPECT_TRUE(thrownBy([&] { repository->blobLookup(OID()); }).associatedValue().startsWith(QStringLiteral("Unable to lookup blob ")));
}

// Deltas of a diff, read as the history features read them.
std::vector<DiffEntry> entriesOf(const Diff &diff) {
    std::vector<DiffEntry> entries;
    // The delta belongs to the diff, so it is turned into a DiffEntry while the diff is still
    // alive.
    for (size_t i = 0; i < git_diff_num_deltas(diff.pointer()); ++i)
        entries.emplace_back(git_diff_get_delta(diff.pointer(), i));
    return entries;
}

TEST(TreeTest, treeToTreeDiff) {
    const QString dir = makeRepository({QStringLiteral("changed.md"), QStringLiteral("gone.md"),
                                        QStringLiteral("same.md"), QStringLiteral("moved.md")});
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    writeFile(dir, QStringLiteral("changed.md"), "new text\n");
    writeFile(dir, QStringLiteral("Sub/added.md"), "added\n");
    runGit(dir, {QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("gone.md")});
    // The move gives two deltas, moved.md deleted and renamed.md added, as the diff does not pair
    // them up.
    runGit(dir, {QStringLiteral("mv"), QStringLiteral("moved.md"), QStringLiteral("renamed.md")});
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Second")});

    const Commit second = repository->head().targetCommit();
    // HEAD~1 is the commit from makeRepository, the parent of the one just made.
    const Commit first = repository->commitLookup(
        OID::withSha(runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD~1")})));
    const std::vector<DiffEntry> entries = entriesOf(first.tree().diff(second.tree()));

    std::map<QString, DeltaType> byPath;
    for (const DiffEntry &entry : entries) {
        // No rename detection: both sides carry the same path.
        EXPECT_EQ(entry.oldName, entry.newName);
        // A second delta for the same path would overwrite the first here, which is why the number
        // of entries is compared with the map as well.
        byPath[*entry.newName] = entry.type;
    }
    const std::map<QString, DeltaType> expected = {
        {QStringLiteral("Sub/added.md"), DeltaType::added},   {QStringLiteral("changed.md"), DeltaType::modified},
        {QStringLiteral("gone.md"), DeltaType::deleted},      {QStringLiteral("moved.md"), DeltaType::deleted},
        {QStringLiteral("renamed.md"), DeltaType::added},
    };
    EXPECT_EQ(byPath, expected);
    EXPECT_EQ(entries.size(), expected.size());
    // A tree against itself yields no deltas; unchanged files such as same.md are left out of the
    // diff above too.
    EXPECT_TRUE(entriesOf(second.tree().diff(second.tree())).empty());
}

TEST(DiffEntryTest, deltaKindsFromRawValues) {
    // The libgit2 status values end at 10, so 11, 12 and 15 have no named constant there and must
    // still give an entry with a usable type.
    const std::map<uint32_t, DeltaType> kinds = {
        {0, DeltaType::unmodified}, {1, DeltaType::added},    {3, DeltaType::modified},
        {4, DeltaType::renamed},    {10, DeltaType::conflicted}, {11, DeltaType::unknown},
        {12, DeltaType::unknown},   {15, DeltaType::unknown},
    };
    for (const auto &[raw, type] : kinds) {
        // Value initialization zeroes the remaining fields, so DiffEntry never reads leftover
        // memory from the hand-made delta.
        git_diff_delta delta{};
        delta.status = static_cast<git_delta_t>(raw);
        delta.old_file.path = "old.md";
        delta.new_file.path = "new.md";
        const DiffEntry entry(&delta);
        EXPECT_EQ(entry.type, type) << raw;
        EXPECT_EQ(entry.oldName, QStringLiteral("old.md"));
        EXPECT_EQ(entry.newName, QStringLiteral("new.md"));
    }
    // The raw function tells 11, a value it knows as unknown, from 12, which it does not know at
    // all. DiffEntry shows both as unknown.
    EXPECT_EQ(deltaTypeFromRaw(11), DeltaType::unknown);
    EXPECT_EQ(deltaTypeFromRaw(12), std::nullopt);
}

}
