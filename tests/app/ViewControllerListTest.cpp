#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/SettingsHost.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QUndoCommand>

#include <gtest/gtest.h>

#include <thread>

using AppTestSupport::waitUntil;

namespace {

// Notes of one folder, registered without files: the list only reads what the registry holds.
void addNotes(const std::shared_ptr<Project> &folder, int from, int to) {
    QList<std::shared_ptr<Note>> notes;
    for (int number = from; number < to; ++number) {
        const QUrl url = appendingPathComponent(folder->url, QStringLiteral("Note %1.md").arg(number));
        notes.append(std::make_shared<Note>(url, folder));
    }
    Storage::shared().add(notes);
}

QStringList names(const QList<std::shared_ptr<Note>> &notes) {
    QStringList result;
    for (const auto &note : notes)
        result.append(note->name());
    return result;
}

class Step : public QUndoCommand {
public:
    explicit Step(int &undone) : m_undone(undone) {}
    void undo() override { ++m_undone; }
    void redo() override {}

private:
    int &m_undone;
};

} // namespace

// The window is made but not loaded: no start-up stages touch the registry here.
TEST(ViewControllerList, RebuildsWithinTheCallUpToTheLimitAndOnTheSearchQueueAbove) {
    MainWindowController window;
    SettingsHost &controller = AppTestSupport::hostOf<SettingsHost>(*window.viewController());
    const MainWindowWidgets &widgets = AppTestSupport::hostOf<MainWindowWidgets>(*window.viewController());
    NotesTableView &table = *widgets.noteListView();
    const int limit = AppTestSupport::synchronousRebuildLimit();
    const auto folder = NoteTestSupport::registeredFolder();

    addNotes(folder, 0, 5);
    controller.buildSearchQuery();
    controller.updateTable();
    ASSERT_EQ(table.countNotes(), 5);

    // Selected notes that stay listed stay selected in their new rows; the others are dropped.
    const QList<std::shared_ptr<Note>> before = table.getNoteList();
    const auto kept = before.at(3);
    table.selectRowIndexes({1, 3}, false);
    widgets.searchTextField()->setText(kept->name());
    controller.buildSearchQuery();
    controller.updateTable();
    ASSERT_EQ(table.countNotes(), 1);
    ASSERT_TRUE(table.getSelectedNotes());
    EXPECT_EQ(*table.getSelectedNotes(), QList<std::shared_ptr<Note>>{kept});
    widgets.searchTextField()->clear();
    controller.buildSearchQuery();
    controller.updateTable();

    // From a worker the rebuild always waits for the main thread: its stamp is set there and
    // its completion runs there.
    addNotes(folder, 5, 6);
    const qint64 stamp = widgets.searchTextField()->timestamp;
    bool completedOnMain = false;
    std::thread worker([&] { controller.updateTable([&] { completedOnMain = MainQueue::isMainThread(); }); });
    worker.join();
    EXPECT_EQ(table.countNotes(), 5);
    EXPECT_EQ(widgets.searchTextField()->timestamp, stamp);
    ASSERT_TRUE(waitUntil([&] { return table.countNotes() == 6; }));
    EXPECT_TRUE(waitUntil([&] { return completedOnMain; }));
    EXPECT_GE(widgets.searchTextField()->timestamp, stamp);

    // 2,000 notes are still rebuilt within the call; one more goes to the search queue.
    addNotes(folder, 6, limit);
    controller.updateTable();
    EXPECT_EQ(table.countNotes(), limit);
    addNotes(folder, limit, limit + 1);
    controller.updateTable();
    EXPECT_EQ(table.countNotes(), limit);
    ASSERT_TRUE(waitUntil([&] { return table.countNotes() == limit + 1; }));

    // Of two quick rebuilds only the second list is applied; the first's completion still
    // runs, after the second list is on screen.
    QList<int> applied;
    QObject::connect(table.model(), &QAbstractItemModel::modelReset, [&] { applied.append(table.countNotes()); });
    QStringList firstSaw;
    bool secondDone = false;
    widgets.searchTextField()->setText(QStringLiteral("Note 12"));
    controller.buildSearchQuery();
    controller.updateTable([&] { firstSaw = names(table.getNoteList()); });
    widgets.searchTextField()->setText(QStringLiteral("Note 1999"));
    controller.buildSearchQuery();
    controller.updateTable([&] { secondDone = true; });
    ASSERT_TRUE(waitUntil([&] { return secondDone; }));
    EXPECT_EQ(applied, QList<int>{1});
    EXPECT_EQ(firstSaw, QStringList{QStringLiteral("Note 1999.md")});
    EXPECT_EQ(names(table.getNoteList()), QStringList{QStringLiteral("Note 1999.md")});

    // An unchanged result leaves the list as it is.
    bool unchangedDone = false;
    controller.updateTable([&] { unchangedDone = true; });
    ASSERT_TRUE(waitUntil([&] { return unchangedDone; }));
    EXPECT_EQ(applied, QList<int>{1});
}

TEST(ViewControllerList, UndoFollowsTheListAndAnEditableEditor) {
    MainWindowController controller;
    MainWindow &window = *controller.window();
    EditorViewController &content = AppTestSupport::hostOf<EditorViewController>(*controller.viewController());
    const MainWindowWidgets &widgets = AppTestSupport::hostOf<MainWindowWidgets>(*controller.viewController());
    window.show();
    QApplication::setActiveWindow(&window);
    QAction *undo = window.findChild<QAction *>(QStringLiteral("editMenu.undo"));
    ASSERT_NE(undo, nullptr);

    int listUndone = 0;
    int editorUndone = 0;
    controller.notesListUndoManager.push(new Step(listUndone));
    content.editorUndoManager()->push(new Step(editorUndone));

    widgets.noteListView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == widgets.noteListView(); }));
    undo->trigger();
    EXPECT_EQ(listUndone, 1);
    EXPECT_EQ(editorUndone, 0);

    widgets.mainEditor()->setReadOnly(false);
    widgets.mainEditor()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == widgets.mainEditor(); }));
    EXPECT_EQ(controller.windowWillReturnUndoManager(), content.editorUndoManager());
    undo->trigger();
    EXPECT_EQ(editorUndone, 1);

    // A read-only editor leaves Undo to the list.
    controller.notesListUndoManager.push(new Step(listUndone));
    widgets.mainEditor()->setReadOnly(true);
    EXPECT_EQ(controller.windowWillReturnUndoManager(), &controller.notesListUndoManager);
    undo->trigger();
    EXPECT_EQ(listUndone, 2);
}
