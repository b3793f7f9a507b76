/*
 * Exercises the process-wide folder registry: which folders it takes in, how it links them into a
 * tree, and what goes when one is removed. Storage::shared() outlives a single test, so most cases
 * use fresh temporary folders or names of their own and filter or count against what is already
 * registered. Folders under the root are usually made on the disk, passed to insert, and then
 * looked up by URL, note or tree link.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Builds a folder without registering it; it joins the registry when the caller hands it to
// insertProject.
std::shared_ptr<Project> folderAt(const QString &path, bool isDefault = false) {
    return std::make_shared<Project>(QUrl::fromLocalFile(path), std::nullopt, false, nullptr, isDefault);
}

// Needs a registered default folder, since the pointer is dereferenced at once.
QString rootPath() {
    return Storage::shared().getDefault()->url.toLocalFile();
}

// mkpath creates missing parents and also succeeds when the folder is already there. The path is
// handed back so that the call can be nested inside an insert.
QString makeFolder(const QString &path) {
    QDir().mkpath(path);
    return path;
}

} // namespace

TEST(Storage, BookmarkedRootsSkipTheRootStyleSheetsAndGitRepositories) {
    Storage &storage = Storage::shared();
    const qsizetype before = storage.getProjects().size();
    const QString outside = makeFolder(TestEnvironment::makeTempDir() + QStringLiteral("/External"));
    const QUrl gitFolder = *UserDefaultsManagement::gitStorage();

    // Five URLs are offered and one is taken: the root is refused with and without its trailing
    // slash, and so are the git folder and the style sheet. That leaves the outside folder and a
    // count of before + 1.
    storage.assignBookmarks({QUrl::fromLocalFile(rootPath()), QUrl::fromLocalFile(rootPath() + QStringLiteral("/")),
                             gitFolder, QUrl::fromLocalFile(outside + QStringLiteral("/style.css")),
                             QUrl::fromLocalFile(outside)});

    const auto projects = storage.getProjects();
    ASSERT_EQ(projects.size(), before + 1);
    EXPECT_EQ(projects.last()->url, QUrl::fromLocalFile(outside));
    EXPECT_TRUE(projects.last()->isBookmark);
    EXPECT_FALSE(storage.projectExist(gitFolder));
}

TEST(Storage, FolderRegistrationComparesPathsExactly) {
    Storage &storage = Storage::shared();
    const QString base = TestEnvironment::makeTempDir();
    auto plain = folderAt(base + QStringLiteral("/Plain"));
    storage.insertProject(plain);

    testing::internal::CaptureStdout();
    // "/Plain/./" is another way to write "/Plain", so this insert is refused and the label of the
    // refused folder is printed.
    storage.insertProject(std::make_shared<Project>(QUrl::fromLocalFile(base + QStringLiteral("/Plain/./")),
                                                    QStringLiteral("Again"), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Project exist: Again\n");

    EXPECT_TRUE(storage.projectExist(QUrl::fromLocalFile(base + QStringLiteral("/Plain/"))));
    // Linux names are case-sensitive: another folder.
    EXPECT_FALSE(storage.projectExist(QUrl::fromLocalFile(base + QStringLiteral("/plain"))));
    EXPECT_EQ(storage.getProjectBy(QUrl::fromLocalFile(base + QStringLiteral("/Plain/"))), plain);
    EXPECT_EQ(storage.getProjectBySettingsKey(plain->settingsKey), plain);
    // Sub is neither registered nor on the disk; its parent is found from the path alone.
    EXPECT_EQ(storage.findParent(QUrl::fromLocalFile(base + QStringLiteral("/Plain/Sub"))), plain);

    // A note belongs to the folder directly around it. "/Plain/Sub/a.md" finds nothing because Sub
    // is not registered, even though Plain above it is.
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(base + QStringLiteral("/Plain/a.md"))), plain);
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(base + QStringLiteral("/Plain/x.textbundle/"))), plain);
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(base + QStringLiteral("/plain/a.md"))), nullptr);
    EXPECT_EQ(storage.getProjectByNote(QUrl::fromLocalFile(base + QStringLiteral("/Plain/Sub/a.md"))), nullptr);
}

TEST(Storage, InsertRefusesByComponentsBelowTheRoot) {
    Storage &storage = Storage::shared();
    const QString root = rootPath();
    struct Case {
        const char *path;
        bool accepted;
    };
    // Names are matched as whole, case-sensitive components: "Trash" is refused at the top and
    // deeper down, while "trash", "Trash talk" and "Old Trash" pass.
    const Case cases[] = {
        {"/.hidden", false},        {"/Notes/.git", false},       {"/Trash/Sub", false},
        {"/Notes/Trash", false},    {"/Idea.textbundle/x", false}, {"/Notes/i", false},
        {"/Notes/assets", false},   {"/Notes/files", false},       {"/Trash talk", true},
        {"/trash", true},           {"/Old Trash", true},          {"/Notes", true},
    };
    for (const Case &c : cases) {
        // The folder is made on the disk for refused paths too, so a refusal comes from the path
        // and not from a missing folder.
        const QString path = makeFolder(root + QString::fromUtf8(c.path));
        const auto made = storage.insert(QUrl::fromLocalFile(path), false, true);
        EXPECT_EQ(made.has_value(), c.accepted) << c.path;
        EXPECT_EQ(storage.projectExist(QUrl::fromLocalFile(path)), c.accepted) << c.path;
    }
    // Registered already: refused and nothing loaded.
    EXPECT_FALSE(storage.insert(QUrl::fromLocalFile(root + QStringLiteral("/Notes")), false, false));

    // A bookmarked root inside a hidden folder is judged only below itself.
    const QString hiddenRoot = makeFolder(TestEnvironment::makeTempDir() + QStringLiteral("/.local/Notes"));
    // Sub has to exist before the insert, because that is when subfolders are read from the disk.
    // The root and Sub are the two folders counted below.
    makeFolder(hiddenRoot + QStringLiteral("/Sub"));
    const auto made = storage.insert(QUrl::fromLocalFile(hiddenRoot), true, false);
    ASSERT_TRUE(made);
    // Its subfolders on the disk come with it.
    EXPECT_EQ(made->size(), 2);
    EXPECT_TRUE(storage.projectExist(QUrl::fromLocalFile(hiddenRoot + QStringLiteral("/Sub"))));
}

TEST(Storage, TreeLinksAndSidebarOrder) {
    Storage &storage = Storage::shared();
    const QString root = rootPath();
    const auto main = storage.getDefault();
    auto beta = storage.insert(QUrl::fromLocalFile(makeFolder(root + QStringLiteral("/Beta"))), false, true)->first();
    auto alpha = storage.insert(QUrl::fromLocalFile(makeFolder(root + QStringLiteral("/alpha"))), false, true)->first();
    auto gamma = storage.insert(QUrl::fromLocalFile(makeFolder(root + QStringLiteral("/Gamma"))), false, true)->first();
    auto child = storage.insert(QUrl::fromLocalFile(makeFolder(root + QStringLiteral("/Beta/Child"))), false, true)->first();
    // The priority has to be set before the relations are loaded, since the order of main's
    // children is checked against it afterwards.
    gamma->settings.priority = -1;
    // Linking twice must not list a child twice: beta->child.size() would then be 2 instead of 1.
    storage.loadProjectRelations();
    storage.loadProjectRelations();

    EXPECT_EQ(child->parent, beta);
    EXPECT_EQ(beta->child.size(), 1);
    EXPECT_EQ(beta->parent, main);
    EXPECT_EQ(storage.getDefaultTrash()->parent, nullptr);
    EXPECT_FALSE(main->child.contains(storage.getDefaultTrash()));

    QList<std::shared_ptr<Project>> sidebar;
    for (const auto &folder : storage.getSidebarProjects()) {
        // Folders left by other tests are filtered out. The nested child is let through on
        // purpose, so that its absence from the expected list shows the sidebar leaves it out.
        if (folder == alpha || folder == beta || folder == gamma || folder == child)
            sidebar.append(folder);
    }
    // gamma leads through its priority of -1. alpha before Beta shows that letter case is ignored,
    // because by character code 'B' would come before 'a'.
    EXPECT_EQ(sidebar, (QList<std::shared_ptr<Project>>{gamma, alpha, beta}));
    // The first children of the root are those of lowest priority.
    EXPECT_EQ(main->child.first(), gamma);

    const auto nonSystem = storage.getNonSystemProjects();
    EXPECT_FALSE(nonSystem.contains(main));
    EXPECT_TRUE(nonSystem.contains(child));
    EXPECT_TRUE(storage.getProjectPaths().contains(child->url.path()));
}

TEST(Storage, RemovingAFolderUnregistersOnlyItsOwnNotes) {
    Storage &storage = Storage::shared();
    // A folder of its own each run: the registry outlives a run.
    static int run = 0;
    const QString path = rootPath() + QStringLiteral("/Parent %1").arg(++run);
    const auto parents = storage.insert(QUrl::fromLocalFile(makeFolder(path)), false, true);
    const auto subs = storage.insert(QUrl::fromLocalFile(makeFolder(path + QStringLiteral("/Sub"))), false, true);
    // insert gives no value for a refused folder, so both results are checked before first() is
    // taken.
    ASSERT_TRUE(parents && !parents->isEmpty() && subs && !subs->isEmpty());
    const auto parent = parents->first();
    const auto sub = subs->first();
    // Neither note is written to the disk; the registry is tested on the Note objects alone.
    auto own = std::make_shared<Note>(QUrl::fromLocalFile(path + QStringLiteral("/a.md")), parent);
    auto below = std::make_shared<Note>(QUrl::fromLocalFile(path + QStringLiteral("/Sub/b.md")), sub);
    storage.add(QList<std::shared_ptr<Note>>{own, below});

    // Sub lies below the removed path, yet it and its note must stay, so removal has to go by the
    // note's own folder and not by a path prefix.
    storage.removeBy(parent);
    EXPECT_FALSE(storage.projectExist(parent->url));
    EXPECT_TRUE(storage.projectExist(sub->url));
    EXPECT_FALSE(storage.contains(*own));
    EXPECT_TRUE(storage.contains(*below));
}

// A folder that leaves and comes back at the same path is linked again, and one that is gone
// is not kept alive by the folders below it.
TEST(Storage, FolderRemovedAndRegisteredAgainIsLinkedAgain) {
    Storage &storage = Storage::shared();
    const QString root = rootPath();
    const auto main = storage.getDefault();
    // Held weakly so that the test itself does not keep the folder alive; otherwise the expiry
    // check below could not succeed.
    std::weak_ptr<Project> first =
        storage.insert(QUrl::fromLocalFile(makeFolder(root + QStringLiteral("/Again"))), false, true)->first();
    // insert refuses a folder that is already registered, so Sub is looked up first and inserted
    // only when it is missing.
    auto sub = storage.getProjectBy(QUrl::fromLocalFile(root + QStringLiteral("/Again/Sub")));
    if (!sub)
        sub = storage.insert(QUrl::fromLocalFile(makeFolder(root + QStringLiteral("/Again/Sub"))), false, true)->first();
    ASSERT_EQ(sub->parent, first.lock());

    storage.removeBy(first.lock());
    EXPECT_FALSE(main->getChildProjects().contains(first.lock()));
    EXPECT_TRUE(first.expired()) << "its child's link to it is weak";
    EXPECT_EQ(sub->parent, nullptr);
    // Without a parent, getParent() answers with the folder itself.
    EXPECT_EQ(sub->getParent(), sub);

    // No loadProjectRelations() follows: the insert alone must link the new folder upwards to main
    // and downwards to the waiting Sub.
    const auto again = storage.insert(QUrl::fromLocalFile(root + QStringLiteral("/Again")), false, true)->first();
    EXPECT_EQ(again->parent, main);
    EXPECT_TRUE(main->child.contains(again));
    EXPECT_EQ(sub->parent, again);
    EXPECT_TRUE(again->child.contains(sub));
    // parent is the direct link, whereas getParent() climbs to the top: from Sub through Again to
    // main.
    EXPECT_EQ(sub->getParent(), main);
    EXPECT_EQ(sub->getNestedPath(), QStringLiteral("Again/Sub"));
}

TEST(Storage, GitLookups) {
    Storage &storage = Storage::shared();
    auto folder = folderAt(TestEnvironment::makeTempDir());
    folder->settings.setOrigin(QStringLiteral("git@example.org:notes.git"));
    storage.insertProject(folder);
    // The exact comparison holds as long as no other registered folder has an origin.
    EXPECT_EQ(storage.getGitProjects(), QList<std::shared_ptr<Project>>{folder});
    const auto keys = Storage::getGitKeysDir();
    ASSERT_TRUE(keys);
    EXPECT_TRUE(QFileInfo(keys->toLocalFile()).isDir());
    EXPECT_TRUE(keys->toLocalFile().endsWith(QStringLiteral("/Quirnel/Keys")));
}
