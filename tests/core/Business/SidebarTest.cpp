/*
 * Checks the rows of the sidebar, first one at a time (kind, icon, whether it can be selected) and
 * then as the list that Sidebar().getList() builds from the settings and the library. The list
 * tests share the one Storage of the process, which library() fills on its first call. That
 * storage, the visibility settings and the appearance outlive a test, so a test that changes them
 * ends with every system row visible, the light appearance and the removed folders put back. Fixed
 * row numbers in the list tests hold only in that state.
 */
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/Sidebar.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using Type = SidebarItemType;

// A library with two folders in the root (one nested deeper), besides "Trash".
Storage &library() {
    // A local static is initialized once, so the folders are made on the first call and later
    // calls just return the storage. They are created before getProjectDiffs, so that they are on
    // disk when the storage looks. Making /Work/Plans also makes /Work.
    static const bool made = [] {
        const QString root = StandardFolders::defaultStorageRoot();
        for (const char *folder : {"/Ideas", "/Work/Plans"})
            QDir().mkpath(root + QString::fromUtf8(folder));
        Storage::shared().getProjectDiffs();
        return true;
    }();
    // The variable exists only for its initializer; the cast marks it as unused on purpose.
    static_cast<void>(made);
    return Storage::shared();
}

// What a row shows in a test's failure message and comparisons.
QString describe(const SidebarEntry &entry) {
    // Each kind of entry gets its own mark, so that a tag, a folder and a system row of the same
    // name cannot pass for one another: "-projects" is a separator, "[Work]" a folder, "#travel" a
    // tag and "Inbox" a plain item.
    if (const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry))
        return (*item)->type == Type::Separator ? u'-' + (*item)->name : (*item)->name;
    if (const auto *project = std::get_if<std::shared_ptr<Project>>(&entry))
        return u'[' + (*project)->label + u']';
    return u'#' + std::get<std::shared_ptr<QRTag>>(entry)->getFullName();
}

QStringList describe(const QList<SidebarEntry> &list) {
    QStringList rows;
    for (const auto &entry : list)
        rows.append(describe(entry));
    return rows;
}

// Only for rows known to hold a SidebarItem: std::get throws on a folder or a tag, and QList::at
// needs a row inside the list.
std::shared_ptr<SidebarItem> itemAt(const QList<SidebarEntry> &list, qsizetype row) {
    return std::get<std::shared_ptr<SidebarItem>>(list.at(row));
}

// Writes settings of the whole process, which stay in force after the calling test. The arguments
// follow the order of the rows in the list.
void setVisibility(bool notes, bool inbox, bool todo, bool untagged, bool trash) {
    UserDefaultsManagement::setSidebarVisibilityNotes(notes);
    UserDefaultsManagement::setSidebarVisibilityInbox(inbox);
    UserDefaultsManagement::setSidebarVisibilityTodo(todo);
    UserDefaultsManagement::setSidebarVisibilityUntagged(untagged);
    UserDefaultsManagement::setSidebarVisibilityTrash(trash);
}

// The colour of the icon's most opaque pixel, alpha left out.
QColor inkOf(const QImage &image) {
    // Starts fully transparent and is replaced only by a strictly higher alpha, so clear pixels
    // never win and the first of several equally opaque ones is kept.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    }
    // Pixels on a soft edge may have a rounded colour, so only a fully opaque one is trusted to
    // show the ink. An empty or fully clear image fails here too.
    EXPECT_EQ(best.alpha(), 255);
    return QColor(best.rgb());
}

} // namespace

TEST(SidebarItemType, EveryCodeMakesItsKindAndNoOtherCodeMakesOne) {
    // The codes have gaps, 3 to 5, 10, 11 and 15, which must give no kind. A null name stands for
    // a kind without an icon.
    const std::map<int, std::pair<Type, const char *>> kinds = {
        {0, {Type::Label, nullptr}},
        {1, {Type::All, "sidebar_notes"}},
        {2, {Type::Trash, "sidebar_trash"}},
        {6, {Type::Todo, "sidebar_todo"}},
        {7, {Type::Inbox, "sidebar_inbox"}},
        {8, {Type::Tag, "sidebar_tag"}},
        {9, {Type::Project, "sidebar_project"}},
        {12, {Type::ProjectEncryptedLocked, "sidebar_project_encrypted_locked"}},
        {13, {Type::ProjectEncryptedUnlocked, "sidebar_project_encrypted_unlocked"}},
        {14, {Type::Separator, nullptr}},
        {16, {Type::Header, "sidebar_icloud_drive"}},
        {17, {Type::Untagged, "sidebar_untagged"}},
    };
    // Runs past both ends of the table, so negative codes and those just above 17 are tried as
    // well as the gaps.
    for (int code = -3; code <= 20; ++code) {
        SCOPED_TRACE(code);
        const auto kind = sidebarItemType(code);
        const auto expected = kinds.find(code);
        if (expected == kinds.end()) {
            EXPECT_FALSE(kind);
            continue;
        }
        // Ends the test here if there is no kind, because the next lines dereference it.
        ASSERT_TRUE(kind);
        EXPECT_EQ(*kind, expected->second.first);
        EXPECT_EQ(int(*kind), code);
        const char *name = expected->second.second;
        EXPECT_EQ(icon(*kind), name ? std::optional(QString::fromLatin1(name)) : std::nullopt);
        // Every named icon is an image of the program.
        if (name) {
            EXPECT_TRUE(SidebarItem::templateImage(QString::fromLatin1(name))) << name;
        }
    }
    EXPECT_FALSE(sidebarItemType(INT_MAX));
    EXPECT_FALSE(sidebarItemType(INT_MIN));
}

TEST(SidebarItem, SelectableSystemAndGroupRowsFollowTheKindAndTheFolder) {
    const auto folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()));
    struct Case {
        Type type;
        bool selectable;
        bool system;
    };
    const Case cases[] = {
        {Type::Label, true, false},     {Type::All, true, true},
        {Type::Trash, true, true},      {Type::Todo, true, true},
        {Type::Inbox, true, true},      {Type::Tag, true, false},
        {Type::Project, true, false},   {Type::ProjectEncryptedLocked, true, false},
        {Type::ProjectEncryptedUnlocked, true, false},
        {Type::Separator, false, false}, {Type::Header, false, false},
        {Type::Untagged, true, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(int(row.type));
        SidebarItem bare(QStringLiteral("x"), nullptr, row.type);
        EXPECT_EQ(bare.isSelectable(), row.selectable);
        EXPECT_EQ(bare.isSystem(), row.system);
        EXPECT_EQ(bare.isTrash(), row.type == Type::Trash);
        // A heading with a folder can be selected; a separator never.
        SidebarItem withFolder(QStringLiteral("x"), folder, row.type);
        EXPECT_EQ(withFolder.isSelectable(), row.type != Type::Separator);
    }
    // Group rows are named "Notes" or "Trash" and stand for no folder.
    EXPECT_TRUE(SidebarItem(QStringLiteral("Notes"), nullptr, Type::Label).isGroupItem());
    EXPECT_TRUE(SidebarItem(QStringLiteral("Trash"), nullptr, Type::Header).isGroupItem());
    // Each of these two rows meets only half of the rule: the first has the right name but also a
    // folder, the second has no folder but another name.
    EXPECT_FALSE(SidebarItem(QStringLiteral("Trash"), folder, Type::Trash).isGroupItem());
    EXPECT_FALSE(SidebarItem(QStringLiteral("Inbox"), nullptr, Type::Inbox).isGroupItem());
}

TEST(SidebarItem, IconsAreWhiteOnlyWhenAskedInTheLightAppearanceElseTheFixedBlue) {
    // The fractions are rounded to whole channel values: 0.08 * 255 = 20.4 gives 20, 0.6 * 255
    // gives 153 and 0.85 * 255 = 216.75 gives 217. Cutting off instead would make the last one 216
    // and the comparisons fail.
    const QColor blue(qRound(0.08 * 255), qRound(0.6 * 255), qRound(0.85 * 255));
    UserDataService &state = UserDataService::instance();
    state.setIsDark(false);
    EXPECT_EQ(inkOf(*SidebarItem::getIcon(QStringLiteral("sidebar_tag"), true)), QColor(Qt::white));
    EXPECT_EQ(inkOf(*SidebarItem::getIcon(QStringLiteral("sidebar_tag"), false)), blue);
    state.setIsDark(true);
    EXPECT_EQ(inkOf(*SidebarItem::getIcon(QStringLiteral("sidebar_tag"), true)), blue);
    EXPECT_EQ(inkOf(*SidebarItem::getIcon(QStringLiteral("sidebar_inbox"), false)), blue);
    // The appearance belongs to the whole process, so it is set back to light for the checks and
    // tests that follow.
    state.setIsDark(false);

    const auto image = *SidebarItem::getIcon(QStringLiteral("sidebar_notes"), false);
    // This size is the pixel size divided by the device pixel ratio, so an image drawn at double
    // resolution passes as well.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(SidebarItem::iconSize, SidebarItem::iconSize));
    // The shape stays: its corner is clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // An unknown name gives an empty result, not a blank image, so a caller must test the result
    // before dereferencing it.
    EXPECT_FALSE(SidebarItem::getIcon(QStringLiteral("no_such_icon"), false));

    // Setting a kind with an icon takes the icon; a kind without one keeps it.
    SidebarItem item(QStringLiteral("Inbox"), nullptr, Type::Label);
    EXPECT_FALSE(item.icon);
    item.setType(Type::Inbox);
    ASSERT_TRUE(item.icon);
    item.load(Type::Separator);
    EXPECT_EQ(item.type, Type::Separator);
    EXPECT_TRUE(item.icon);
}

TEST(Sidebar, TheRootListFollowsTheVisibilitySettings) {
    Storage &storage = library();
    // Plans is not expected as a row, because the list holds top-level folders only and Plans is
    // reached through Work.
    const QStringList folders{QStringLiteral("[Ideas]"), QStringLiteral("[Work]")};
    struct Case {
        bool notes, inbox, todo, untagged, trash;
        QStringList systemRows;
    };
    const Case cases[] = {
        {true, true, true, true, true,
         {QStringLiteral("Notes"), QStringLiteral("Inbox"), QStringLiteral("Todo"), QStringLiteral("Untagged"),
          QStringLiteral("Trash")}},
        {false, false, false, false, false, {}},
        {false, true, false, false, false, {QStringLiteral("Inbox")}},
        {true, false, false, true, false, {QStringLiteral("Notes"), QStringLiteral("Untagged")}},
        {false, false, true, false, true, {QStringLiteral("Todo"), QStringLiteral("Trash")}},
    };
    for (const Case &row : cases) {
        setVisibility(row.notes, row.inbox, row.todo, row.untagged, row.trash);
        const QList<SidebarEntry> list = Sidebar().getList();
        // Both separators are expected in every case. With all five settings off the list is still
        // "-projects", "[Ideas]", "[Work]", "-tags".
        const QStringList expected =
            row.systemRows + QStringList{QStringLiteral("-projects")} + folders + QStringList{QStringLiteral("-tags")};
        EXPECT_EQ(describe(list), expected);
        // The Inbox row is the default folder itself, not a virtual one.
        if (row.inbox) {
            const auto inbox = itemAt(list, row.systemRows.indexOf(QStringLiteral("Inbox")));
            EXPECT_EQ(inbox->type, Type::Inbox);
            EXPECT_EQ(inbox->project, storage.getDefault());
        }
    }
    setVisibility(true, true, true, true, true);

    // Top-level folders are the registry's own objects, the nested one is below its parent.
    const QList<SidebarEntry> list = Sidebar().getList();
    const auto work = std::get<std::shared_ptr<Project>>(list.at(7));
    ASSERT_EQ(work->child.size(), 1);
    EXPECT_EQ(work->child.first()->label, QStringLiteral("Plans"));
    EXPECT_EQ(work, storage.getProjectBy(work->url));
    // Rows built carry no icon and no tag: the outline draws them from the kind.
    for (qsizetype row = 0; row < 6; ++row) {
        EXPECT_FALSE(itemAt(list, row)->icon);
        EXPECT_EQ(itemAt(list, row)->tag, nullptr);
    }
    EXPECT_EQ(itemAt(list, 4)->project, storage.getDefaultTrash());
    EXPECT_EQ(itemAt(list, 5)->project, nullptr);
}

TEST(Sidebar, EachBuildGivesTheLibraryNewVirtualFolders) {
    Storage &storage = library();
    const QUrl base = storage.getDefault()->url;
    const QList<SidebarEntry> first = Sidebar().getList();
    struct Case {
        qsizetype row;
        const char *ending;
        // A pointer to member lets the table name the field of the storage that must hold the
        // row's folder; storage.*row.field reads it.
        std::shared_ptr<Project> Storage::*field;
    };
    // Rows 1 and 4 are left out, since Inbox and Trash stand for real folders. The endings are
    // compared letter for letter with the path that is built.
    const Case cases[] = {
        {0, "/Fake Virtual Notes Dir", &Storage::allNotesProject},
        {2, "/Fake Virtual Todo Dir", &Storage::todoProject},
        {3, "/Fake Virtual Utagged Dir", &Storage::untaggedProject},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.ending);
        const auto folder = itemAt(first, row.row)->project;
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->isVirtual);
        EXPECT_EQ(folder->label, itemAt(first, row.row)->name);
        EXPECT_EQ(folder->url.toLocalFile(), base.toLocalFile() + QString::fromLatin1(row.ending));
        // The path serves only as an identity: the folder is neither made on disk nor registered,
        // and the storage knows it through its own field alone.
        EXPECT_FALSE(QFileInfo::exists(folder->url.toLocalFile()));
        EXPECT_FALSE(storage.projectExist(folder->url));
        EXPECT_EQ(storage.*row.field, folder);
    }
    // The first list is still alive here and holds the old folders, so a new folder cannot be
    // given the address of an old one. Without that, comparing the pointers below would prove
    // nothing.
    const QList<SidebarEntry> second = Sidebar().getList();
    for (const Case &row : cases) {
        EXPECT_NE(itemAt(second, row.row)->project, itemAt(first, row.row)->project);
        EXPECT_EQ(storage.*row.field, itemAt(second, row.row)->project);
    }
}

TEST(Sidebar, WithoutTrashTheRowStaysAndWithoutDefaultFolderTheListIsEmpty) {
    Storage &storage = library();
    // This pointer keeps the folder alive while it is out of the storage, so that the very same
    // object can be put back.
    const auto trash = storage.getDefaultTrash();
    ASSERT_NE(trash, nullptr);
    storage.removeBy(trash);
    {
        const QList<SidebarEntry> list = Sidebar().getList();
        ASSERT_EQ(describe(list).at(4), QStringLiteral("Trash"));
        EXPECT_EQ(itemAt(list, 4)->project, nullptr);
    }
    storage.insertProject(trash);

    const auto main = storage.getDefault();
    // Without the default folder not even the separators are built. The folder has to go back in
    // afterwards, because later tests use the same storage.
    storage.removeBy(main);
    EXPECT_TRUE(Sidebar().getList().isEmpty());
    storage.insertProject(main);
    EXPECT_FALSE(Sidebar().getList().isEmpty());
}
