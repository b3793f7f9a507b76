/*
 * Each fixture test builds a small repository, changes files on disk or in the index, and compares
 * the full list of path and status pairs that an iteration yields, so order and surplus entries
 * matter as well. Cleanliness is asked separately, because the listing can come back empty while
 * the work tree is not clean. The tests at the end need no repository: they feed raw status values
 * and a bare entry straight to the conversion code.
 */
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Status.h"
#include "core/Git/StatusIterator.h"
#include "core/Git/Statuses.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <vector>

using namespace GitFixture;

namespace {

// Stops at the first empty result of next(), so an iteration cut short by an error looks here just
// like one that reached its end.
std::vector<std::pair<QString, StatusType>> statusesOf(Repository &repository) {
    std::vector<std::pair<QString, StatusType>> result;
    StatusIterator iterator = repository.statuses().all();
    while (auto status = iterator.next())
        result.emplace_back(status->path, status->type);
    return result;
}

class StatusTest : public ::testing::Test {
protected:
    // The ignore rule is committed before the repository is opened; left uncommitted, .gitignore
    // itself would appear as a status in every expected list.
    void SetUp() override {
        dir = makeRepository({QStringLiteral("kept.md"), QStringLiteral("changed.md"), QStringLiteral("gone.md")});
        writeFile(dir, QStringLiteral(".gitignore"), "*.tmp\n");
        runGit(dir, {QStringLiteral("add"), QStringLiteral(".gitignore")});
        runGit(dir, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Ignore rules")});
        repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    }

    QString dir;
    std::shared_ptr<Repository> repository;
};

TEST_F(StatusTest, aCleanWorkTreeHasNoStatus) {
    EXPECT_TRUE(statusesOf(*repository).empty());
    EXPECT_TRUE(repository->statuses().workingDirectoryClean());
}

TEST_F(StatusTest, untrackedModifiedDeletedAndIgnoredFiles) {
    writeFile(dir, QStringLiteral("Folder/new.md"), "new\n");
    writeFile(dir, QStringLiteral("changed.md"), "changed\n");
    QFile::remove(dir + QStringLiteral("/gone.md"));
    writeFile(dir, QStringLiteral("scratch.tmp"), "ignored\n");

    // Entries come sorted by path with capitals first: "F" is 70 and "c" is 99, so Folder/new.md
    // leads. The new file is listed by its own path, not as its folder.
    const std::vector<std::pair<QString, StatusType>> expected = {
        {QStringLiteral("Folder/new.md"), StatusType::wtNew},
        {QStringLiteral("changed.md"), StatusType::wtModified},
        {QStringLiteral("gone.md"), StatusType::wtDeleted},
        {QStringLiteral("scratch.tmp"), StatusType::ignored},
    };
    EXPECT_EQ(statusesOf(*repository), expected);
    EXPECT_FALSE(repository->statuses().workingDirectoryClean());
}

// An ignored file alone already counts against cleanliness.
TEST_F(StatusTest, onlyAnIgnoredFileIsNotClean) {
    writeFile(dir, QStringLiteral("scratch.tmp"), "ignored\n");
    EXPECT_FALSE(repository->statuses().workingDirectoryClean());
}

TEST_F(StatusTest, stagedNewThenDeletedIsWtDeletedU) {
    writeFile(dir, QStringLiteral("staged.md"), "staged\n");
    runGit(dir, {QStringLiteral("add"), QStringLiteral("staged.md")});
    // Staged as new gives 1 and missing from the work tree gives 512; together 513, a sum that has
    // a type of its own, unlike the 258 in the next test.
    QFile::remove(dir + QStringLiteral("/staged.md"));
    const std::vector<std::pair<QString, StatusType>> expected = {{QStringLiteral("staged.md"), StatusType::wtDeletedU}};
    EXPECT_EQ(statusesOf(*repository), expected);
}

TEST_F(StatusTest, aCombinedStatusEndsTheIterationButIsNotClean) {
    // Staged and changed again: 2 + 256, no single status.
    writeFile(dir, QStringLiteral("changed.md"), "staged\n");
    runGit(dir, {QStringLiteral("add"), QStringLiteral("changed.md")});
    writeFile(dir, QStringLiteral("changed.md"), "changed again\n");
    // Sorts after changed.md, so it would be listed if the iteration went on past the entry
    // without a type.
    writeFile(dir, QStringLiteral("later.md"), "new\n");

    testing::internal::CaptureStdout();
    const auto statuses = statusesOf(*repository);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(out, "Unable to init status -1 Unable to find status 258\n");

    // With later.md gone, only the combined entry is left to make the answer false.
    QFile::remove(dir + QStringLiteral("/later.md"));
    EXPECT_FALSE(repository->statuses().workingDirectoryClean());
}

TEST_F(StatusTest, stagedChangesReadFromTheIndexSide) {
    writeFile(dir, QStringLiteral("added.md"), "added\n");
    runGit(dir, {QStringLiteral("add"), QStringLiteral("added.md")});
    runGit(dir, {QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--cached"), QStringLiteral("kept.md")});
    // rm --cached leaves the file on disk, where the same path would also count as untracked;
    // deleting it leaves the index side alone.
    QFile::remove(dir + QStringLiteral("/kept.md"));
    const std::vector<std::pair<QString, StatusType>> expected = {
        {QStringLiteral("added.md"), StatusType::indexNew},
        {QStringLiteral("kept.md"), StatusType::indexDeleted},
    };
    EXPECT_EQ(statusesOf(*repository), expected);
}

TEST(StatusTypeTest, onlyExactValuesMakeACase) {
    // 3 is 1 + 2 and must not resolve to either part.
    const std::map<uint32_t, std::optional<StatusType>> values = {
        {0, StatusType::current},     {1, StatusType::indexNew},   {16, StatusType::indexTypeChange},
        {128, StatusType::wtNew},     {513, StatusType::wtDeletedU}, {4096, StatusType::wtUnreadable},
        {16384, StatusType::ignored}, {32768, StatusType::conflicted}, {3, std::nullopt},
        {258, std::nullopt},          {32, std::nullopt},          {65536, std::nullopt},
    };
    for (const auto &[raw, type] : values)
        EXPECT_EQ(statusTypeFromRaw(raw), type) << raw;
}

TEST(StatusTypeTest, entryWithoutDeltasReadsErrorPath) {
    // Value initialization leaves both delta pointers null, so there is no path to read.
    git_status_entry entry{};
    entry.status = GIT_STATUS_CURRENT;
    EXPECT_EQ(Status(&entry).path, QStringLiteral("<Error>"));
}

}
