/*
 * Compares three views of a folder tree: what a disk scan finds, what the registered Project
 * objects hold, and the difference between the two. The tests build real directories in a
 * temporary root, then make Project objects for them, either registered in the shared Storage or
 * linked by hand through their child lists. Results are turned into paths relative to the root, so
 * that both the content and the order can be checked. Storage and the user defaults are shared by
 * the whole process, so changed settings are put back.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// A failed assertion here ends this helper but not the test that called it. mkpath also makes the
// parents, so "A/B/C" yields three folders.
void makeDirs(const QString &root, const QStringList &relatives) {
    for (const QString &relative : relatives)
        ASSERT_TRUE(QDir().mkpath(root + u'/' + relative)) << relative.toStdString();
}

void touch(const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
}

// Cuts the root and the slash after it: with root "/tmp/r", "/tmp/r/A/B" becomes "A/B". The urls
// must lie below the root and spell it the same way.
QStringList relativePaths(const QString &root, const QList<QUrl> &urls) {
    QStringList result;
    for (const QUrl &url : urls)
        result.append(url.toLocalFile().mid(root.size() + 1));
    return result;
}

QStringList relativePaths(const QString &root, const QList<std::shared_ptr<Project>> &folders) {
    QStringList result;
    for (const auto &folder : folders)
        result.append(folder->url.toLocalFile().mid(root.size() + 1));
    return result;
}

// Makes a new object on each call and registers it nowhere; a test that needs it in Storage
// inserts it itself.
std::shared_ptr<Project> folderAt(const QString &path) {
    return std::make_shared<Project>(QUrl::fromLocalFile(path));
}
}

TEST(ChildFolders, DirectoryScanSkipsAttachmentBundleHiddenAndTrashFolders) {
    const QString root = TestEnvironment::makeTempDir();
    const QString chosenTrash = root + QStringLiteral("/My bin");
    makeDirs(root, {
                       // Ordinary folders, names that only resemble skipped ones included.
                       QStringLiteral("Plain/Sub"),
                       QStringLiteral("filesystem"),
                       QStringLiteral("assets 2"),
                       QStringLiteral("Trash talk"),
                       QStringLiteral("trash"),
                       QStringLiteral("Shown"),
                       QStringLiteral("Hidden/Child"),
                       // Left out with everything below them.
                       QStringLiteral("Recipes.textbundle/assets"),
                       QStringLiteral("i/x"),
                       QStringLiteral(".git/objects"),
                       QStringLiteral("Trash/Old"),
                       QStringLiteral("Plain/files/y"),
                       QStringLiteral("Plain/assets"),
                       QStringLiteral("archive.etp"),
                       QStringLiteral("My bin/Inside"),
                   });
    touch(root + QStringLiteral("/Plain/note.md"));
    // The attribute hides the folder itself but not what is below it: "Hidden" is missing from the
    // expected list while "Hidden/Child" is in it.
    setExtendedAttribute(QUrl::fromLocalFile(root + QStringLiteral("/Hidden")), "true",
                         ExtendedAttributeName::hiddenDirectory);
    // The value counts, not the mere presence of the attribute, so "false" leaves the folder
    // visible.
    setExtendedAttribute(QUrl::fromLocalFile(root + QStringLiteral("/Shown")), "false",
                         ExtendedAttributeName::hiddenDirectory);
    // A link to a directory must not be listed or followed, or the notes in "Plain" would turn up
    // under a second path.
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/Plain")).constData(),
                        QFile::encodeName(root + QStringLiteral("/Link")).constData()),
              0);
    UserDefaultsManagement::setTrashURL(QUrl::fromLocalFile(chosenTrash));

    const auto found = folderAt(root)->fetchAllDirectories();
    // Reset before the first assertion that can end the test, so a failure does not leave the
    // chosen trash set for later tests.
    UserDefaultsManagement::setTrashURL(std::nullopt);
    ASSERT_TRUE(found.has_value());
    QStringList paths = relativePaths(root, *found);
    // The disk lists entries in no fixed order. The sort puts capitals before small letters, which
    // is why "Trash talk" precedes "assets 2".
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("Hidden/Child"), QStringLiteral("Plain"), QStringLiteral("Plain/Sub"),
                                  QStringLiteral("Shown"), QStringLiteral("Trash talk"), QStringLiteral("assets 2"),
                                  QStringLiteral("filesystem"), QStringLiteral("trash")}));
    // Each directory comes before what is inside it.
    const QStringList order = relativePaths(root, *found);
    EXPECT_LT(order.indexOf(QStringLiteral("Plain")), order.indexOf(QStringLiteral("Plain/Sub")));

    // A folder that cannot be scanned gives no value, which callers can tell from a folder without
    // subfolders.
    EXPECT_FALSE(folderAt(root + QStringLiteral("/missing"))->fetchAllDirectories().has_value());
}

// The one extra folder shows that a limit was passed: 200 gives 201 and 250 gives 251. A setting
// of 50 is raised to 200 and gives 201 again. The 300 folders on disk exceed each of these, so the
// limit and not the disk decides the size.
TEST(ChildFolders, TheScanAcceptsOneFolderMoreThanTheLimit) {
    const QString root = TestEnvironment::makeTempDir();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/d%1").arg(i)));
    EXPECT_EQ(folderAt(root)->fetchAllDirectories()->size(), 201);
    UserDefaultsManagement::setMaxChildDirs(250);
    EXPECT_EQ(folderAt(root)->fetchAllDirectories()->size(), 251);
    UserDefaultsManagement::setMaxChildDirs(50);
    EXPECT_EQ(folderAt(root)->fetchAllDirectories()->size(), 201) << "never below 200";
    UserDefaultsManagement::setMaxChildDirs(200);
}

TEST(ChildFolders, FolderDifferencesWithTheDiskKeepParentsBeforeChildren) {
    const QString root = TestEnvironment::makeTempDir();
    makeDirs(root, {QStringLiteral("A/B/C"), QStringLiteral("Kept")});
    const auto top = folderAt(root);
    Storage::shared().insertProject(top);
    for (const char *relative : {"A", "A/B", "A/B/C", "Kept"})
        Storage::shared().insertProject(folderAt(root + u'/' + QString::fromUtf8(relative)));
    // Links the registered folders to their parents, so it has to follow the inserts; the child
    // lists checked below depend on it.
    Storage::shared().loadProjectRelations();
    // This list goes down each branch before the next one, so "A/B/C" comes before "Kept".
    EXPECT_EQ(relativePaths(root, top->getChildProjects()),
              (QStringList{QStringLiteral("A"), QStringLiteral("A/B"), QStringLiteral("A/B/C"), QStringLiteral("Kept")}));
    // This one goes level by level, so "Kept" at depth one comes before "A/B" at depth two.
    EXPECT_EQ(relativePaths(root, top->getChildProjectsByURL()),
              (QStringList{QStringLiteral("A"), QStringLiteral("Kept"), QStringLiteral("A/B"), QStringLiteral("A/B/C")}));

    // Takes "A/B/C" along, while "A" stays on disk and must therefore not be reported as removed.
    ASSERT_TRUE(QDir(root + QStringLiteral("/A/B")).removeRecursively());
    makeDirs(root, {QStringLiteral("New/Deeper/Deepest"), QStringLiteral("Kept/Sub")});
    const FoldersDiff diff = top->getProjectsFSAndMemoryDiff();
    // Removed folders come deepest first, so a child can be dropped while its parent is still
    // there.
    EXPECT_EQ(relativePaths(root, diff.removed), (QStringList{QStringLiteral("A/B/C"), QStringLiteral("A/B")}));
    // Shallowest first; folders of one depth come in the order the disk lists them.
    const QStringList added = relativePaths(root, diff.added);
    // Three levels of "New" and "Kept/Sub" make four.
    ASSERT_EQ(added.size(), 4);
    EXPECT_EQ(added.first(), QStringLiteral("New"));
    EXPECT_EQ(added.last(), QStringLiteral("New/Deeper/Deepest"));
    // The two in the middle share depth two, so they are compared as a set.
    EXPECT_EQ(QSet<QString>(added.cbegin() + 1, added.cend() - 1),
              (QSet<QString>{QStringLiteral("Kept/Sub"), QStringLiteral("New/Deeper")}));
    // The diff describes the new folders without linking or registering them; that is left to the
    // caller.
    for (const auto &folder : diff.added) {
        EXPECT_EQ(folder->parent, nullptr);
        EXPECT_FALSE(Storage::shared().projectExist(folder->url)) << "nothing is registered";
    }

    // A folder that is gone holds nothing any more.
    const auto gone = folderAt(root + QStringLiteral("/Gone"));
    gone->child.append(folderAt(root + QStringLiteral("/Gone/Sub")));
    EXPECT_EQ(relativePaths(root, gone->getProjectsFSAndMemoryDiff().removed), QStringList{QStringLiteral("Gone/Sub")});
}

TEST(ChildFolders, AnUnreadableFolderKeepsItsRegisteredDescendants) {
    // The superuser can list a directory of mode 0, so the unreadable state could not be set up.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString root = TestEnvironment::makeTempDir();
    makeDirs(root, {QStringLiteral("Locked/Inner")});
    const auto top = folderAt(root);
    const auto locked = folderAt(root + QStringLiteral("/Locked"));
    top->child.append(locked);
    locked->child.append(folderAt(root + QStringLiteral("/Locked/Inner")));
    ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/Locked")).constData(), 0), 0);
    // Starts at the parent, which can list "Locked" but not look inside. Taking the unreadable
    // folder for an empty one would report "Locked/Inner" as removed and drop a folder that still
    // exists.
    const FoldersDiff below = top->getProjectsFSAndMemoryDiff();
    // Starts at the unreadable folder itself. Both diffs are taken before the permissions come
    // back, and checked afterwards.
    const FoldersDiff itself = locked->getProjectsFSAndMemoryDiff();
    ::chmod(QFile::encodeName(root + QStringLiteral("/Locked")).constData(), 0755);
    EXPECT_TRUE(below.removed.isEmpty());
    EXPECT_TRUE(itself.removed.isEmpty());
    EXPECT_FALSE(locked->fetchAllDirectories().has_value());
}

TEST(ChildFolders, NotesOfAFolderAndTheirImages) {
    const QString root = TestEnvironment::makeTempDir();
    const auto folder = folderAt(root);
    const auto sub = folderAt(root + QStringLiteral("/Sub"));
    Storage::shared().insertProject(folder);
    const QUrl image = QUrl::fromLocalFile(root + QStringLiteral("/i/pic.png"));
    auto uses = std::make_shared<Note>(QUrl::fromLocalFile(root + QStringLiteral("/a.md")), folder);
    auto other = std::make_shared<Note>(QUrl::fromLocalFile(root + QStringLiteral("/b.md")), folder);
    auto below = std::make_shared<Note>(QUrl::fromLocalFile(root + QStringLiteral("/Sub/c.md")), sub);
    // The same image twice in one note still counts as one note below.
    uses->setImageUrl(QList<QUrl>{image, image});
    below->setImageUrl(QList<QUrl>{image});
    Storage::shared().add(QList<std::shared_ptr<Note>>{uses, other, below});

    // Notes of the subfolder are left out, which also keeps "c.md" out of the image count.
    EXPECT_EQ(folder->getNotes(), (QList<std::shared_ptr<Note>>{uses, other}));
    EXPECT_EQ(folder->countNotes(image), 1);
    // The second argument leaves one note out of the count, which tells whether any other note
    // still uses the image.
    EXPECT_EQ(folder->countNotes(image, uses.get()), 0);
    EXPECT_TRUE(folder->getHistoryURL().toLocalFile().endsWith(QStringLiteral("/.revisions/") + folder->getMd5CheckSum()));
    EXPECT_FALSE(Project::isCloudDriveFolder(folder->url));
}
