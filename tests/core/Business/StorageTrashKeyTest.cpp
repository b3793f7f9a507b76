#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// The chosen trash must be set before the registry exists, so it has a binary of its own.
TEST(StorageTrashKey, AnExistingChosenFolderIsTheTrash) {
    const QString chosen = TestEnvironment::makeTempDir(QStringLiteral("bin"));
    UserDefaultsManagement::setTrashURL(QUrl::fromLocalFile(chosen));

    Storage &storage = Storage::shared();
    ASSERT_NE(storage.getDefaultTrash(), nullptr);
    EXPECT_EQ(storage.getDefaultTrash()->url, QUrl::fromLocalFile(chosen));
    EXPECT_EQ(storage.trashURL, QUrl::fromLocalFile(chosen));
    EXPECT_FALSE(QFileInfo::exists(StandardFolders::defaultStorageRoot() + QStringLiteral("/Trash")));
    EXPECT_EQ(storage.getProjects().size(), 2);

    // Nothing inside the chosen trash joins the library as an ordinary folder.
    EXPECT_FALSE(storage.insert(QUrl::fromLocalFile(chosen + QStringLiteral("/Sub")), false, false));
}
