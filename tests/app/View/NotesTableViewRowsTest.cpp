#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/NotesDiff.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"

#include <QAbstractItemModelTester>
#include <QApplication>

#include <gtest/gtest.h>

using NoteList = QList<std::shared_ptr<Note>>;

namespace {

// The window over the small library with "Work" chosen, sorted by title: Budget, Roadmap,
// Someday. New notes are objects only, so the file watcher takes no part.
class NoteListRows : public MainWindowSuite {
protected:
    void SetUp() override {
        UserDefaultsManagement::setInlineTags(true);
        const std::shared_ptr<Project> work = SelectionLibrary::folder("/Work");
        work->settings.sortBy = SortBy::title;
        work->settings.sortDirection = SortDirection::asc;
        SidebarOutlineView &outline = *AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView();
        outline.deselectAllRows();
        outline.selectRowIndexes({SelectionLibrary::row(outline.sidebarModel(), QStringLiteral("Work"))}, false);
        ASSERT_TRUE(AppTestSupport::waitUntil([&] { return list().countNotes() == 3; }));
        list().deselectNotes();
        ASSERT_EQ(titles(), QStringList({"Budget", "Roadmap", "Someday"}));
        m_tester = std::make_unique<QAbstractItemModelTester>(list().model(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    static NotesTableView &list() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(); }

    static std::shared_ptr<Note> unsaved(const char *relative, const char *folder = "/Work") {
        const QUrl url = QUrl::fromLocalFile(SelectionLibrary::root() + QString::fromUtf8(relative));
        return std::make_shared<Note>(url, SelectionLibrary::folder(folder));
    }

    static QStringList titles() {
        QStringList shown;
        for (int row = 0; row < list().countNotes(); ++row)
            shown.append(list().getNote(row)->getName());
        return shown;
    }

    static QStringList selectedTitles() {
        QStringList shown;
        for (const auto &note : list().getSelectedNotes().value_or(NoteList()))
            shown.append(note->getName());
        return shown;
    }

    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(NoteListRows, NewNotesGoToTheirSortedPlacesAndListedOrRejectedOnesAreSkipped) {
    const std::shared_ptr<Note> budget = list().getNote(0);
    list().selectRowIndexes({1}, false); // Roadmap
    const NoteList notes = {unsaved("/Work/Sand.md"), unsaved("/Work/Apple.md"),
                            // Another object for a listed file, and one the folder filter rejects.
                            unsaved("/Work/Budget.md"), unsaved("/Ideas/Pond.md", "/Ideas")};
    list().insertRows(notes);
    EXPECT_EQ(titles(), QStringList({"Apple", "Budget", "Roadmap", "Sand", "Someday"}));
    EXPECT_EQ(list().getIndex(budget), 1);
    EXPECT_EQ(list().getIndex(notes.at(0)), 3);
    EXPECT_FALSE(list().getIndex(notes.at(2)));
    EXPECT_EQ(selectedTitles(), QStringList({"Roadmap"}));
    // Each row shows its own note.
    for (int row = 0; row < list().countNotes(); ++row)
        EXPECT_EQ(list().model()->index(row, 0).data().toString(), list().getNote(row)->getTitle().value_or(QString()))
            << row;
}

// After the start-up the listed paths are read anew for each insert, not kept: a file listed by
// an earlier insert is still skipped.
TEST_F(NoteListRows, OnceTheStartUpIsOverListedFilesAreStillSkipped) {
    list().stopKeepingListedPaths();
    list().insertRows({unsaved("/Work/Apple.md")});
    list().insertRows({unsaved("/Work/Apple.md"), unsaved("/Work/Budget.md"), unsaved("/Work/Sand.md")});
    EXPECT_EQ(titles(), QStringList({"Apple", "Budget", "Roadmap", "Sand", "Someday"}));
}

TEST_F(NoteListRows, AListOutOfOrderTakesTheWholeOrderAndTheSelectionFollowsItsNotes) {
    NoteList reversed = list().getNoteList();
    std::reverse(reversed.begin(), reversed.end());
    list().setNoteList(reversed);
    list().selectRowIndexes({0}, false); // Someday
    list().selectionModel()->setCurrentIndex(list().model()->index(0, 0), QItemSelectionModel::NoUpdate);

    list().insertRows({unsaved("/Work/Apple.md")});
    EXPECT_EQ(titles(), QStringList({"Apple", "Budget", "Roadmap", "Someday"}));
    EXPECT_EQ(selectedTitles(), QStringList({"Someday"}));
    EXPECT_EQ(list().selectionModel()->currentIndex().row(), 3);
    EXPECT_EQ(list().model()->index(3, 0).data().toString(), QStringLiteral("Someday"));
}

TEST_F(NoteListRows, RemovalKeepsTheOtherSelectedNotesSelected) {
    list().insertRows({unsaved("/Work/Apple.md"), unsaved("/Work/Sand.md")});
    ASSERT_EQ(titles(), QStringList({"Apple", "Budget", "Roadmap", "Sand", "Someday"}));
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        NoteList notes = list().getNoteList();
        list().setNoteList(notes);
        list().selectRowIndexes({0, 2, 4}, false);
        // Not listed: nothing changes.
        list().removeRows({unsaved("/Work/Budget.md")}, animated);
        EXPECT_EQ(list().countNotes(), 5);
        EXPECT_EQ(selectedTitles(), QStringList({"Apple", "Roadmap", "Someday"}));

        list().removeRows({notes.at(1), notes.at(2)}, animated);
        EXPECT_EQ(titles(), QStringList({"Apple", "Sand", "Someday"}));
        EXPECT_EQ(selectedTitles(), QStringList({"Apple", "Someday"}));
        list().setNoteList(notes);
    }
}

TEST_F(NoteListRows, VisualChangesRemoveThenInsertThenRefreshAlsoWithTheListCollapsed) {
    const QList<int> sizes = AppTestSupport::hostOf<MainWindowWidgets>(controller()).editorSplit()->sizes();
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).editorSplit()->setSizes({0, sizes.value(0) + sizes.value(1)});
    ASSERT_TRUE(AppTestSupport::waitUntil([] { return !AppTestSupport::hostOf<MainWindowHost>(AppTestSupport::mainViewController()).isNoteListShown(); }));

    const std::shared_ptr<Note> budget = list().getNote(0);
    const std::shared_ptr<Note> roadmap = list().getNote(1);
    budget->setContent(AttributedString(QStringLiteral("# Budget\n\nTen lines.\n")));
    // The same file as a new object: removed first, it is then no longer listed and goes in.
    const std::shared_ptr<Note> again = unsaved("/Work/Plans/Roadmap.md", "/Work/Plans");
    list().doVisualChanges({{roadmap}, {again, unsaved("/Work/Apple.md")}, {budget}});
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return list().countNotes() == 4; }));
    // The modified row's data is read again after the rows came and went.
    EXPECT_TRUE(AppTestSupport::waitUntil([] {
        return list().model()->index(1, 0).data(NoteListModel::PreviewRole).toString() == QStringLiteral("Budget Ten lines.");
    }));

    EXPECT_EQ(titles(), QStringList({"Apple", "Budget", "Roadmap", "Someday"}));
    EXPECT_EQ(list().getIndex(again), 2);
    EXPECT_FALSE(list().getIndex(roadmap));
    EXPECT_EQ(list().model()->index(1, 0).data(NoteListModel::PreviewRole).toString(), QStringLiteral("Budget Ten lines."));
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).editorSplit()->setSizes(sizes);
}

} // namespace

// An insert worked out apart is taken only while the rows, their notes' paths and the query are
// the ones it started from; otherwise nothing changes and the caller inserts afresh.
TEST_F(NoteListRows, AnInsertWorkedOutBeforeTheListChangedIsRefused) {
    const NoteList listed = list().getNoteList();
    const SearchQuery query = Storage::shared().searchQuery();
    const std::shared_ptr<Note> apple = unsaved("/Work/Apple.md");
    const struct {
        const char *change;
        std::function<void()> make;
    } changes[] = {
        {"a row came", [] { list().insertRows({unsaved("/Work/Sand.md")}); }},
        {"a row went", [] { list().removeRows({list().getNote(1)}, true); }},
        {"the query changed",
         [&] {
             SearchQuery other = query;
             other.setFilter(QStringLiteral("Apple"));
             Storage::shared().setSearchQuery(other);
         }},
        // Set again as it was: the paths may have changed as far as the list can tell.
        {"a listed note's place was set", [] { list().getNote(0)->setUrl(list().getNote(0)->url()); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.change);
        NotesTableView::RowsInsert insert = list().startRowsInsert();
        NotesTableView::prepareRowsInsert(insert, {apple});
        change.make();
        const QStringList before = titles();
        EXPECT_FALSE(list().finishRowsInsert(std::move(insert)));
        EXPECT_EQ(titles(), before);
        EXPECT_FALSE(list().getIndex(apple));
        Storage::shared().setSearchQuery(query);
        list().setNoteList(listed);
    }

    NotesTableView::RowsInsert insert = list().startRowsInsert();
    NotesTableView::prepareRowsInsert(insert, {apple});
    EXPECT_TRUE(list().finishRowsInsert(std::move(insert)));
    EXPECT_EQ(titles(), QStringList({"Apple", "Budget", "Roadmap", "Someday"}));
}

// A start-up's insert worked out once and taken in parts: the top new rows first, each part from
// the list the one before left, ending as the whole insert would. A part is refused like the whole.
TEST_F(NoteListRows, AnInsertInPartsTakesTheTopRowsFirstAndEndsAsOneInsert) {
    const NoteList notes = {unsaved("/Work/Zebra.md"), unsaved("/Work/Apple.md"), unsaved("/Work/Cat.md"),
                            unsaved("/Work/Sand.md"), unsaved("/Work/Pond.md")};
    const NoteList listed = list().getNoteList();
    const auto partsOf = [&] {
        NotesTableView::RowsInsert insert = list().startRowsInsert();
        NotesTableView::prepareRowsInsert(insert, notes);
        return NotesTableView::splitRowsInsert(std::move(insert), 2);
    };

    QList<NotesTableView::RowsInsert> parts = partsOf();
    ASSERT_EQ(parts.size(), 3);
    // Handed to the sidebar in the order they came.
    EXPECT_EQ(parts.at(0).taken, NoteList({notes.at(1), notes.at(2)}));
    const QStringList after[] = {{"Apple", "Budget", "Cat", "Roadmap", "Someday"},
                                 {"Apple", "Budget", "Cat", "Pond", "Roadmap", "Sand", "Someday"},
                                 {"Apple", "Budget", "Cat", "Pond", "Roadmap", "Sand", "Someday", "Zebra"}};
    for (qsizetype at = 0; at < parts.size(); ++at) {
        EXPECT_TRUE(list().finishRowsInsert(std::move(parts[at])));
        EXPECT_EQ(titles(), after[at]) << at;
    }

    list().setNoteList(listed);
    parts = partsOf();
    ASSERT_TRUE(list().finishRowsInsert(std::move(parts[0])));
    list().insertRows({unsaved("/Work/Kiwi.md")});
    const QStringList before = titles();
    EXPECT_FALSE(list().finishRowsInsert(std::move(parts[1])));
    EXPECT_EQ(titles(), before);

    // Rows out of order move as one: one part.
    NoteList reversed = listed;
    std::reverse(reversed.begin(), reversed.end());
    list().setNoteList(reversed);
    EXPECT_EQ(partsOf().size(), 1);
}
