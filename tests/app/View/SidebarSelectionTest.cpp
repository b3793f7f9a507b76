/*
 * Drives the sidebar of a live main window and checks which rows end up selected, what the queries
 * make of them, and what a changed selection does to the note list, search field, editor and
 * remembered row. Tests put a selection in place with `choose` or `click`, run an action, then
 * read the result back through `selectedLabels`, the outline's queries or the stored defaults. The
 * window, the defaults and the storage are reached through static accessors and outlive a single
 * test, so `SetUp` puts them into a known state first. Many tests are tables whose cases run one
 * after another on the same window, so a case has to set its own starting selection.
 */
#include "app/MainWindowController.h"
#include "app/Preferences/SettingsHost.h"
#include "app/View/ClickableTextField.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using AppTestSupport::idleFor;
using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using SelectionLibrary::folder;
using Type = SidebarItemType;

namespace {

class SidebarSelection : public MainWindowSuite {
protected:
    // The order matters: the defaults and the projects' expansion are set before `showRows`
    // rebuilds the rows from them, and the model tester comes last so that it watches the changes
    // a test makes and not this preparation.
    void SetUp() override {
        UserDefaultsManagement::setLastSidebarItem(std::nullopt);
        UserDefaultsManagement::setLastProjectURL(std::nullopt);
        UserDefaultsManagement::setShowSubfolderNotes(true);
        UserDefaultsManagement::setSidebarVisibilityNotes(true);
        UserDataService::instance().setSkipSidebarSelection(false);
        // Expansion is kept on the project objects, which the storage shares between tests. Tests
        // here expand Work, Plans and Books, and without this step the next test would start with
        // extra rows shown.
        for (const auto &project : Storage::shared().getProjects())
            project->isExpanded = false;
        showRows();
        // The first selection change is treated specially while this flag is set: it keeps the
        // search text and builds the list even for the remembered row. Clearing it makes a test's
        // first `choose` behave like an ordinary later change.
        outline().isFirstLaunch = false;
        widgets().searchTextField()->clear();
        // The tester checks the model's consistency whenever the model signals a change, and in
        // Fatal mode a violation ends the run instead of being logged.
        m_tester = std::make_unique<QAbstractItemModelTester>(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The tester goes before the rest of the fixture is torn down, so nothing that happens to the
    // model afterwards is checked.
    void TearDown() override { m_tester.reset(); }

    // The start-up's rows, with the notes' tags behind the "tags" separator: errands, and
    // travel with the child europe. Rebuilt rows start without a selection.
    static void showRows() {
        AppTestSupport::restoreSidebar(controller());
        outline().deselectAllRows();
    }

    static SidebarOutlineView &outline() { return *widgets().sidebarView(); }
    static SidebarModel &model() { return outline().sidebarModel(); }

    // A missing label is recorded as a failure, but the invalid index is still returned: a
    // function with a return value can't use an ASSERT, so the caller carries on with it.
    static QModelIndex row(const char *label) {
        const QModelIndex index = SelectionLibrary::row(model(), QString::fromUtf8(label));
        EXPECT_TRUE(index.isValid()) << label;
        return index;
    }

    static QModelIndexList rows(const QStringList &labels) {
        QModelIndexList result;
        for (const QString &label : labels)
            result.append(row(label.toUtf8().constData()));
        return result;
    }

    // The tag rows are those of the folders selected last: a tag they lack is looked for among
    // the tags of all notes, as the rows show with nothing selected.
    static void choose(const QStringList &labels) {
        // With no labels `all_of` is true, so an empty list neither clears the selection nor
        // reloads the tags.
        const bool shown = std::all_of(labels.cbegin(), labels.cend(), [](const QString &label) {
            return SelectionLibrary::row(model(), label).isValid();
        });
        if (!shown) {
            // Clearing comes first because `loadAllTags` takes its scope from the selection; with
            // a folder still selected the missing tag would stay missing.
            outline().selectionModel()->clearSelection();
            outline().loadAllTags();
        }
        // The rows are looked up only now, after a possible reload, because indexes taken before
        // it could be stale. Passing false replaces the selection, but an empty set changes
        // nothing, so `choose({})` can't be used to deselect.
        outline().selectRowIndexes(rows(labels), false);
    }

    // Labels come from top to bottom as the rows stand, not in the order they were selected, so
    // expected lists have to be written in row order.
    static QStringList selectedLabels() {
        QStringList result;
        for (const QModelIndex &index : outline().selectedRowsInOrder())
            result.append(index.data().toString());
        return result;
    }

    // Scrolling comes before `visualRect`, because the rectangle is in viewport coordinates and a
    // row out of view would give a point the mouse can't hit.
    static void click(const char *label, Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndex index = row(label);
        outline().scrollTo(index);
        const QRect rect = outline().visualRect(index);
        QTest::mouseClick(outline().viewport(), Qt::LeftButton, modifiers, QPoint(rect.left() + 30, rect.center().y()));
    }

    // Cuts the library root off the paths, so the root folder itself becomes an empty string and a
    // folder in it becomes "/Ideas". A missing list and an empty one both give an empty result, so
    // the tests can't tell them apart here.
    static QStringList names(const std::optional<QList<std::shared_ptr<Project>>> &projects) {
        QStringList result;
        for (const auto &project : projects.value_or(QList<std::shared_ptr<Project>>{}))
            result.append(project->url.toLocalFile().mid(SelectionLibrary::root().size()));
        return result;
    }

    // Whether the list was rebuilt by `act`: every rebuild stamps the search field.
    static bool rebuilds(const std::function<void()> &act) {
        // Zero serves as "not stamped". Without the reset the stamp of an earlier rebuild would
        // count. The stamp is read right after `act`, so a rebuild that is merely queued is not
        // seen.
        widgets().searchTextField()->timestamp = 0;
        act();
        return widgets().searchTextField()->timestamp != 0;
    }

    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

// The rule behind the table: a plain or Ctrl click and the arrow key leave at most one tag
// selected, while a Shift range or a call from code can hold several. Folder and system rows
// beside the tags stay, until one of them is clicked itself.
TEST_F(SidebarSelection, TagRowsReplaceTagsAndKeepTheRestWhateverSelectsThem) {
    struct Case {
        const char *name;
        QStringList before;
        std::function<void()> act;
        QStringList after;
    };
    const Case cases[] = {
        {"a tag beside Notes keeps both", {"Notes"}, [] { click("errands"); }, {"Notes", "errands"}},
        {"a second tag replaces the first", {"Notes", "errands"}, [] { click("travel"); }, {"Notes", "travel"}},
        {"so does a Ctrl-click on it", {"Notes", "errands"}, [] { click("travel", Qt::ControlModifier); }, {"Notes", "travel"}},
        {"a Ctrl-click on a selected tag takes it away", {"Notes", "errands"},
         [] { click("errands", Qt::ControlModifier); }, {"Notes"}},
        {"Shift-click over tags takes the range", {"Notes"},
         [] {
             // The first click sets the anchor at errands, and the Shift-click then extends from
             // there to travel. Without the anchor the range could start at Notes and take in the
             // rows between.
             click("errands");
             click("travel", Qt::ShiftModifier);
         },
         {"Notes", "errands", "travel"}},
        {"the down arrow onto the next tag replaces it", {"Ideas", "errands"},
         [] {
             outline().setFocus();
             QTest::keyClick(&outline(), Qt::Key_Down);
         },
         {"Ideas", "travel"}},
        {"from code, two tags beside a folder", {"Ideas"},
         [] { outline().selectRowIndexes(rows({"errands", "travel"}), true); }, {"Ideas", "errands", "travel"}},
        {"a folder click replaces everything", {"Notes", "errands"}, [] { click("Ideas"); }, {"Ideas"}},
        {"an empty set changes nothing", {"Notes", "errands"}, [] { outline().selectRowIndexes({}, false); },
         {"Notes", "errands"}},
        {"a click below the rows changes nothing", {"Notes", "errands"},
         [] { QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, QPoint(40, outline().viewport()->height() - 5)); },
         {"Notes", "errands"}},
    };
    for (const Case &c : cases) {
        choose(c.before);
        // The cases share one window, so the starting selection is asserted first; if it failed,
        // the outcome of the action would say nothing about the rule being tested.
        ASSERT_EQ(selectedLabels(), c.before) << c.name;
        c.act();
        EXPECT_EQ(selectedLabels(), c.after) << c.name;
    }
}

TEST_F(SidebarSelection, TheQueriesReadTheSelection) {
    // Taken from the row itself, since the comparison of `getSelectedProject` below is one of
    // pointers: an equal but separate project would not do.
    const auto virtualNotes = model().item(row("Notes"))->project;
    // `tags` is optional because no tag row selected gives nullopt, which is not the same as an
    // empty list. `project` is null where no single project is expected.
    struct Case {
        const char *name;
        QStringList selected;
        QStringList projects;
        std::optional<QStringList> tags;
        QString inlineTags;
        std::shared_ptr<Project> project;
    };
    // For Work and Plans, Work alone already brings Plans and Later, and Plans brings Later again,
    // yet three paths are expected and the selected project is Plans, the later row. In the last
    // case europe is the row's label, while the queries give its whole path, travel/europe, and
    // the inline form ends with a space.
    const Case cases[] = {
        {"nothing", {}, {}, std::nullopt, {}, nullptr},
        {"Notes adds no folder", {"Notes"}, {}, std::nullopt, {}, virtualNotes},
        {"Inbox is the default folder", {"Inbox"},
         {"", "/Books", "/Books/Fiction", "/Ideas", "/Vault", "/Vault/Inner", "/Work", "/Work/Plans", "/Work/Plans/Later"},
         std::nullopt, {}, Storage::shared().getDefault()},
        {"Trash", {"Trash"}, {"/Trash"}, std::nullopt, {}, Storage::shared().getDefaultTrash()},
        {"a folder with its descendants once each", {"Work", "Plans"}, {"/Work", "/Work/Plans", "/Work/Plans/Later"}, std::nullopt, {},
         folder("/Work/Plans")},
        // Vault holds the folder Inner.
        {"an encrypted folder only itself", {"Vault"}, {"/Vault"}, std::nullopt, {}, folder("/Vault")},
        {"tags beside Notes", {"Notes", "errands", "europe"}, {}, QStringList{"errands", "travel/europe"},
         "#errands #travel/europe ", nullptr},
    };
    // Work has to be opened before Plans, because Plans lies inside it and its own children show
    // only when both are open.
    outline().expand(row("Work"));
    outline().expand(row("Plans"));
    for (const Case &c : cases) {
        // Cleared through the selection model, because the outline ignores an empty set of rows
        // and the "nothing" case would otherwise keep the selection before it.
        outline().selectionModel()->clearSelection();
        if (!c.selected.isEmpty())
            choose(c.selected);
        QStringList expected = c.projects;
        // The descendants come in the tree's order.
        QStringList found = names(outline().getSidebarProjects());
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << c.name;
        EXPECT_EQ(outline().getSidebarTags(), c.tags) << c.name;
        EXPECT_EQ(outline().getSelectedInlineTags(), c.inlineTags) << c.name;
        EXPECT_EQ(outline().getSelectedProject(), c.project) << c.name;
    }

    // Without subfolder notes, or where a folder does not show them, no descendants come.
    choose({"Work"});
    UserDefaultsManagement::setShowSubfolderNotes(false);
    EXPECT_EQ(names(outline().getSidebarProjects()), QStringList{"/Work"});
    UserDefaultsManagement::setShowSubfolderNotes(true);
    // The folder's own setting has the same effect as the general one above. It is put back
    // afterwards because the project object is shared with the tests that follow.
    folder("/Work")->settings.showNestedFoldersContent = false;
    EXPECT_EQ(names(outline().getSidebarProjects()), QStringList{"/Work"});
    folder("/Work")->settings.showNestedFoldersContent = true;

    // The folder rows by the numbers of the rows shown, which count the rows inside Work.
    choose({"Notes", "Ideas", "Later", "errands"});
    // Four rows are selected but two numbers come back: Notes is a system row and errands a tag.
    // The numbers are checked by turning them into indexes with `rowAt`, so the test doesn't
    // depend on how many rows stand above.
    const QList<int> numbers = outline().getSelectedProjectsIndexes();
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(outline().rowAt(numbers.at(0)), row("Ideas"));
    EXPECT_EQ(outline().rowAt(numbers.at(1)), row("Later"));
    EXPECT_EQ(outline().getSelectedProjects(), (QList<std::shared_ptr<Project>>{folder("/Ideas"), folder("/Work/Plans/Later")}));
    ASSERT_EQ(outline().getSidebarItems().size(), 1);
    EXPECT_EQ(outline().getSidebarItems().first()->type, Type::All);
}

TEST_F(SidebarSelection, TheFilterTakesTheLastKindAndFallsBackToInboxOnlyWithoutText) {
    // The selection and the text must both be in place before `buildSearchQuery`, which reads
    // them. Leaving out the text sets an empty one, so no call inherits the text of the call
    // before.
    const auto query = [](const QStringList &selected, const QString &text = {}) {
        outline().selectionModel()->clearSelection();
        if (!selected.isEmpty())
            choose(selected);
        widgets().searchTextField()->setText(text);
        hostOf<SettingsHost>(controller()).buildSearchQuery();
        return Storage::shared().searchQuery();
    };
    EXPECT_EQ(query({}).type, Type::All);
    const SearchQuery tagged = query({"Notes", "errands"});
    EXPECT_EQ(tagged.type, Type::All);
    EXPECT_TRUE(tagged.projects.isEmpty());
    EXPECT_EQ(tagged.tags, QStringList{"errands"});
    const SearchQuery inbox = query({"Inbox"});
    EXPECT_EQ(inbox.type, Type::Inbox);
    EXPECT_EQ(inbox.projects.first(), Storage::shared().getDefault());
    EXPECT_EQ(query({"Todo", "Trash", "Ideas"}).type, Type::Trash);
    EXPECT_EQ(query({"Ideas"}).type, std::nullopt);

    // "Inbox" first: nothing selected lists the inbox, until text is typed.
    UserDefaultsManagement::setSidebarVisibilityNotes(false);
    // The setting takes effect in the rows once they are rebuilt, so it is changed first. `SetUp`
    // turns it back on for the next test.
    showRows();
    EXPECT_EQ(query({}).type, Type::Inbox);
    EXPECT_EQ(query({}, QStringLiteral("oats")).type, Type::All);
    widgets().searchTextField()->clear();
}

TEST_F(SidebarSelection, ASelectionChangeRemembersItsRowAndRebuildsTheList) {
    NotesTableView &list = *widgets().noteListView();
    // Which kind or folder is remembered, and never both.
    const struct {
        const char *label;
        std::optional<int> kind;
        const char *folder;
    } remembered[] = {{"Trash", 2, nullptr}, {"Ideas", std::nullopt, "/Ideas"}, {"Untagged", 17, nullptr}};
    // The rows alternate between kind, folder and kind, so every step after the first also has an
    // old value of the other sort to clear: Ideas must drop Trash's 2, and Untagged must drop the
    // URL of Ideas.
    for (const auto &r : remembered) {
        click(r.label);
        EXPECT_EQ(UserDefaultsManagement::lastSidebarItem(), r.kind) << r.label;
        EXPECT_EQ(UserDefaultsManagement::lastProjectURL(),
                  r.folder ? std::optional(folder(r.folder)->url) : std::nullopt)
            << r.label;
    }

    // A change whose last row is the remembered folder, tags alike: nothing is rebuilt, the
    // search text stays.
    choose({"Ideas"});
    ASSERT_EQ(list.countNotes(), 2);
    widgets().searchTextField()->setText(QStringLiteral("garden"));
    EXPECT_FALSE(rebuilds([] { outline().selectRowIndexes({row("Trash"), row("Ideas")}, false); }));
    EXPECT_EQ(widgets().searchTextField()->text(), QStringLiteral("garden"));
    // A new tag beside it is a change: the list is rebuilt and the search field emptied.
    EXPECT_TRUE(rebuilds([] { click("errands"); }));
    EXPECT_EQ(widgets().searchTextField()->text(), QString());

    // At the first change the search field keeps its text and even the remembered row builds
    // the list.
    choose({"Ideas"});
    outline().isFirstLaunch = true;
    widgets().searchTextField()->setText(QStringLiteral("garden"));
    // The same pair of rows built nothing a few lines above, so the rebuild here comes from the
    // flag alone. The change also clears the flag.
    EXPECT_TRUE(rebuilds([] { choose({"Trash", "Ideas"}); }));
    EXPECT_EQ(widgets().searchTextField()->text(), QStringLiteral("garden"));
    EXPECT_FALSE(outline().isFirstLaunch);
    widgets().searchTextField()->clear();

    // One asked-for skip: the next change builds nothing, the one after does.
    UserDataService::instance().setSkipSidebarSelection(true);
    EXPECT_FALSE(rebuilds([] { choose({"Work"}); }));
    EXPECT_FALSE(UserDataService::instance().skipSidebarSelection());
    EXPECT_EQ(UserDefaultsManagement::lastProjectURL(), folder("/Work")->url);
    EXPECT_TRUE(rebuilds([] { choose({"Books"}); }));
    EXPECT_EQ(list.countNotes(), 2);

    // A changed selection empties the editor.
    widgets().mainEditor()->fill(SelectionLibrary::note("/Books/Fiction/Dune.md"), true, false);
    // The editor must really hold a note here, or finding it empty after the change would prove
    // nothing.
    ASSERT_NE(widgets().mainEditor()->note, nullptr);
    choose({"Ideas"});
    EXPECT_EQ(widgets().mainEditor()->note, nullptr);
}

TEST_F(SidebarSelection, ALockedFolderLocksTheListUntilTheNextChange) {
    NotesTableView &list = *widgets().noteListView();
    QLabel &label = *widgets().lockedFolderLabel();
    choose({"Ideas"});
    // Ideas has to list notes first, so that the zero for Vault comes from the lock and not from a
    // list that was empty already. Returning to Ideas then shows that neither the label nor the
    // empty list is left behind.
    ASSERT_GT(list.countNotes(), 0);
    choose({"Vault"});
    EXPECT_EQ(list.countNotes(), 0);
    EXPECT_TRUE(label.isVisible());
    choose({"Ideas"});
    EXPECT_FALSE(label.isVisible());
    EXPECT_EQ(list.countNotes(), 2);
}

TEST_F(SidebarSelection, AQueuedNoteIsSelectedOnceAfterTheRebuild) {
    NotesTableView &list = *widgets().noteListView();
    const auto seeds = SelectionLibrary::note("/Ideas/Seeds.md");
    ASSERT_NE(seeds, nullptr);
    // The queued note is taken from the outline during the change itself, but the list selects it
    // later. That is why `selectNote` is already null while nothing is selected yet, and the
    // selection has to be waited for.
    outline().selectNote = seeds;
    choose({"Ideas"});
    EXPECT_EQ(outline().selectNote, nullptr);
    EXPECT_FALSE(list.getSelectedNotes());
    ASSERT_TRUE(waitUntil([&] { return list.getSelectedNote() == seeds; }));

    // Once: the next rebuild over the same notes selects nothing again.
    list.deselectNotes();
    // The detour over Books is needed because choosing Ideas again while it is the remembered
    // folder would not rebuild the list.
    choose({"Books"});
    choose({"Ideas"});
    // Longer than the list's delay before it selects a note.
    idleFor(150);
    EXPECT_FALSE(list.getSelectedNotes());
}

TEST_F(SidebarSelection, NextAndPreviousStepOverSeparatorsOntoShownRows) {
    outline().expand(row("Books"));
    // With Books open, its child Fiction is the next row, before Ideas. The separator is crossed
    // upwards, from Books to Trash, but not downwards from Trash. From Notes and Ideas together
    // the step starts at Ideas and leaves Vault alone selected.
    const struct {
        const char *name;
        QStringList from;
        bool next;
        QStringList to;
    } cases[] = {
        {"nothing selected goes to the first row", {}, true, {"Notes"}},
        {"nothing selected, upwards, stays", {}, false, {}},
        {"the first row, upwards, stays", {"Notes"}, false, {"Notes"}},
        {"the last system row stops at the separator before a folder", {"Trash"}, true, {"Trash"}},
        {"the first folder goes over the separator to the last system row", {"Books"}, false, {"Trash"}},
        // The rows inside an expanded folder count as rows.
        {"into an expanded folder", {"Books"}, true, {"Fiction"}},
        {"out of it", {"Fiction"}, true, {"Ideas"}},
        {"back into it", {"Ideas"}, false, {"Fiction"}},
        {"the last row stays", {"travel"}, true, {"travel"}},
        {"a multiple selection moves from its last row, alone", {"Notes", "Ideas"}, true, {"Vault"}},
    };
    for (const auto &c : cases) {
        outline().selectionModel()->clearSelection();
        if (!c.from.isEmpty())
            choose(c.from);
        if (c.next)
            outline().selectNext();
        else
            outline().selectPrev();
        EXPECT_EQ(selectedLabels(), c.to) << c.name;
    }

    outline().selectSidebar(Type::Trash);
    EXPECT_EQ(selectedLabels(), QStringList{"Trash"});
    // A request that selects no row leaves the selection as it was, here Trash, instead of
    // clearing it.
    outline().selectSidebar(Type::Label);
    EXPECT_EQ(selectedLabels(), QStringList{"Trash"});
}

TEST_F(SidebarSelection, ReloadingKeepsTheSameRowsSelectedWhenRowsAppearAbove) {
    choose({"Ideas", "Work"});
    // Moves the current row to Ideas without touching the selection, so the current row and the
    // remembered folder agree on Ideas while Work is selected too. The reload has to bring back
    // both the selection and the current row.
    outline().selectionModel()->setCurrentIndex(row("Ideas"), QItemSelectionModel::NoUpdate);
    UserDefaultsManagement::setLastProjectURL(folder("/Ideas")->url);
    // The directory is made before the storage is told of it. The sidebar gets its row from
    // `reloadSidebar`, so the row number noted below is the one from before.
    QDir().mkpath(SelectionLibrary::root() + QStringLiteral("/Atlas"));
    ASSERT_TRUE(Storage::shared().insert(QUrl::fromLocalFile(SelectionLibrary::root() + QStringLiteral("/Atlas")), false, false));
    const int before = outline().selectionModel()->selectedRows().first().row();

    EXPECT_FALSE(rebuilds([] { outline().reloadSidebar(); }));
    ASSERT_TRUE(row("Atlas").isValid());
    EXPECT_EQ(selectedLabels(), (QStringList{"Ideas", "Work"}));
    EXPECT_EQ(outline().selectedRow(), row("Ideas"));
    // Atlas sorts above Ideas and moves it, so a selection kept by row number would now be on a
    // different folder.
    EXPECT_NE(row("Ideas").row(), before);

    // The last selected folder went: the rest stays selected and the list follows.
    const auto atlas = folder("/Atlas");
    click("Ideas");
    // The Ctrl-click makes Atlas the last selected folder and thus the remembered one, so its
    // removal has to change what the list shows.
    click("Atlas", Qt::ControlModifier);
    ASSERT_EQ(UserDefaultsManagement::lastProjectURL(), atlas->url);
    Storage::shared().removeBy(atlas);
    QDir(SelectionLibrary::root() + QStringLiteral("/Atlas")).removeRecursively();
    EXPECT_TRUE(rebuilds([] { outline().reloadSidebar(); }));
    EXPECT_EQ(selectedLabels(), QStringList{"Ideas"});
}

TEST_F(SidebarSelection, DeselectingAllForgetsTheRememberedRow) {
    choose({"Trash"});
    ASSERT_EQ(UserDefaultsManagement::lastSidebarItem(), 2);
    // Both remembered values have to go, the kind and the folder, or a later comparison with the
    // remembered row would still find Trash.
    outline().deselectAllRows();
    EXPECT_TRUE(selectedLabels().isEmpty());
    EXPECT_EQ(UserDefaultsManagement::lastSidebarItem(), std::nullopt);
    EXPECT_EQ(UserDefaultsManagement::lastProjectURL(), std::nullopt);

    choose({"Notes", "errands"});
    outline().deselectAllTags();
    EXPECT_EQ(selectedLabels(), (QStringList{"Notes", "errands"}));
}
