/*
 * Checks where the application's folders lie and that its temporary folder is open to its owner
 * alone. The calls act on the real file system, so the tests change modes, links and files there
 * and then call again to see what is repaired, refused or removed.
 */
#include "platform/PrivateTempFolder.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(StandardFolders, StayInsideTheTestHome) {
    const QString home = TestEnvironment::home();
    for (const QString &path : {StandardFolders::configuration(), StandardFolders::applicationSupport(),
                                StandardFolders::caches(), StandardFolders::defaultStorageRoot()}) {
        // The added slash keeps a sibling folder whose name merely begins like the home's from
        // passing.
        EXPECT_TRUE(path.startsWith(home + QLatin1Char('/'))) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral("/Quirnel"))) << path.toStdString();
    }
    EXPECT_NE(StandardFolders::defaultStorageRoot(), StandardFolders::documents());
}

TEST(PrivateTempFolder, IsPrivateAndRefusesForeignFolders) {
    const auto path = PrivateTempFolder::path();
    ASSERT_TRUE(path.has_value());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &st), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so those must be clear as
    // well.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A loosened mode is tightened again.
    ::chmod(QFile::encodeName(*path).constData(), 0755);
    // Called for its effect: this second call is what has to restore 0700.
    ASSERT_TRUE(PrivateTempFolder::path().has_value());
    ::stat(QFile::encodeName(*path).constData(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_FALSE(PrivateTempFolder::subfolder(QStringLiteral("..")).has_value());
    EXPECT_FALSE(PrivateTempFolder::subfolder(QStringLiteral("a/b")).has_value());

    // A symbolic link planted where a subfolder belongs is not used.
    const QString target = TestEnvironment::makeTempDir();
    // Creating the link fails if the name is taken, so the subfolder must not exist before this
    // point.
    ASSERT_TRUE(QFile::link(target, *path + QStringLiteral("/Encryption")));
    EXPECT_FALSE(PrivateTempFolder::subfolder(QStringLiteral("Encryption")).has_value());
}

TEST(PrivateTempFolder, StaleContentsAreRemoved) {
    const auto sub = PrivateTempFolder::subfolder(QStringLiteral("ThumbnailsBig"));
    ASSERT_TRUE(sub.has_value());
    // A file inside makes sure that a folder with contents is removed too.
    QFile file(*sub + QStringLiteral("/x.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PrivateTempFolder::removeStaleContents();
    EXPECT_FALSE(QFile::exists(*sub));
    EXPECT_TRUE(PrivateTempFolder::path().has_value());
}
