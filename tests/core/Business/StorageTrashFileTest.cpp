#include "core/Business/Storage.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// A file standing where the trash folder belongs: made before the registry exists.
TEST(StorageTrashFile, AFileAtTheTrashPathIsNoTrash) {
    const QString root = StandardFolders::defaultStorageRoot();
    ASSERT_TRUE(QDir().mkpath(root));
    QFile file(root + QStringLiteral("/Trash"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();

    testing::internal::CaptureStdout();
    Storage &storage = Storage::shared();
    const std::string log = testing::internal::GetCapturedStdout();

    // Removal then falls back to the system trash.
    EXPECT_EQ(storage.getDefaultTrash(), nullptr);
    EXPECT_FALSE(storage.trashURL);
    EXPECT_FALSE(storage.trashItem(QUrl::fromLocalFile(root + QStringLiteral("/a.md"))));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Trash")).isFile());
    EXPECT_EQ(log.find("New trash created"), std::string::npos);
    EXPECT_EQ(storage.getProjects().size(), 1);
}
