#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "platform/StandardFolders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// One registry per process, made from a fresh home: the storage root and its "Trash". Alone in
// its binary, since the first use of the registry in the process makes it.
TEST(StorageFirstUse, FreshRootGetsDefaultFolderAndTrash) {
    testing::internal::CaptureStdout();
    Storage &storage = Storage::shared();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(&storage, &Storage::shared());

    const QString root = StandardFolders::defaultStorageRoot();
    ASSERT_NE(storage.getDefault(), nullptr);
    EXPECT_EQ(storage.getDefault()->url, QUrl::fromLocalFile(root));
    EXPECT_EQ(storage.getDefault()->label, QStringLiteral("Quirnel"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Trash")).isDir());
    ASSERT_NE(storage.getDefaultTrash(), nullptr);
    EXPECT_EQ(storage.getDefaultTrash()->url, QUrl::fromLocalFile(root + QStringLiteral("/Trash")));
    EXPECT_FALSE(storage.getDefaultTrash()->settings.showInCommon);
    EXPECT_EQ(storage.trashURL, QUrl::fromLocalFile(root + QStringLiteral("/Trash")));
    EXPECT_EQ(storage.getCurrentProject(), storage.getDefault());
    EXPECT_EQ(storage.getProjects().size(), 2);
    EXPECT_NE(log.find("A. Bookmarks loading is started\n"), std::string::npos);
    EXPECT_NE(log.find("New trash created: file://" + root.toStdString() + "/Trash\n"), std::string::npos);
    EXPECT_FALSE(storage.shouldMovePrompt);
}
