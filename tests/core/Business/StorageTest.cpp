#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

// One registry per process; it starts with its own root folders, so counts are relative.
TEST(Storage, FolderRegistrationAndLookups) {
    Storage &storage = Storage::shared();
    EXPECT_EQ(&storage, &Storage::shared());
    const auto before = storage.getProjects().size();

    const QString root = TestEnvironment::makeTempDir();
    auto plain = std::make_shared<Project>(QUrl::fromLocalFile(root + QStringLiteral("/Plain")), std::nullopt, false);
    auto main = std::make_shared<Project>(QUrl::fromLocalFile(root + QStringLiteral("/Main")), std::nullopt, false,
                                          nullptr, true);
    storage.insertProject(plain);
    storage.insertProject(main);

    testing::internal::CaptureStdout();
    storage.insertProject(std::make_shared<Project>(QUrl::fromLocalFile(root + QStringLiteral("/Main/./")),
                                                    QStringLiteral("Again"), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Project exist: Again\n");
    EXPECT_EQ(storage.getProjects().size(), before + 2);

    EXPECT_TRUE(storage.projectExist(QUrl::fromLocalFile(root + QStringLiteral("/Plain/"))));
    EXPECT_FALSE(storage.projectExist(QUrl::fromLocalFile(root + QStringLiteral("/plain"))));

    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(root + QStringLiteral("/Plain/a.md"))), plain);
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(root + QStringLiteral("/Main/x.textbundle/"))), main);
    // Linux names are case-sensitive: another folder.
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(root + QStringLiteral("/plain/a.md"))), nullptr);
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(root + QStringLiteral("/Plain/Sub/a.md"))), nullptr);
}
