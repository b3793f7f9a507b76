/*
 * Checks what the shared Storage keeps on disk: the cached sidebar tree, cache files after a
 * crash, the expansion state and temporary folders for encryption. Several tests write or delete a
 * file directly and then look at how the storage reacts. All work on the one storage of the
 * process, where folders registered by one test remain for the next, so each test looks only at
 * its own folders or files.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Must name the very file the storage uses, since tests overwrite it and check its existence
// without going through the storage.
QString treeFile() {
    return Storage::getCacheDir()->toLocalFile() + QStringLiteral("/sidebarTree");
}

// A failed assertion leaves only this function, and the calling test goes on. The file is closed
// when the function returns, so the bytes are written by then.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The cached tree's paths below `root`, relative to it.
QStringList cachedBelow(const QString &root) {
    // Folders of other tests may be in the tree, so only paths below root count. The slash in the
    // comparison excludes siblings that merely begin with the same letters, and it is cut off as
    // well: /t/r/n/a below /t/r gives n/a. No cache at all reads as an empty list.
    QStringList result;
    for (const QUrl &url : Storage::shared().getCachedTree().value_or(QList<QUrl>{})) {
        if (url.toLocalFile().startsWith(root + u'/'))
            result.append(url.toLocalFile().mid(root.size() + 1));
    }
    return result;
}

// Returns the same object that the storage holds, so a change made through the pointer is one the
// storage sees.
std::shared_ptr<Project> registered(const QString &root, const QString &relative) {
    QDir().mkpath(root + u'/' + relative);
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(root + u'/' + relative));
    Storage::shared().insertProject(folder);
    return folder;
}
}

TEST(StorageCaches, TreeCacheListsParentsFirstAndPrunesWholeFolders) {
    const QString root = TestEnvironment::makeTempDir();
    for (const char *relative : {"n", "n/a/b", "n/a", "n/b", "n/ab", "x/n/a", "N/A", "n/Ä"})
        registered(root, QString::fromUtf8(relative));
    // Capturing must begin before the save, because the message printed at its end is checked too.
    testing::internal::CaptureStdout();
    Storage::shared().saveCachedTree();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("B. Sidebar tree caching is finished"), std::string::npos);
    // Sorted by depth, and within one depth in the order of registration: n/a/b was registered
    // before n/a but follows all paths of two parts. x/n/a is listed although its parents were
    // never registered.
    EXPECT_EQ(cachedBelow(root), (QStringList{QStringLiteral("n"), QStringLiteral("n/a"), QStringLiteral("n/b"),
                                              QStringLiteral("n/ab"), QStringLiteral("N/A"), QStringLiteral("n/Ä"),
                                              QStringLiteral("n/a/b"), QStringLiteral("x/n/a")}));

    // Case and diacritics do not count; a sibling with the same first letters stays.
    Storage::shared().cleanCachedTree(QUrl::fromLocalFile(root + QStringLiteral("/n/a")));
    // Gone are n/a, n/a/b below it, and N/A and n/Ä, which count as the same name. x/n/a stays,
    // because the path is compared from its beginning and not searched for the part n/a.
    EXPECT_EQ(cachedBelow(root), (QStringList{QStringLiteral("n"), QStringLiteral("n/b"), QStringLiteral("n/ab"),
                                              QStringLiteral("x/n/a")}));
}

TEST(StorageCaches, ATreeCacheOfAnotherShapeReadsAsNone) {
    // In turn: no JSON, an object instead of a list, a number in the list, a relative path and a
    // web address. Each must read as no cache, which is not the same as an empty one.
    for (const QByteArray &bytes : {QByteArray("garbage"), QByteArray("{\"a\": 1}"), QByteArray("[1]"),
                                    QByteArray("[\"relative/path\"]"), QByteArray("[\"https://example.org/\"]")}) {
        SCOPED_TRACE(bytes.toStdString());
        writeBytes(treeFile(), bytes);
        EXPECT_FALSE(Storage::shared().getCachedTree().has_value());
    }
    Storage::shared().removeCachedTree();
    EXPECT_FALSE(QFileInfo::exists(treeFile()));
    EXPECT_FALSE(Storage::shared().getCachedTree().has_value());
}

TEST(StorageCaches, AfterAnUncleanExitOnlyOwnCacheFilesGo) {
    // Made first, also when this test runs first: its making runs the same check.
    Storage::shared();
    const QString cache = Storage::getCacheDir()->toLocalFile();
    // Own cache files are told by their names: this one has 32 hexadecimal digits before the
    // ending, while other.cache has the ending only and must survive.
    const QString notesCache = cache + QStringLiteral("/0123456789abcdef0123456789abcdef.cache");
    const QString foreign = cache + QStringLiteral("/other.cache");
    QDir().mkpath(cache + QStringLiteral("/thumbnails"));
    for (const QString &path : {notesCache, foreign, treeFile()})
        writeBytes(path, "[]");

    // The check reads this flag and then sets it. Two calls in a row therefore act like a start
    // after a clean exit followed by one after a crash.
    UserDefaultsManagement::setCrashedLastTime(false);
    Storage::shared().removeCachesIfCrashed();
    EXPECT_FALSE(Storage::shared().isCrashedLastTime);
    EXPECT_TRUE(QFileInfo::exists(notesCache));
    EXPECT_TRUE(QFileInfo::exists(treeFile()));
    // Until a clean exit clears it, the next start counts as after a crash.
    EXPECT_TRUE(UserDefaultsManagement::crashedLastTime());

    Storage::shared().removeCachesIfCrashed();
    EXPECT_TRUE(Storage::shared().isCrashedLastTime);
    EXPECT_FALSE(QFileInfo::exists(notesCache));
    EXPECT_FALSE(QFileInfo::exists(treeFile()));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/thumbnails")));
}

TEST(StorageCaches, ExpansionStateIsRestoredForEveryFolder) {
    const QString root = TestEnvironment::makeTempDir();
    const auto open = registered(root, QStringLiteral("open"));
    const auto closed = registered(root, QStringLiteral("closed"));
    const QString state = StandardFolders::applicationSupport() + QStringLiteral("/projects.state");
    // A state file left by an earlier run would be read by the first restore, which is meant to
    // find none.
    QFile::remove(state);

    open->isExpanded = true;
    closed->isExpanded = true;
    Storage::shared().restoreProjectsExpandState();
    EXPECT_TRUE(open->isExpanded) << "no state file changes nothing";

    closed->isExpanded = false;
    Storage::shared().saveProjectsExpandState();
    // Both values are turned round in memory after saving, so each folder passes only if the
    // restore really sets it.
    open->isExpanded = false;
    closed->isExpanded = true;
    Storage::shared().restoreProjectsExpandState();
    EXPECT_TRUE(open->isExpanded);
    EXPECT_FALSE(closed->isExpanded);

    // Unlike an absent file, an empty list is a valid state in which no folder is open, so the
    // restore closes this one.
    writeBytes(state, "[]");
    Storage::shared().restoreProjectsExpandState();
    EXPECT_FALSE(open->isExpanded);
}

TEST(StorageCaches, EachEncryptionFolderIsNewAndPrivate) {
    const auto first = Storage::shared().makeTempEncryptionDirectory();
    const auto second = Storage::shared().makeTempEncryptionDirectory();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // QFileInfo::dir gives the parent only if the path has no slash at its end, so this also
    // relies on the returned URL having none.
    EXPECT_EQ(QFileInfo(first->toLocalFile()).dir().dirName(), QStringLiteral("Encryption"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(first->toLocalFile()).constData(), &status), 0);
    // The mask drops the file type. 0700 gives the owner full access and leaves none to the group
    // or to others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(first->toLocalFile()).isEmpty());
}
