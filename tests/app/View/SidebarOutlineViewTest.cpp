/*
 * Drives the sidebar of a real main window with simulated clicks and keys, and checks its rows,
 * cells, menu, drag data, renaming and stored expansion state. One library on disk, one shared
 * Storage and one window serve the whole suite, while each test gets rows rebuilt from that
 * storage plus a fixed tag tree. Tests find rows by label through the fixture's helpers, act on
 * the view, then look at the model, the folder records or the disk. A model tester listens
 * throughout, and its complaints fail the test at teardown. Folder records and directories outlive
 * a single test, so a change to them must be undone, reset in SetUp or kept clear of what later
 * tests expect.
 */
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarCellView.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/Extensions/PasteboardType.h"
#include "core/NamedColors.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using Type = SidebarItemType;

namespace {

QString rootPath() {
    return StandardFolders::defaultStorageRoot();
}

QString outsidePath() {
    return TestEnvironment::home() + QStringLiteral("/Elsewhere");
}

// The library on disk, registered once: folders in the root (one nested two deep, one a
// locked encrypted folder, one kept for renaming), "Trash", and a bookmarked root outside.
void makeLibrary() {
    // The initializer of a function-local static runs once per process, so later calls neither
    // create the folders nor insert the outside root again.
    static const bool made = [] {
        // mkpath also creates missing parents, so "/Work/Archive/2023" yields Archive and 2023,
        // and Work exists without an entry of its own.
        for (const char *folder : {"/Ideas", "/Work/Plans", "/Work/Archive/2023", "/Vault", "/Scratch"})
            QDir().mkpath(rootPath() + QString::fromUtf8(folder));
        // This file is what sets Vault apart from the other folders, and the tests on locked
        // folders depend on it. It is written before the storage is asked to compare itself with
        // the disk.
        NoteTestSupport::writeFile(rootPath() + QStringLiteral("/Vault/.encrypt"));
        QDir().mkpath(outsidePath() + QStringLiteral("/Drafts"));
        Storage &storage = Storage::shared();
        // The outside root is inserted explicitly because it does not lie below the storage root.
        // Its subfolder Drafts already exists at this point and later shows up as its child row.
        storage.insert(QUrl::fromLocalFile(outsidePath()), true, false);
        storage.getProjectDiffs();
        return true;
    }();
    static_cast<void>(made);
}

// The fixture's tag tree: work/alpha/plan, work/beta and home.
QList<SidebarEntry> fixtureTags() {
    // The slash-separated name builds a chain of three tags and returns the topmost, so adding
    // "beta" to it makes a sibling of "alpha", not a child of "plan".
    auto work = QRTag::make(QStringLiteral("work/alpha/plan"));
    work->addChild(QStringLiteral("beta"), {});
    return {QRTag::make(QStringLiteral("home")), work};
}

QString expansionFile() {
    return StandardFolders::applicationSupport() + QStringLiteral("/projects.state");
}

// Failures the model tester reports while a test runs.
QStringList g_modelFailures;
// Set by SetUp and reinstalled by TearDown. While a test runs, messages that do not come from the
// model tester are passed on to it, so other logging behaves as usual.
QtMessageHandler g_previousHandler = nullptr;

// Sorts messages by logging category. The category pointer is tested first because strcmp must not
// be given null.
void recordModelFailures(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0)
        g_modelFailures.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Suite-wide state is the window; per-test state is the model tester and the rows. The static
// helpers all go through s_window, so they work only between SetUpTestSuite and TearDownTestSuite.
class SidebarOutline : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first so that the folders are on disk and in the storage before the controller is
        // built.
        makeLibrary();
        // The tag rows are the fixture's own: a change of selection must not build them from
        // the notes (there are none).
        UserDefaultsManagement::setInlineTags(false);
        s_window = new MainWindowController;
        // What loading the window sets up, without its start-up stages.
        outline().host = &hostOf<SidebarHost>(controller());
        s_window->window()->resize(900, 600);
        // The window has to be shown and exposed, since the tests aim mouse events at positions
        // taken from the laid-out rows.
        s_window->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s_window->window()));
    }

    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }

    // The order matters: the message handler goes in before the tester so that no report is
    // missed, and the tester is attached before the rows are replaced so that this change is
    // checked too. Stored expansion state is wiped before showFixture, which would otherwise
    // restore what an earlier test left behind.
    void SetUp() override {
        g_modelFailures.clear();
        g_previousHandler = qInstallMessageHandler(recordModelFailures);
        // In Warning mode the tester logs a broken model rule under its own category instead of
        // aborting the process, which lets the test finish and TearDown print all the reports
        // together.
        m_tester = std::make_unique<QAbstractItemModelTester>(&model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // The folder records belong to the shared storage and keep their flags from one test to
        // the next.
        for (const auto &project : Storage::shared().getProjects())
            project->isExpanded = false;
        QFile::remove(expansionFile());
        showFixture();
        // Rows a test before opened stay open in the view over the same rows.
        outline().collapseAll();
    }

    // Closes what the test left open, gives the activation back to the window, and only then
    // detaches the tester and the handler. The tester goes before the handler is swapped back, so
    // anything it still reports lands in the list that is checked last.
    void TearDown() override {
        // Builds a new list at each call, so the wait below sees the current state. Hidden menus,
        // such as the folder menu between uses, are not counted.
        const auto popups = [] {
            QList<QWidget *> open;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if ((qobject_cast<QMenu *>(widget) || qobject_cast<QMessageBox *>(widget)) && widget->isVisible())
                    open.append(widget);
            }
            return open;
        };
        for (QWidget *widget : popups())
            widget->close();
        EXPECT_TRUE(waitUntil([&] { return popups().isEmpty(); }));
        // A failed assertion inside activate() returns from that function only, so the handler is
        // still restored below.
        activate();
        m_tester.reset();
        qInstallMessageHandler(g_previousHandler);
        EXPECT_TRUE(g_modelFailures.isEmpty()) << g_modelFailures.join(u'\n').toStdString();
    }

    // The start-up's rows, then the fixture's tags behind the "tags" separator.
    void showFixture() {
        AppTestSupport::restoreSidebar(controller());
        // Works on a copy and hands it back through setSidebarItems, so that the view gets the
        // longer list as one change. restoreSidebar has to run first, as it provides the list
        // dereferenced here.
        QList<SidebarEntry> items = *outline().sidebarItems();
        items.append(fixtureTags());
        outline().setSidebarItems(items);
        // Comes after setSidebarItems so that it acts on the final rows.
        outline().expandFolders();
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(controller()); }
    static SidebarOutlineView &outline() { return *widgets().sidebarView(); }
    static SidebarModel &model() { return outline().sidebarModel(); }

    // The row shown as `label` below `parent`.
    static QModelIndex row(const QString &label, const QModelIndex &parent = {}) {
        // Takes the first exact match among the direct children and does not search deeper. Case
        // counts: "Work" is the folder and "work" the tag, both at the top level.
        for (int i = 0; i < model().rowCount(parent); ++i) {
            const QModelIndex index = model().index(i, 0, parent);
            if (index.data().toString() == label)
                return index;
        }
        // The failure does not stop the test, and the invalid index returned here means the top
        // level when passed on as a parent. A misspelt parent label can therefore cause confusing
        // follow-up failures.
        ADD_FAILURE() << "no row " << label.toStdString();
        return {};
    }

    // Lists direct children in row order, whether or not the parent is expanded. Separators appear
    // as empty strings, so they count in comparisons.
    static QStringList labels(const QModelIndex &parent = {}) {
        QStringList result;
        for (int i = 0; i < model().rowCount(parent); ++i)
            result.append(model().index(i, 0, parent).data().toString());
        return result;
    }

    // The result follows the order of the rows, not the order of selecting: Vault selected first
    // and Ideas added later still gives Ideas, Vault.
    static QStringList selectedLabels() {
        QStringList result;
        for (const QModelIndex &index : outline().selectedRowsInOrder())
            result.append(index.data().toString());
        return result;
    }

    // The cell's rectangle starts to the right of the disclosure triangle. Labels of ordinary rows
    // begin at 25 within the cell, so 30 lands 5 pixels into the text.
    static QPoint labelPoint(const QModelIndex &index) {
        const QRect rect = outline().visualRect(index);
        return QPoint(rect.left() + 30, rect.center().y());
    }

    // Sends the context menu event by hand between press and release, since the simulated press is
    // only a mouse event. The event carries both the viewport position and the matching global
    // one.
    static void rightClick(const QModelIndex &index) {
        const QPoint point = labelPoint(index);
        QTest::mousePress(outline().viewport(), Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, outline().viewport()->mapToGlobal(point));
        QApplication::sendEvent(outline().viewport(), &event);
        QTest::mouseRelease(outline().viewport(), Qt::RightButton, {}, point);
    }

    // Closed editors linger until they are deleted.
    static QLineEdit *openEditor() {
        // Editors are looked up by object name, and the visibility test skips those already closed
        // but not yet deleted. Null therefore means that no label is being edited.
        for (auto *editor : outline().viewport()->findChildren<QLineEdit *>(QStringLiteral("sidebarLabelEditor"))) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // A popup that was shown leaves the offscreen platform's activation with it.
    static void activate() {
        QWidget *window = s_window->window();
        window->activateWindow();
        // Activation takes effect through the event loop, so it has to be waited for. Focus checks
        // depend on it, as Qt reports a focus widget only for the active window.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    }

    static MainWindowController *s_window;
    // Recreated for each test and released in TearDown, so it never outlives the model it
    // observes.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

MainWindowController *SidebarOutline::s_window = nullptr;

} // namespace

TEST_F(SidebarOutline, ShowsTheTopLevelFoldersBelowTheirParentsAndTagsBelowTheirs) {
    // The two empty labels are the separators, at rows 5 and 11; the tests address them by number
    // because their labels cannot tell them apart. Folders fill rows 6 to 10 and the tags start at
    // 12.
    EXPECT_EQ(labels(), (QStringList{"Notes", "Inbox", "Todo", "Untagged", "Trash", "", "Elsewhere", "Ideas", "Scratch",
                                     "Vault", "Work", "", "home", "work"}));
    QStringList work = labels(row(QStringLiteral("Work")));
    // Sorting makes the check independent of the order of the subfolders; only the set of names
    // matters here.
    work.sort();
    EXPECT_EQ(work, (QStringList{"Archive", "Plans"}));
    EXPECT_EQ(labels(row(QStringLiteral("Archive"), row(QStringLiteral("Work")))), QStringList{"2023"});
    EXPECT_EQ(labels(row(QStringLiteral("Elsewhere"))), QStringList{"Drafts"});
    EXPECT_TRUE(labels(row(QStringLiteral("Ideas"))).isEmpty());
    const QModelIndex tag = row(QStringLiteral("work"));
    EXPECT_EQ(labels(tag), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(labels(row(QStringLiteral("alpha"), tag)), QStringList{"plan"});
    EXPECT_TRUE(labels(row(QStringLiteral("Inbox"))).isEmpty());

    // Indexes point at the entries themselves.
    const auto plans = Storage::shared().getProjectBy(QUrl::fromLocalFile(rootPath() + QStringLiteral("/Work/Plans")));
    // Looks up the row from the folder and then the folder from the row, so both directions have
    // to agree on the same object.
    const QModelIndex plansRow = model().indexOf(plans);
    EXPECT_EQ(model().project(plansRow), plans);
    EXPECT_EQ(plansRow.parent(), row(QStringLiteral("Work")));
    EXPECT_EQ(model().tag(row(QStringLiteral("plan"), row(QStringLiteral("alpha"), tag)))->getFullName(),
              QStringLiteral("work/alpha/plan"));
    // Inbox carries the default folder inside a sidebar item. The row's entry is the item, which
    // is why searching for the folder itself finds nothing below.
    EXPECT_EQ(model().item(row(QStringLiteral("Inbox")))->project, Storage::shared().getDefault());
    // Folders outside the tree have no row.
    EXPECT_FALSE(model().indexOf(Storage::shared().getDefault()).isValid());

    // Heights, and what each kind of row allows.
    struct Case {
        QModelIndex index;
        int height;
        bool selectable, draggable, editable;
    };
    // One example of each kind: separators are low and inert, a fixed item and a tag can only be
    // selected, and folders can also be dragged and renamed, including the bookmarked one outside
    // the root.
    const Case cases[] = {
        {row(QStringLiteral("Notes")), 25, true, false, false},
        {model().index(5, 0), 15, false, false, false},
        {model().index(11, 0), 15, false, false, false},
        {row(QStringLiteral("Work")), 25, true, true, true},
        {row(QStringLiteral("Elsewhere")), 25, true, true, true},
        {tag, 25, true, false, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.index.row());
        EXPECT_EQ(outline().visualRect(each.index).height(), each.height);
        const Qt::ItemFlags flags = model().flags(each.index);
        EXPECT_EQ(bool(flags & Qt::ItemIsSelectable), each.selectable);
        EXPECT_EQ(bool(flags & Qt::ItemIsDragEnabled), each.draggable);
        EXPECT_EQ(bool(flags & Qt::ItemIsEditable), each.editable);
    }
    EXPECT_TRUE(model().index(5, 0).data().toString().isEmpty());
    EXPECT_EQ(SidebarCellView::content(*model().entry(model().index(11, 0))).text, QString());
}

TEST_F(SidebarOutline, HeadingsAndEncryptedFoldersGetTheirOwnCells) {
    const auto folder = Storage::shared().getProjectBy(QUrl::fromLocalFile(rootPath() + QStringLiteral("/Ideas")));
    // Both are headings, but only the second has a folder behind it. It is labelled "Folder" so
    // that looking up "Ideas" by label still finds the ordinary row.
    QList<SidebarEntry> items{std::make_shared<SidebarItem>(QStringLiteral("Library"), nullptr, Type::Header),
                              std::make_shared<SidebarItem>(QStringLiteral("Folder"), folder, Type::Header)};
    // The old rows follow the headings and so move down by two. Lookups by label are unaffected,
    // while fixed separator numbers would no longer fit.
    items.append(*outline().sidebarItems());
    outline().setSidebarItems(items);
    for (int i = 0; i < 2; ++i) {
        const QModelIndex heading = model().index(i, 0);
        EXPECT_EQ(outline().visualRect(heading).height(), 50);
        // A heading is selectable only when it stands for a folder, which is the case for i == 1.
        EXPECT_EQ(bool(model().flags(heading) & Qt::ItemIsSelectable), i == 1);
        const auto cell = SidebarCellView::content(*model().entry(heading));
        EXPECT_TRUE(cell.isHeader);
        // Without an icon the label starts at the left edge, at 2 instead of the 25 used by rows
        // with an icon.
        EXPECT_EQ(cell.labelX, 2);
        EXPECT_FALSE(cell.iconName);
    }
    const auto inbox = SidebarCellView::content(*model().entry(row(QStringLiteral("Inbox"))));
    EXPECT_EQ(inbox.iconName, QStringLiteral("sidebar_inbox"));
    EXPECT_FALSE(inbox.isTemplate);
    EXPECT_EQ(inbox.labelX, 25);

    // A locked encrypted folder, then unlocked and its row reloaded.
    const QModelIndex vault = row(QStringLiteral("Vault"));
    const auto project = model().project(vault);
    ASSERT_TRUE(project->isEncrypted && project->isLocked());
    EXPECT_EQ(vault.data(SidebarModel::TypeRole).toInt(), int(Type::ProjectEncryptedLocked));
    EXPECT_EQ(SidebarCellView::content(*model().entry(vault)).iconName, QStringLiteral("sidebar_project_encrypted_locked"));
    // Created right before the reload, so the count of one covers that change alone.
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    // Putting a password on the record is enough for the folder to count as unlocked. reloadItem
    // then announces the change to the view, and the same index reports the new type.
    project->password = QStringLiteral("secret");
    model().reloadItem(vault);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(vault.data(SidebarModel::TypeRole).toInt(), int(Type::ProjectEncryptedUnlocked));
    EXPECT_EQ(SidebarCellView::content(*model().entry(vault)).iconName,
              QStringLiteral("sidebar_project_encrypted_unlocked"));
    // The record is shared with later tests, which expect Vault to be locked again.
    project->password.reset();
    const auto plain = SidebarCellView::content(*model().entry(row(QStringLiteral("Work"))));
    EXPECT_EQ(plain.type, Type::Project);
    EXPECT_EQ(plain.iconName, QStringLiteral("sidebar_project"));
    EXPECT_TRUE(plain.isTemplate);
    const auto tag = SidebarCellView::content(*model().entry(row(QStringLiteral("work"))));
    EXPECT_EQ(tag.type, Type::Tag);
    EXPECT_EQ(tag.iconName, QStringLiteral("sidebar_tag"));
    EXPECT_EQ(tag.text, QStringLiteral("work"));
}

TEST_F(SidebarOutline, DoubleClicksSelectAnUnselectedRowAndGoNoFurther) {
    QWidget *viewport = outline().viewport();
    const QModelIndex ideas = row(QStringLiteral("Ideas"));
    outline().selectionModel()->select(row(QStringLiteral("Notes")), QItemSelectionModel::ClearAndSelect);

    // The row under the pointer is not selected yet, so the double click only moves the selection
    // there; an editor at this point would mean it was also passed on as an edit request.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, labelPoint(ideas));
    EXPECT_EQ(selectedLabels(), QStringList{"Ideas"});
    EXPECT_EQ(openEditor(), nullptr);

    // On a selected folder the outline's own handling begins editing its label.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, labelPoint(ideas));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, labelPoint(ideas));
    QLineEdit *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(openEditor(), nullptr);

    // On the disclosure triangle the click opens the row and the double click selects nothing.
    const QModelIndex work = row(QStringLiteral("Work"));
    const QRect cell = outline().visualRect(work);
    // The triangle lies in the indentation to the left of the cell, so half an indentation back
    // from the cell's edge hits its middle.
    const QPoint triangle(cell.left() - outline().indentation() / 2, cell.center().y());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, triangle);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, triangle);
    // Still open after both gestures: the double click must not toggle the row shut again. Ideas
    // stays selected because neither gesture touched a label.
    EXPECT_TRUE(outline().isExpanded(work));
    EXPECT_EQ(selectedLabels(), QStringList{"Ideas"});
}

TEST_F(SidebarOutline, ARightClickSelectsTheRowUnlessItIsSelectedAndOpensTheFolderMenu) {
    QMenu *menu = outline().folderMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("folderPopup"));
    QStringList ids;
    // Separators are left out, so the comparison fixes the commands and their order but not the
    // grouping.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            ids.append(action->objectName());
    }
    EXPECT_EQ(ids, (QStringList{"folderPopup.create", "folderPopup.rename", "folderPopup.delete",
                                "folderPopup.toggleLock", "folderPopup.decrypt", "folderPopup.reveal",
                                "folderPopup.options"}));

    outline().selectionModel()->select(row(QStringLiteral("Ideas")), QItemSelectionModel::ClearAndSelect);
    // Vault lies outside the selection, so it replaces Ideas instead of joining it.
    rightClick(row(QStringLiteral("Vault")));
    EXPECT_EQ(selectedLabels(), QStringList{"Vault"});
    EXPECT_TRUE(menu->isVisible());
    // Hidden again so that the next visibility check can only be satisfied by the next click.
    menu->hide();

    // Inside the selection the selection stays; a tag row has the menu too.
    outline().selectionModel()->select(row(QStringLiteral("Ideas")), QItemSelectionModel::Select);
    // Select without Clear adds to the selection, giving two folders and a tag for the click that
    // follows.
    outline().selectionModel()->select(row(QStringLiteral("work")), QItemSelectionModel::Select);
    rightClick(row(QStringLiteral("work")));
    EXPECT_EQ(selectedLabels(), (QStringList{"Ideas", "Vault", "work"}));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // A separator has none, and changes nothing.
    rightClick(model().index(5, 0));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(selectedLabels(), (QStringList{"Ideas", "Vault", "work"}));
}

TEST_F(SidebarOutline, TabGoesToTheSearchFieldAndTheRightArrowOpensLocksOrGoesToTheList) {
    // Without an active window the focus checks below would see no focus widget at all.
    activate();
    const auto folder = Storage::shared().getProjectBy(QUrl::fromLocalFile(rootPath() + QStringLiteral("/Ideas")));
    NotesTableView &list = *widgets().noteListView();

    outline().setFocus();
    QTest::keyClick(&outline(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widgets().searchTextField());

    // A collapsed folder with folders inside opens, an open one hands over to the list.
    const QModelIndex work = row(QStringLiteral("Work"));
    outline().setFocus();
    outline().setCurrentIndex(work);
    // The first press only opens the row. The same key is pressed again further down, when the row
    // is already open, and then moves the focus.
    QTest::keyClick(&outline(), Qt::Key_Right);
    EXPECT_TRUE(outline().isExpanded(work));
    EXPECT_EQ(QApplication::focusWidget(), &outline());
    // Selecting Work rebuilt the list; these rows stand in for its notes.
    list.setNoteList({std::make_shared<Note>(appendingPathComponent(folder->url, QStringLiteral("a.md")), folder),
                      std::make_shared<Note>(appendingPathComponent(folder->url, QStringLiteral("b.md")), folder)});
    QTest::keyClick(&outline(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), &list);
    // Handing over also selects a note, exactly one of the two. A missing selection counts as zero
    // here and fails the comparison instead of being dereferenced.
    EXPECT_EQ(list.getSelectedNotes().value_or(QList<std::shared_ptr<Note>>{}).size(), 1);

    // A locked folder without folders inside runs the lock command: the focus stays.
    outline().setFocus();
    outline().setCurrentIndex(row(QStringLiteral("Vault")));
    QTest::keyClick(&outline(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), &outline());
    list.setNoteList({});

    using Arrow = SidebarOutlineView::RightArrow;
    const auto locked = model().project(row(QStringLiteral("Vault")));
    // The library has no encrypted folder with folders inside, so one is put together here. It is
    // never added to the storage and thus has no row; rightArrow is static and needs only the
    // entry and the expanded flag.
    const auto lockedParent = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()));
    lockedParent->isEncrypted = true;
    lockedParent->child.append(locked);
    const auto tag = model().tag(row(QStringLiteral("work")));
    struct Case {
        std::optional<SidebarEntry> entry;
        bool expanded;
        Arrow arrow;
    };
    // The cases follow one order of precedence: a closed entry with children expands, otherwise a
    // locked folder toggles its lock, otherwise the note list gets the focus. So lockedParent
    // gives Expand while closed and ToggleLock once open, while a leaf or no entry at all goes
    // straight to the list.
    const Case cases[] = {
        {model().project(work), false, Arrow::Expand},
        {model().project(work), true, Arrow::NoteList},
        {model().project(row(QStringLiteral("Ideas"))), false, Arrow::NoteList},
        {locked, false, Arrow::ToggleLock},
        {lockedParent, false, Arrow::Expand},
        {lockedParent, true, Arrow::ToggleLock},
        {tag, false, Arrow::Expand},
        {tag, true, Arrow::NoteList},
        {QRTag::make(QStringLiteral("leaf")), false, Arrow::NoteList},
        {model().item(row(QStringLiteral("Inbox"))), false, Arrow::NoteList},
        {std::nullopt, false, Arrow::NoteList},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SidebarOutlineView::rightArrow(cases[i].entry, cases[i].expanded), cases[i].arrow);
    }
}

TEST_F(SidebarOutline, OnlyAFolderRowDragsItsPathAndNotWhileATagIsSelected) {
    const QModelIndex elsewhere = row(QStringLiteral("Elsewhere"));
    const auto data = outline().pasteboardWriter(elsewhere);
    ASSERT_NE(data, nullptr);
    // The folder travels as its path in UTF-8, under the project type and no other, so a drop
    // target offering to take files will not see it as one.
    EXPECT_EQ(QString::fromUtf8(data->data(PasteboardType::project)), outsidePath());
    EXPECT_EQ(data->formats(), QStringList{PasteboardType::project});
    for (const QModelIndex &other : {row(QStringLiteral("Inbox")), model().index(5, 0), row(QStringLiteral("home"))})
        EXPECT_EQ(outline().pasteboardWriter(other), nullptr);

    // The dragged row is still the folder; a tag anywhere in the selection is enough to refuse.
    // Clearing the selection makes the same row draggable again.
    outline().selectionModel()->select(row(QStringLiteral("home")), QItemSelectionModel::Select);
    EXPECT_EQ(outline().pasteboardWriter(elsewhere), nullptr);
    outline().clearSelection();
    EXPECT_NE(outline().pasteboardWriter(elsewhere), nullptr);
    // These are the types the model declares as a whole, a wider set than the single one a folder
    // row writes.
    EXPECT_EQ(model().mimeTypes(), (QStringList{"text/uri-list", PasteboardType::note, PasteboardType::project}));
}

TEST_F(SidebarOutline, ExpandingAndCollapsingAnyRowWritesTheStateTheNextStartReads) {
    Storage &storage = Storage::shared();
    const QModelIndex work = row(QStringLiteral("Work"));
    // The model knows nested rows before their parent is opened, so Archive can be fetched while
    // Work is still collapsed.
    const auto archive = model().project(row(QStringLiteral("Archive"), work));
    outline().expand(work);
    outline().expand(model().indexOf(archive));
    EXPECT_TRUE(model().project(work)->isExpanded);
    ASSERT_TRUE(QFileInfo::exists(expansionFile()));
    // Leaves Work open and Archive closed, the mixed state that the later steps expect to read
    // back.
    outline().collapse(model().indexOf(archive));
    EXPECT_FALSE(archive->isExpanded);

    // A tag row writes the state too, with the folders' states unchanged.
    QFile::remove(expansionFile());
    const QModelIndex tag = row(QStringLiteral("work"));
    outline().expand(tag);
    EXPECT_TRUE(model().tag(tag)->isExpanded);
    ASSERT_TRUE(QFileInfo::exists(expansionFile()));
    outline().collapse(tag);

    // The next start reads it back into fresh folder records and opens those rows.
    for (const auto &project : storage.getProjects())
        project->isExpanded = false;
    storage.restoreProjectsExpandState();
    EXPECT_TRUE(model().project(work)->isExpanded);
    EXPECT_FALSE(archive->isExpanded);
    // Kept from before the sidebar is rebuilt. Rebuilding opens rows, and the later comparison
    // shows that this does not count as a user's change and leaves the file alone.
    const QByteArray written = NoteTestSupport::readAll(expansionFile());
    AppTestSupport::restoreSidebar(controller());
    EXPECT_TRUE(outline().isExpanded(row(QStringLiteral("Work"))));
    EXPECT_FALSE(outline().isExpanded(row(QStringLiteral("Archive"), row(QStringLiteral("Work")))));
    EXPECT_FALSE(outline().isExpanded(row(QStringLiteral("Elsewhere"))));
    // Restoring writes nothing back.
    EXPECT_EQ(NoteTestSupport::readAll(expansionFile()), written);

    // Without a readable file every folder stays collapsed, quietly.
    for (const QByteArray &contents : {QByteArray("not json"), QByteArray("[\"relative\"]"), QByteArray()}) {
        for (const auto &project : storage.getProjects())
            project->isExpanded = false;
        if (contents.isEmpty())
            QFile::remove(expansionFile());
        else
            NoteTestSupport::writeFile(expansionFile(), contents);
        // Capturing starts before the restore and lasts to the end of the round, so a warning
        // printed on the way would show up in the text.
        StandardOutputCapture output;
        AppTestSupport::restoreSidebar(controller());
        EXPECT_FALSE(outline().isExpanded(row(QStringLiteral("Work"))));
        EXPECT_EQ(output.text(), QString());
    }
}

TEST_F(SidebarOutline, FoldersTheLibraryGainsShowInPlaceWithoutARebuild) {
    // Counts full resets from here on. It must stay at zero, both for the empty insertion that
    // follows and for the real one.
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    outline().insertRows({});

    // Opened beforehand so that its still being open at the end shows that existing rows were left
    // alone.
    outline().expand(row(QStringLiteral("Work")));
    QDir().mkpath(rootPath() + QStringLiteral("/Later/Inside"));
    const auto added = Storage::shared().insert(QUrl::fromLocalFile(rootPath() + QStringLiteral("/Later")), false, false);
    // The library and the disk lose the folders again; the next rows are built without them.
    const auto forget = qScopeGuard([&] {
        for (const auto &folder : added.value_or(QList<std::shared_ptr<Project>>()))
            Storage::shared().removeBy(folder);
        QDir(rootPath() + QStringLiteral("/Later")).removeRecursively();
    });
    // One insertion brings in the new folder and the one inside it, hence two records.
    ASSERT_TRUE(added && added->size() == 2);
    // Both records are passed together, yet only Later becomes a top-level row; Inside ends up
    // below it.
    outline().insertRows(*added);
    EXPECT_EQ(reset.count(), 0);
    const QModelIndex later = row(QStringLiteral("Later"));
    EXPECT_FALSE(later.parent().isValid());
    // In sidebar order among the folders, as a rebuilt sidebar has it.
    const QList<std::shared_ptr<Project>> sorted = Storage::shared().getSidebarProjects();
    const auto inOrder = std::find_if(sorted.cbegin(), sorted.cend(), [](const auto &folder) { return folder->label == u"Later"; });
    ASSERT_NE(inOrder, sorted.cend());
    // If Later sorted last, simply appending it would pass the position check as well, so this
    // guards the value of the test itself.
    EXPECT_NE(inOrder, sorted.cend() - 1) << "not simply the last one";
    // Folder rows begin right after their separator. With the separator at row 5 and Later third
    // in order, after Elsewhere and Ideas, the row is 5 + 1 + 2 = 8.
    EXPECT_EQ(later.row(), *outline().getProjectsSeparatorPosition() + 1 + int(inOrder - sorted.cbegin()));
    EXPECT_EQ(labels(later), QStringList{"Inside"});
    EXPECT_TRUE(outline().isExpanded(row(QStringLiteral("Work"))));
}

TEST_F(SidebarOutline, EditingAFolderLabelRenamesTheFolderInItsParentOrSaysWhyNot) {
    // Looks the row up anew each time, since a rename may have changed the rows. Typing is
    // replaced by setText, Return commits, and the helper waits until the editor is gone so that
    // the caller sees the outcome.
    const auto rename = [](const QString &label, const QString &typed) {
        const QModelIndex index = row(label);
        outline().setCurrentIndex(index);
        outline().edit(index);
        QLineEdit *editor = openEditor();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return;
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([] { return openEditor() == nullptr; }));
    };
    // Finds the box by name even when it is hidden, so null means that it has been deleted or
    // never existed.
    const auto alert = [] { return s_window->window()->findChild<QMessageBox *>(QStringLiteral("folderRenameAlert")); };

    // The folder keeps its new name on disk after the test, so tests that look for Scratch have to
    // run before this one.
    rename(QStringLiteral("Scratch"), QStringLiteral("Sketches"));
    EXPECT_TRUE(QFileInfo(rootPath() + QStringLiteral("/Sketches")).isDir());
    EXPECT_FALSE(QFileInfo::exists(rootPath() + QStringLiteral("/Scratch")));
    EXPECT_EQ(alert(), nullptr);

    // A taken name, an empty one or the same one: the label stays, nothing is said.
    for (const QString &typed : {QStringLiteral("Work"), QString(), QStringLiteral("Ideas")}) {
        rename(QStringLiteral("Ideas"), typed);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_TRUE(QFileInfo(rootPath() + QStringLiteral("/Ideas")).isDir());
        EXPECT_EQ(row(QStringLiteral("Ideas")).data().toString(), QStringLiteral("Ideas"));
    }

    // Refused names and a failed move are explained; nothing moves.
    const QString tooLong(300, u'x');
    struct Case {
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("../Outside"), QStringLiteral("\"../Outside\" is not a valid folder name.")},
        {QStringLiteral("a/b"), QStringLiteral("\"a/b\" is not a valid folder name.")},
        {QStringLiteral(".."), QStringLiteral("\"..\" is not a valid folder name.")},
        {QStringLiteral(".hidden"), QStringLiteral("\".hidden\" is not a valid folder name.")},
        {tooLong, QString::fromLocal8Bit(strerror(ENAMETOOLONG))},
    };
    // Includes hidden entries, so that a folder renamed to ".hidden" would be noticed. Taken after
    // the first rename, it already contains Sketches.
    const QStringList before = QDir(rootPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Case &each : cases) {
        SCOPED_TRACE(each.typed.toStdString());
        rename(QStringLiteral("Ideas"), each.typed);
        QMessageBox *box = alert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), each.message);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        box->close();
        // The next round looks the box up by the same name, so the old one must be gone or its
        // message would be compared again.
        ASSERT_TRUE(waitUntil([&] { return alert() == nullptr; }));
        EXPECT_EQ(row(QStringLiteral("Ideas")).data().toString(), QStringLiteral("Ideas"));
        EXPECT_EQ(QDir(rootPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
    // The listings cover only the root itself, so a folder moved out of it has to be looked for
    // separately.
    EXPECT_FALSE(QFileInfo::exists(TestEnvironment::home() + QStringLiteral("/Documents/Outside")));
}

TEST_F(SidebarOutline, Screenshot) {
    outline().expand(row(QStringLiteral("Work")));
    outline().expand(row(QStringLiteral("Elsewhere")));
    const QModelIndex tag = row(QStringLiteral("work"));
    outline().expand(tag);
    outline().expand(row(QStringLiteral("alpha"), tag));
    // Plans is a nested row, visible because Work was expanded above. Clearing first leaves it as
    // the only selected row in the picture.
    outline().selectionModel()->select(row(QStringLiteral("Plans"), row(QStringLiteral("Work"))),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(waitUntil([] { return selectedLabels() == QStringList{"Plans"}; }));

    // The divider beside the sidebar is drawn in its named colour.
    SidebarSplitView &split = *widgets().sidebarSplit();
    // A splitter's handle 0 is always hidden, so handle 1 is the one between the sidebar and its
    // neighbour.
    const QImage handle = split.handle(1)->grab().toImage();
    ASSERT_FALSE(handle.isNull());
    // Samples the leftmost column at half height, using the image's own height so that the point
    // stays inside it at any scale.
    EXPECT_EQ(handle.pixelColor(0, handle.height() / 2), NamedColors::color(QStringLiteral("divider")));

    // Saving does not create directories, so the folder is made first. The picture shows widget 0,
    // the pane to the left of the divider; only the success of saving is checked, not its content.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(split.widget(0)->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/sidebar.png")));
}
