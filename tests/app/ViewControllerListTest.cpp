#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/ViewController.h"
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
    ViewController &controller = *window.viewController();
    NotesTableView &table = *controller.noteListView();
    const auto folder = NoteTestSupport::registeredFolder();

    addNotes(folder, 0, 5);
    controller.buildSearchQuery();
    controller.updateTable();
    ASSERT_EQ(table.countNotes(), 5);

    // Selected notes that stay listed stay selected in their new rows; the others are dropped.
    const QList<std::shared_ptr<Note>> before = table.getNoteList();
    const auto kept = before.at(3);
    table.selectRowIndexes({1, 3}, false);
    controller.searchTextField()->setText(kept->name());
    controller.buildSearchQuery();
    controller.updateTable();
    ASSERT_EQ(table.countNotes(), 1);
    ASSERT_TRUE(table.getSelectedNotes());
    EXPECT_EQ(*table.getSelectedNotes(), QList<std::shared_ptr<Note>>{kept});
    controller.searchTextField()->clear();
    controller.buildSearchQuery();
    controller.updateTable();

    // From a worker the rebuild always waits for the main thread: its stamp is set there and
    // its completion runs there.
    addNotes(folder, 5, 6);
    const qint64 stamp = controller.searchTextField()->timestamp;
    bool completedOnMain = false;
    std::thread worker([&] { controller.updateTable([&] { completedOnMain = MainQueue::isMainThread(); }); });
    worker.join();
    EXPECT_EQ(table.countNotes(), 5);
    EXPECT_EQ(controller.searchTextField()->timestamp, stamp);
    ASSERT_TRUE(waitUntil([&] { return table.countNotes() == 6; }));
    EXPECT_TRUE(waitUntil([&] { return completedOnMain; }));
    EXPECT_GE(controller.searchTextField()->timestamp, stamp);

    // 2,000 notes are still rebuilt within the call; one more goes to the search queue.
    addNotes(folder, 6, ViewController::synchronousRebuildLimit);
    controller.updateTable();
    EXPECT_EQ(table.countNotes(), ViewController::synchronousRebuildLimit);
    addNotes(folder, ViewController::synchronousRebuildLimit, ViewController::synchronousRebuildLimit + 1);
    controller.updateTable();
    EXPECT_EQ(table.countNotes(), ViewController::synchronousRebuildLimit);
    ASSERT_TRUE(waitUntil([&] { return table.countNotes() == ViewController::synchronousRebuildLimit + 1; }));

    // Of two quick rebuilds only the second list is applied; the first's completion still
    // runs, after the second list is on screen.
    QList<int> applied;
    QObject::connect(table.model(), &QAbstractItemModel::modelReset, [&] { applied.append(table.countNotes()); });
    QStringList firstSaw;
    bool secondDone = false;
    controller.searchTextField()->setText(QStringLiteral("Note 12"));
    controller.buildSearchQuery();
    controller.updateTable([&] { firstSaw = names(table.getNoteList()); });
    controller.searchTextField()->setText(QStringLiteral("Note 1999"));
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
    ViewController &content = *controller.viewController();
    window.show();
    QApplication::setActiveWindow(&window);
    QAction *undo = window.findChild<QAction *>(QStringLiteral("editMenu.undo"));
    ASSERT_NE(undo, nullptr);

    int listUndone = 0;
    int editorUndone = 0;
    controller.notesListUndoManager.push(new Step(listUndone));
    content.editorUndoManager()->push(new Step(editorUndone));

    content.noteListView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == content.noteListView(); }));
    undo->trigger();
    EXPECT_EQ(listUndone, 1);
    EXPECT_EQ(editorUndone, 0);

    content.mainEditor()->setReadOnly(false);
    content.mainEditor()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == content.mainEditor(); }));
    EXPECT_EQ(controller.windowWillReturnUndoManager(), content.editorUndoManager());
    undo->trigger();
    EXPECT_EQ(editorUndone, 1);

    // A read-only editor leaves Undo to the list.
    controller.notesListUndoManager.push(new Step(listUndone));
    content.mainEditor()->setReadOnly(true);
    EXPECT_EQ(controller.windowWillReturnUndoManager(), &controller.notesListUndoManager);
    undo->trigger();
    EXPECT_EQ(listUndone, 2);
}
