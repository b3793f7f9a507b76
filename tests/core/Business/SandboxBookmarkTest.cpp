/*
 * Stores folders in a shared bookmark store, saves them to its JSON file of path to path, and
 * checks what comes back when the file is read again. A later run is played by emptying the
 * store's two in-memory collections while the file stays; asking for the restored URLs or calling
 * load then reads the file. The tests also follow folders that are missing, renamed or moved, and
 * files whose content has the wrong shape. Failures inside the store are told by the text it
 * prints, captured from standard output.
 */
#include "core/Business/SandboxBookmark.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
// Expected URLs are compared in standardized form, so a folder stored with a trailing slash still
// equals the same folder without one.
QUrl folderUrl(const QString &path) {
    return standardized(QUrl::fromLocalFile(path));
}

class SandboxBookmarkTest : public testing::Test {
protected:
    void SetUp() override {
        store().bookmarks.clear();
        store().successfullyRestored.clear();
        store().resetBookmarksDb();
    }

    static SandboxBookmark &store() { return SandboxBookmark::sharedInstance(); }

    // A later run: memory forgets, the file stays.
    static void forgetMemory() {
        store().bookmarks.clear();
        store().successfullyRestored.clear();
    }

    // Uses EXPECT_TRUE because ASSERT_TRUE works only in functions returning void. If the file
    // does not open, the test is marked failed and the result is an empty object.
    static QJsonObject fileContents() {
        QFile file(store().bookmark()->toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Makes the parent folder first, since QFile does not create missing directories. A failed
    // ASSERT_TRUE leaves only this helper; the calling test goes on.
    static void writeFile(const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(store().bookmark()->toLocalFile()).path());
        QFile file(store().bookmark()->toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};
}

TEST_F(SandboxBookmarkTest, StoredFoldersAreRestoredInTheNextRun) {
    EXPECT_TRUE(store().getRestoredUrls().isEmpty());
    EXPECT_TRUE(store().bookmark()->toLocalFile().endsWith(QStringLiteral("/Quirnel/Bookmarks.dict")));

    const QString first = TestEnvironment::makeTempDir();
    const QString second = TestEnvironment::makeTempDir();
    store().store(QUrl::fromLocalFile(first + u'/'));
    store().store(QUrl::fromLocalFile(second));
    store().save();
    // Key and value are both the plain path, without the slash that was added when storing.
    EXPECT_EQ(fileContents().value(first).toString(), first);

    forgetMemory();
    testing::internal::CaptureStdout();
    const QList<QUrl> restored = store().getRestoredUrls();
    const std::string log = testing::internal::GetCapturedStdout();
    // Compared as sets, so the order of the restored URLs is left open.
    EXPECT_EQ(QSet<QUrl>(restored.cbegin(), restored.cend()), (QSet<QUrl>{folderUrl(first), folderUrl(second)}));
    EXPECT_NE(log.find("Bookmark restored: " + first.toStdString()), std::string::npos);

    // Loading again restores again.
    store().load();
    // The list is added to and not emptied by load: two folders from the first restore plus the
    // same two again make four.
    EXPECT_EQ(store().successfullyRestored.size(), 4);
}

TEST_F(SandboxBookmarkTest, AnUnreachableFolderIsKeptAndUnavailableForThisRun) {
    const QString disk = TestEnvironment::makeTempDir();
    const QString other = TestEnvironment::makeTempDir();
    store().store(QUrl::fromLocalFile(disk));
    store().store(QUrl::fromLocalFile(other));
    store().save();
    // Removed only after saving, so the file still names a folder that can no longer be reached.
    ASSERT_TRUE(QDir(disk).removeRecursively());

    forgetMemory();
    testing::internal::CaptureStdout();
    EXPECT_EQ(store().getRestoredUrls(), QList<QUrl>{folderUrl(other)});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error restoring bookmarks: "), std::string::npos);
    EXPECT_TRUE(store().isUnavailable(QUrl::fromLocalFile(disk)));
    EXPECT_TRUE(store().isInsideUnavailable(QUrl::fromLocalFile(disk + QStringLiteral("/Sub"))));
    // The sibling folder shares the beginning of the path text, but only what follows a path
    // separator counts as inside.
    EXPECT_FALSE(store().isInsideUnavailable(QUrl::fromLocalFile(disk + QStringLiteral(" 2"))));
    EXPECT_FALSE(store().isInsideUnavailable(QUrl::fromLocalFile(other)));
    // The entry has to survive the failed restore, because save writes what memory holds; dropping
    // it would lose the folder for the run in which it is back.
    EXPECT_TRUE(store().bookmarks.contains(folderUrl(disk)));
    store().save();
    EXPECT_TRUE(fileContents().contains(disk));

    // The disk is back in a later run.
    ASSERT_TRUE(QDir().mkpath(disk));
    forgetMemory();
    EXPECT_EQ(store().getRestoredUrls().size(), 2);
    EXPECT_FALSE(store().isUnavailable(QUrl::fromLocalFile(disk)));
}

TEST_F(SandboxBookmarkTest, RenameKeepsBothEntriesAndSaveOfOneUrlKeepsTheFile) {
    const QString old = TestEnvironment::makeTempDir();
    const QString renamed = TestEnvironment::makeTempDir();
    store().store(QUrl::fromLocalFile(old));
    // The file is checked right after this without a call to save, so rename has to write it
    // itself.
    store().rename(QUrl::fromLocalFile(old), QUrl::fromLocalFile(renamed));
    EXPECT_EQ(fileContents().keys(), (QStringList{old, renamed}));
    EXPECT_EQ(fileContents().value(renamed).toString(), renamed);

    // A fresh store adding one folder keeps what the file holds.
    const QString added = TestEnvironment::makeTempDir();
    forgetMemory();
    // Memory is empty here and the file holds two folders. Saving one URL merges it into the file,
    // giving three.
    store().save(QUrl::fromLocalFile(added));
    EXPECT_EQ(fileContents().size(), 3);

    // Storing and saving on a fresh store writes only what it holds.
    forgetMemory();
    store().store(QUrl::fromLocalFile(added));
    // Without an argument save replaces the file by the content of memory, so three entries shrink
    // to the one just stored.
    store().save();
    EXPECT_EQ(fileContents().keys(), QStringList{added});

    store().removeBy(QUrl::fromLocalFile(added));
    EXPECT_TRUE(fileContents().isEmpty());
}

TEST_F(SandboxBookmarkTest, StoringWhatDoesNotExistChangesNothing) {
    testing::internal::CaptureStdout();
    store().store(QUrl::fromLocalFile(TestEnvironment::makeTempDir() + QStringLiteral("/missing")));
    store().store(QUrl(QStringLiteral("https://example.org/x")));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(store().bookmarks.isEmpty());
    EXPECT_NE(log.find("Error storing bookmarks"), std::string::npos);
}

TEST_F(SandboxBookmarkTest, AFileOfAnotherShapeReadsAsNoBookmarks) {
    const QString folder = TestEnvironment::makeTempDir();
    // Only bytes that do not parse as JSON are logged. An array, a number in place of a path and a
    // relative path are valid JSON and are passed over silently.
    const struct {
        QByteArray bytes;
        bool logsError;
    } cases[] = {
        {"not json", true},
        {"[\"" + folder.toUtf8() + "\"]", false},
        {"{\"" + folder.toUtf8() + "\": 1}", false},
        {"{\"relative/path\": \"relative/path\"}", false},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.bytes.toStdString());
        forgetMemory();
        writeFile(item.bytes);
        testing::internal::CaptureStdout();
        store().load();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(store().bookmarks.isEmpty());
        EXPECT_TRUE(store().successfullyRestored.isEmpty());
        EXPECT_EQ(log.find("Failed to unarchive bookmarks: ") != std::string::npos, item.logsError);
    }
}

TEST_F(SandboxBookmarkTest, ARestoredFolderThatMovedUpdatesTheStoragePath) {
    const QString target = TestEnvironment::makeTempDir();
    // An entry whose key is not where its bookmark leads (written by an older run).
    const QString oldPlace = target + QStringLiteral("-old");
    writeFile("{\"" + oldPlace.toUtf8() + "\": \"" + target.toUtf8() + "\"}");
    // Has to be set before load, which compares it with the old key: the entry moves from the
    // "-old" path to the target, and the setting follows it.
    UserDefaultsManagement::setCustomStoragePath(oldPlace);
    store().load();
    EXPECT_EQ(store().successfullyRestored, QList<QUrl>{folderUrl(target)});
    EXPECT_EQ(fileContents().keys(), QStringList{target});
    EXPECT_EQ(UserDefaultsManagement::customStoragePath(), target);
    // SetUp does not touch this setting, so it is cleared here to keep it from reaching later
    // tests.
    UserDefaultsManagement::setCustomStoragePath(std::nullopt);
}
