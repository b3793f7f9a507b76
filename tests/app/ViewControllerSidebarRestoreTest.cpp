/*
 * Starts the main window several times over one library and checks which sidebar row is selected
 * and which notes are listed. What passes from one start to the next is the pair of settings for
 * the last sidebar item and the last folder, which clicks write and the next start reads. Each
 * window lives in its own block or loop pass, so it is gone before the next one starts, and the
 * steps depend on their order.
 */
#include "app/MainWindowController.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <QTest>

#include <gtest/gtest.h>

using SelectionLibrary::folder;

namespace {

QStringList selectedLabels(const MainWindowController &window) {
    QStringList labels;
    for (const QModelIndex &index : AppTestSupport::hostOf<SearchHost>(*window.viewController()).sidebarView()->selectedRowsInOrder())
        labels.append(index.data().toString());
    return labels;
}

// Sorted by name, so the comparison does not depend on the order in which the table shows the
// notes.
QStringList listed(const MainWindowController &window) {
    QStringList names;
    for (const auto &note : AppTestSupport::hostOf<SearchHost>(*window.viewController()).noteListView()->getNoteList())
        names.append(note->name());
    names.sort();
    return names;
}

void click(MainWindowController &window, const char *label) {
    SidebarOutlineView &outline = *AppTestSupport::hostOf<SearchHost>(*window.viewController()).sidebarView();
    const QModelIndex index = SelectionLibrary::row(outline.sidebarModel(), QString::fromUtf8(label));
    ASSERT_TRUE(index.isValid()) << label;
    // The click lands 30 pixels in from the row's left edge and halfway down it, as a user's click
    // would, so the selection takes its normal path.
    const QRect rect = outline.visualRect(index);
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 30, rect.center().y()));
}

} // namespace

// One process, one library: each start of the window reads what the one before remembered.
TEST(ViewControllerSidebarRestore, EachStartSelectsTheRememberedRowAndListsItsNotes) {
    SelectionLibrary::write();

    // Declared outside the blocks because the second start is compared with what the first one
    // listed.
    QStringList ideas;
    {
        // The first start copies the welcome notes: their folder is selected and listed, and
        // that change remembers nothing.
        const auto window = SelectionLibrary::start();
        EXPECT_EQ(selectedLabels(*window), QStringList{"Welcome"});
        EXPECT_EQ(Storage::shared().welcomeProject, nullptr);
        const auto notes = AppTestSupport::hostOf<SearchHost>(*window->viewController()).noteListView()->getNoteList();
        // Without this the loop below would pass on an empty list.
        ASSERT_FALSE(notes.isEmpty());
        for (const auto &note : notes)
            EXPECT_EQ(note->project()->url.fileName(), QStringLiteral("Welcome")) << note->name().toStdString();
        EXPECT_EQ(UserDefaultsManagement::lastSidebarItem(), std::nullopt);
        EXPECT_EQ(UserDefaultsManagement::lastProjectURL(), std::nullopt);

        click(*window, "Ideas");
        EXPECT_EQ(UserDefaultsManagement::lastProjectURL(), folder("/Ideas")->url);
        ideas = listed(*window);
        EXPECT_EQ(ideas, (QStringList{"Garden.md", "Seeds.md"}));
    }
    {
        const auto window = SelectionLibrary::start();
        EXPECT_EQ(selectedLabels(*window), QStringList{"Ideas"});
        EXPECT_EQ(listed(*window), ideas);
        click(*window, "Trash");
        // A row of this sort is remembered by number and a folder by its address. Choosing one
        // clears the other, so the Ideas address is gone.
        EXPECT_EQ(UserDefaultsManagement::lastSidebarItem(), 2);
        EXPECT_EQ(UserDefaultsManagement::lastProjectURL(), std::nullopt);
    }
    {
        const auto window = SelectionLibrary::start();
        EXPECT_EQ(selectedLabels(*window), QStringList{"Trash"});
    }

    // A remembered row that names nothing there selects nothing, and no other rule stands in.
    const struct {
        const char *name;
        std::optional<int> kind;
        std::optional<QUrl> folder;
    } gone[] = {
        {"a number that names no kind", 99, folder("/Ideas")->url},
        {"a kind the sidebar does not show", 17, std::nullopt},
        {"a folder that is not there", std::nullopt, QUrl::fromLocalFile(SelectionLibrary::root() + QStringLiteral("/Gone"))},
    };
    UserDefaultsManagement::setSidebarVisibilityUntagged(false);
    for (const auto &g : gone) {
        UserDefaultsManagement::setLastSidebarItem(g.kind);
        UserDefaultsManagement::setLastProjectURL(g.folder);
        const auto window = SelectionLibrary::start();
        EXPECT_TRUE(selectedLabels(*window).isEmpty()) << g.name;
        // Notes are still listed without a selection, so the empty selection is not just a window
        // that never loaded.
        EXPECT_GT(AppTestSupport::hostOf<SearchHost>(*window->viewController()).noteListView()->countNotes(), 0) << g.name;
    }
}
