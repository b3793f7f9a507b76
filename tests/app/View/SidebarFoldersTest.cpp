/*
 * Drives the sidebar's folder commands in one main window: adding, creating, deleting, revealing,
 * encrypting and locking folders, and following changes made on disk. A test makes a change or
 * calls a command on the outline, waits, then compares the rows with the library, the disk, the
 * note list and the editor. Password, alert and folder dialogs are handled by answerer objects,
 * which have to exist before the command that opens the dialog. The window and the library serve
 * the whole suite, while a model tester watches the rows during each test.
 */
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/ClickableTextField.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/app/View/RunSessionBus.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::idleFor;
using AppTestSupport::waitUntil;
using NoteTestSupport::writeFile;
using SelectionLibrary::folder;
using SelectionLibrary::root;

namespace {

// Only builds the path: "Roots/Sub" becomes Outside/Roots/Sub under the home folder. The folders
// themselves are made in SetUpTestSuite.
QString outside(const char *relative) {
    return QDir::homePath() + QStringLiteral("/Outside/") + QString::fromUtf8(relative);
}

// Selection, expanded rows and folders carry over from one test to the next, so a test must not
// count on the state another one left.
class SidebarFolders : public ::testing::Test {
protected:
    // The settings, the notes and the folders are in place before the window starts, so it opens
    // on a complete library. The Inbox row is switched on because several tests select it or
    // expect to land on it.
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        UserDefaultsManagement::setSidebarVisibilityInbox(true);
        const struct {
            const char *path;
            const char *text;
        } notes[] = {
            {"/Loose.md", "# Loose\n"},
            {"/Books/Reading.md", "# Reading\n"},
            {"/Books/Fiction/Dune.md", "# Dune\n"},
            {"/Work/Budget.md", "# Budget\n"},
            {"/Work/Plans/Later/Someday.md", "# Someday\n"},
            {"/Trip/Day.md", "# Day\n"},
            {"/Trip/Rome/Sights.md", "# Sights\n"},
            {"/Trip/Rome/Old/Forum.md", "# Forum\n"},
            {"/Plain/One.md", "# One\n\nfirst #plain\n"},
            {"/Plain/Two.md", "# Two\n"},
            {"/Second/Three.md", "# Three\n"},
        };
        // The paths alone define the tree: "/Work/Plans/Later/Someday.md" puts "Later" inside
        // "Plans" inside "Work".
        for (const auto &note : notes)
            writeFile(root() + QString::fromUtf8(note.path), note.text);
        // The ".encrypt" file marks a folder as encrypted, so "Empty" starts out locked although
        // it holds no note.
        writeFile(root() + QStringLiteral("/Empty/.encrypt"));
        QDir().mkpath(outside("Roots/Sub"));
        QDir().mkpath(outside("Roots2"));
        s_session = &RunSessionBus::fileManager();
        // release() hands the window to a plain static pointer, so that TearDownTestSuite can
        // delete it at a known moment. Left to static destruction, its widgets could outlive the
        // QApplication they need.
        s_window = SelectionLibrary::start().release();
    }

    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }

    void SetUp() override {
        ++s_runs;
        outline().isFirstLaunch = false;
        // Checks the model's signals and indexes as rows come and go. In Fatal mode an
        // inconsistency ends the program on the spot, not just the test.
        m_tester = std::make_unique<QAbstractItemModelTester>(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void TearDown() override {
        // The tester goes first, so that it belongs to one test only and never outlives the model
        // it watches.
        m_tester.reset();
        // A sheet left open is a failure of its test, and goes before the next one.
        EXPECT_TRUE(waitUntil([] { return !QApplication::activeModalWidget(); })) << [] {
            // Runs only when the wait has failed, as gtest evaluates a streamed message only then.
            // It names the open window by class and, for a message box, by its text.
            QWidget *open = QApplication::activeModalWidget();
            const auto *box = qobject_cast<QMessageBox *>(open);
            return open ? open->metaObject()->className() + (box ? ": " + box->text().toStdString() : std::string()) : std::string();
        }();
        // Rejecting one sheet can bring up the one beneath it, hence several rounds. The limit of
        // five keeps a dialog that refuses to close from hanging the suite.
        for (int sheets = 0; sheets < 5; ++sheets) {
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                open->reject();
        }
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static SidebarOutlineView &outline() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView(); }
    static SidebarModel &model() { return outline().sidebarModel(); }

    static QModelIndex row(const QString &label) { return SelectionLibrary::row(model(), label); }
    static QStringList topLevelLabels() {
        QStringList labels;
        for (int at = 0; at < model().rowCount(); ++at)
            labels.append(model().index(at, 0).data().toString());
        return labels;
    }
    // Reads the model and not the view, so a collapsed parent gives its children too. Only direct
    // children are listed, in row order.
    static QStringList childLabels(const QModelIndex &parent) {
        QStringList labels;
        for (int at = 0; at < model().rowCount(parent); ++at)
            labels.append(model().index(at, 0, parent).data().toString());
        return labels;
    }
    static bool listShows(const char *title) {
        for (const auto &note : AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->getNoteList()) {
            if (note->title() == QString::fromUtf8(title))
                return true;
        }
        return false;
    }
    // The ASSERTs in here leave this helper only; the calling test carries on after a failure.
    static void selectAlone(const QString &label) {
        const QModelIndex index = row(label);
        ASSERT_TRUE(index.isValid()) << label.toStdString();
        outline().selectRowIndexes(QModelIndexList{index}, false);
        // The row is looked up again on each poll, since a rebuild of the rows would make the
        // first index stale.
        ASSERT_TRUE(waitUntil([&] { return outline().selectedRowsInOrder() == QModelIndexList{row(label)}; })) << label.toStdString();
    }

    // A folder name of this run's own: the folders a run makes stay in the library.
    static QString ofRun(const char *name) { return QString::fromUtf8(name) + u' ' + QString::number(s_runs); }

    // Raised by each SetUp and never reset, so ofRun("Zeta") gives "Zeta 1" in the first test and
    // a new number in each later one, also when the suite is repeated in one process.
    static inline int s_runs = 0;
    static MainWindowController *s_window;
    // Borrowed: it points at an object kept elsewhere and is not deleted with the window.
    static SessionFileManager *s_session;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

MainWindowController *SidebarFolders::s_window = nullptr;
SessionFileManager *SidebarFolders::s_session = nullptr;

} // namespace

TEST_F(SidebarFolders, RowsFollowFoldersMadeAndRemovedOnDisk) {
    // The folder removed below, back if an earlier run removed it.
    for (const char *note : {"/Trip/Day.md", "/Trip/Rome/Sights.md", "/Trip/Rome/Old/Forum.md"})
        writeFile(root() + QString::fromUtf8(note), "# " + QFileInfo(QString::fromUtf8(note)).baseName().toUtf8() + '\n');
    // The library learns of the folders before the rows can show them, so both are awaited, down
    // to the deepest folder.
    ASSERT_TRUE(waitUntil([] { return folder("/Trip/Rome/Old") && row(QStringLiteral("Old")).isValid(); }));

    // Made in the root: the last folder row, right before the "tags" separator.
    const QString zetaName = ofRun("Zeta");
    ASSERT_TRUE(QDir().mkpath(root() + u'/' + zetaName));
    ASSERT_TRUE(waitUntil([&] { return row(zetaName).isValid(); }));
    const QModelIndex zeta = row(zetaName);
    EXPECT_FALSE(zeta.parent().isValid());
    // With the projects separator at row 4 and the "tags" separator at row 10, the new folder is
    // row 9, and countProjects gives 9 - 4 = 5 for rows 5 to 9.
    EXPECT_EQ(zeta.row(), *outline().getTagsSeparatorPosition() - 1);
    EXPECT_EQ(outline().countProjects(), zeta.row() - *outline().getProjectsSeparatorPosition());

    // Made inside a folder: its first child row.
    outline().expand(row(QStringLiteral("Books")));
    const QString poetry = ofRun("Poetry");
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/Books/") + poetry));
    ASSERT_TRUE(waitUntil([&] { return row(poetry).isValid(); }));
    // Unlike in the root, where a new folder goes last, a new child goes first.
    EXPECT_EQ(childLabels(row(QStringLiteral("Books"))).first(), poetry);
    // A folder the rows know already adds no second row.
    outline().insertRows({folder(("/Books/" + poetry).toUtf8().constData())});
    EXPECT_EQ(childLabels(row(QStringLiteral("Books"))).count(poetry), 1);

    // Removing a folder with two levels below, while it is the one selected: three rows and
    // their notes go, the search and the editor empty and the first row is selected.
    outline().expand(row(QStringLiteral("Trip")));
    outline().expand(row(QStringLiteral("Rome")));
    selectAlone(QStringLiteral("Trip"));
    // "Forum" lies two levels below "Trip". Seeing it first proves that the list includes notes of
    // nested folders, so its absence later is the work of the removal.
    ASSERT_TRUE(waitUntil([] { return listShows("Forum"); }));
    // Some text has to be there, or the later check for an empty search field would pass without
    // anything clearing it.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(QStringLiteral("o"));
    ASSERT_TRUE(QDir(root() + QStringLiteral("/Trip")).removeRecursively());
    ASSERT_TRUE(waitUntil([] { return !row(QStringLiteral("Trip")).isValid(); }));
    EXPECT_TRUE(waitUntil([] { return !listShows("Forum") && !listShows("Day") && outline().selectedRow().row() == 0; }));
    EXPECT_FALSE(row(QStringLiteral("Rome")).isValid());
    EXPECT_FALSE(row(QStringLiteral("Old")).isValid());
    EXPECT_FALSE(folder("/Trip/Rome/Old"));
    EXPECT_FALSE(listShows("Forum"));
    EXPECT_FALSE(listShows("Day"));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->text().isEmpty());
    EXPECT_EQ(outline().selectedRow().row(), 0);
    EXPECT_FALSE(outline().selectedRow().parent().isValid());
}

TEST_F(SidebarFolders, WithTheSidebarHiddenRowsComeBackAtTheNextReload) {
    SidebarSplitView &split = *AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarSplit();
    const QList<int> sizes = split.sizes();
    // The sidebar's width goes to the other pane, so the total stays the same: 200 and 600 become
    // 0 and 800. The old sizes are kept to bring the sidebar back.
    split.setSizes({0, sizes.at(0) + sizes.at(1)});
    ASSERT_FALSE(AppTestSupport::hostOf<SidebarHost>(AppTestSupport::mainViewController()).isSidebarShown());
    const QString hidden = ofRun("Hidden sidebar");
    ASSERT_TRUE(QDir().mkpath(root() + u'/' + hidden));
    // Once the library knows the folder, a missing row can no longer be blamed on late news from
    // the disk. The short idle then gives a row that should not come the time to appear.
    ASSERT_TRUE(waitUntil([&] { return folder(('/' + hidden).toUtf8().constData()) != nullptr; }));
    idleFor(50);
    EXPECT_FALSE(row(hidden).isValid());

    split.setSizes(sizes);
    ASSERT_TRUE(AppTestSupport::hostOf<SidebarHost>(AppTestSupport::mainViewController()).isSidebarShown());
    outline().reloadSidebar();
    EXPECT_TRUE(row(hidden).isValid());
}

TEST_F(SidebarFolders, SelectingANoteBringsItsFolderIntoView) {
    // Everything is collapsed first, so the open "Work" and "Plans" rows below are the doing of
    // select().
    outline().collapseAll();
    const auto someday = SelectionLibrary::note("/Work/Plans/Later/Someday.md");
    ASSERT_TRUE(someday);
    outline().select(someday);
    EXPECT_TRUE(outline().isExpanded(row(QStringLiteral("Work"))));
    EXPECT_TRUE(outline().isExpanded(row(QStringLiteral("Plans"))));
    EXPECT_EQ(model().project(outline().selectedRow()), folder("/Work/Plans/Later"));
    // The folder row is selected at once but the list is filled later, so the note's selection has
    // to be awaited. getSelectedNotes can be empty until then and is only dereferenced afterwards.
    ASSERT_TRUE(waitUntil([] {
        const auto selected = AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->getSelectedNotes();
        return selected && selected->size() == 1;
    }));
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->getSelectedNotes()->first(), someday);

    // "Loose.md" lies directly in the root, which the Inbox row stands for.
    outline().select(SelectionLibrary::note("/Loose.md"));
    const auto inbox = model().item(outline().selectedRow());
    ASSERT_TRUE(inbox);
    EXPECT_EQ(inbox->type, SidebarItemType::Inbox);

    outline().collapseAll();
    outline().focus(folder("/Books/Fiction"));
    EXPECT_TRUE(outline().isExpanded(row(QStringLiteral("Books"))));
    EXPECT_EQ(model().project(outline().selectedRow()), folder("/Books/Fiction"));
}

TEST_F(SidebarFolders, RevealShowsTheSelectedFoldersInOneCall) {
    ASSERT_TRUE(s_session->isRunning());
    // The record of shown items keeps growing over the suite, so calls are counted from here and
    // not from zero.
    const qsizetype before = s_session->fileManager().shown().size();
    selectAlone(QStringLiteral("Inbox"));
    outline().revealInFileManager(nullptr);
    ASSERT_TRUE(waitUntil([&] { return s_session->fileManager().shown().size() == before + 1; }));
    EXPECT_EQ(s_session->fileManager().shown().last(), QStringList{Storage::shared().getDefault()->url.toString()});

    // Two rows have to end in one call that carries both urls, "Books" before "Work". One call for
    // each row would leave a single url in the last entry.
    outline().selectRowIndexes({row(QStringLiteral("Books")), row(QStringLiteral("Work"))}, false);
    outline().revealInFileManager(nullptr);
    ASSERT_TRUE(waitUntil([&] { return s_session->fileManager().shown().size() == before + 2; }));
    EXPECT_EQ(s_session->fileManager().shown().last(),
              (QStringList{folder("/Books")->url.toString(), folder("/Work")->url.toString()}));
}

TEST_F(SidebarFolders, DeletingAFolderAsksThenRemovesItFromDiskAndRows) {
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/Doomed/Inner")));
    writeFile(root() + QStringLiteral("/Doomed/Gone.md"), "# Gone\n");
    ASSERT_TRUE(waitUntil([] { return row(QStringLiteral("Doomed")).isValid(); }));
    // Set by hand so that the later check can show it being forgotten, even when the question is
    // cancelled.
    UserDefaultsManagement::setLastSelectedURL(QUrl::fromLocalFile(root() + QStringLiteral("/Loose.md")));
    selectAlone(QStringLiteral("Doomed"));
    ASSERT_TRUE(waitUntil([] { return listShows("Gone"); }));

    {
        // Records the text of the question and presses the named button. It must stay alive until
        // the sheet has been answered, hence the wait inside the block.
        AlertAnswerer cancel(QStringLiteral("Cancel"));
        outline().deleteSelected(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !cancel.texts.isEmpty(); }));
        EXPECT_EQ(cancel.texts.first(), QStringLiteral("Are you sure you want to remove project \"Doomed\" and all "
                                                       "files inside?\nThis action cannot be undone."));
    }
    // Nothing signals that a cancelled removal did not happen, so time is allowed for a wrong one
    // to show.
    idleFor(50);
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("/Doomed/Gone.md")));
    EXPECT_TRUE(row(QStringLiteral("Doomed")).isValid());
    // Forgotten whatever the answer.
    EXPECT_FALSE(UserDefaultsManagement::lastProjectURL());
    EXPECT_FALSE(UserDefaultsManagement::lastSelectedURL());

    selectAlone(QStringLiteral("Doomed"));
    // The editor holds a note of the doomed folder, so the removal has to empty it as well as the
    // list.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->fill(SelectionLibrary::note("/Doomed/Gone.md"), false, true);
    {
        AlertAnswerer remove(QStringLiteral("Remove"));
        outline().deleteSelected(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !remove.texts.isEmpty(); }));
    }
    ASSERT_TRUE(waitUntil([] { return !row(QStringLiteral("Doomed")).isValid(); }));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/Doomed")));
    // The editor lets the note go once the list has followed the removal.
    EXPECT_TRUE(waitUntil([] { return !AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note; }));
    EXPECT_FALSE(listShows("Gone"));
}

TEST_F(SidebarFolders, ANoteAskedForInOneFoldersListIsNotSelectedInTheNext) {
    // The newest note: the first row of every list that shows it.
    const auto loose = SelectionLibrary::note("/Loose.md");
    ASSERT_TRUE(loose);
    const QDateTime modified = loose->modifiedLocalAt();
    loose->setModifiedLocalAt(QDateTime::currentDateTime().addDays(1));
    // Runs on every way out, including a failed ASSERT. Without it the note would stay dated a day
    // ahead and lead the lists of later tests.
    const auto restore = qScopeGuard([&] { loose->setModifiedLocalAt(modified); });
    NotesTableView &list = *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView();
    selectAlone(QStringLiteral("Books"));

    // Its folder's row is selected at once and the note once that list is shown; the list of
    // the first row comes before, with the note at the same row.
    outline().select(loose);
    const auto inbox = model().item(outline().selectedRow());
    ASSERT_TRUE(inbox && inbox->type == SidebarItemType::Inbox);
    // Leaves the Inbox before its list has had the chance to select the note, which leaves that
    // selection pending.
    outline().selectRowIndexes(QModelIndexList{model().index(0, 0)}, false);
    ASSERT_NE(model().item(outline().selectedRow()), inbox);
    // The note is at row 0 in this list as well, so a pending selection applied here would pick
    // the very same note and go unnoticed without the checks below.
    ASSERT_EQ(list.getNote(0), loose);
    // Long enough for a delayed selection to strike; only after that do the empty selection and
    // the empty editor mean something.
    idleFor(250);
    EXPECT_FALSE(list.getSelectedNotes());
    EXPECT_FALSE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note);
}

TEST_F(SidebarFolders, RootsAreAddedOnceAndUnlinkedWithoutTheirNeighbours) {
    // The two paths share a beginning on purpose: unlinking "Roots" by comparing path beginnings
    // would take "Roots2" along.
    for (const char *name : {"Roots", "Roots2"}) {
        FolderPanelAnswerer panel(outside(name));
        outline().addRoot();
        ASSERT_TRUE(waitUntil([&] { return !panel.startFolders.isEmpty() && row(QString::fromUtf8(name)).isValid(); }))
            << name;
    }
    EXPECT_TRUE(SandboxBookmark::sharedInstance().bookmarks.contains(QUrl::fromLocalFile(outside("Roots"))));
    // A folder the library knows adds nothing.
    const int rows = model().rowCount();
    {
        FolderPanelAnswerer panel(outside("Roots"));
        outline().addRoot();
        // An opened panel is the only sign to wait for, since no row is expected. The idle after
        // it catches one that comes late.
        ASSERT_TRUE(waitUntil([&] { return !panel.startFolders.isEmpty(); }));
    }
    idleFor(50);
    EXPECT_EQ(model().rowCount(), rows);

    // A root inside a folder of the library is a top-level row only.
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/Books/.private")));
    {
        FolderPanelAnswerer panel(root() + QStringLiteral("/Books/.private"));
        outline().addRoot();
        ASSERT_TRUE(waitUntil([&] { return !panel.startFolders.isEmpty() && row(QStringLiteral(".private")).isValid(); }));
    }
    EXPECT_FALSE(row(QStringLiteral(".private")).parent().isValid());
    // Checked before and after a reload, because the rows are inserted one at a time in the first
    // case and rebuilt from the library in the second.
    outline().expand(row(QStringLiteral("Books")));
    EXPECT_FALSE(childLabels(row(QStringLiteral("Books"))).contains(QStringLiteral(".private")));
    outline().reloadSidebar();
    EXPECT_FALSE(childLabels(row(QStringLiteral("Books"))).contains(QStringLiteral(".private")));

    ASSERT_TRUE(row(QStringLiteral("Sub")).isValid());
    selectAlone(QStringLiteral("Roots"));
    // No answerer is set up: unlinking a root asks nothing and leaves its folder on disk, unlike
    // deleting an ordinary folder. "Sub" goes from the rows along with its parent.
    outline().deleteSelected(nullptr);
    EXPECT_TRUE(waitUntil([] { return !row(QStringLiteral("Roots")).isValid(); }));
    EXPECT_FALSE(row(QStringLiteral("Sub")).isValid());
    EXPECT_TRUE(row(QStringLiteral("Roots2")).isValid());
    EXPECT_TRUE(QFileInfo::exists(outside("Roots/Sub")));
    SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
    // Loaded again so that the checks cover the stored bookmarks and not just the set in memory.
    bookmarks.load();
    EXPECT_FALSE(bookmarks.bookmarks.contains(QUrl::fromLocalFile(outside("Roots"))));
    EXPECT_TRUE(bookmarks.bookmarks.contains(QUrl::fromLocalFile(outside("Roots2"))));
    EXPECT_EQ(outline().selectedRow().row(), 0);
}

TEST_F(SidebarFolders, CreatingAFolderRefusesNamesThatLeaveTheParent) {
    const QString fresh = ofRun("Fresh");
    const QString inner = ofRun("Inner");
    // The folder is returned at once while its row and selection follow in a queued step. Without
    // a parent it is made in the root.
    const auto made = outline().createProject(nullptr, fresh);
    ASSERT_TRUE(made);
    EXPECT_FALSE(row(fresh).isValid()); // after the queued step only
    ASSERT_TRUE(waitUntil([&] { return row(fresh).isValid(); }));
    EXPECT_EQ(model().project(outline().selectedRow()), made);

    // Inside a folder, and an existing name: the system's error and nothing made.
    ASSERT_TRUE(outline().createProject(folder("/Work"), inner));
    {
        AlertAnswerer alert;
        EXPECT_FALSE(outline().createProject(nullptr, fresh));
        ASSERT_TRUE(waitUntil([&] { return !alert.texts.isEmpty(); }));
        EXPECT_EQ(alert.texts.first(), QStringLiteral("File exists\n"));
    }
    ASSERT_TRUE(waitUntil([&] { return row(inner).isValid(); }));
    EXPECT_EQ(model().project(row(inner).parent()), folder("/Work"));

    // "../Escaped" and ".." climb out of the parent, "a/b" would make a folder inside another, "."
    // is the parent itself and ".hidden" starts with a dot.
    for (const char *name : {"../Escaped", "a/b", ".hidden", "..", "."}) {
        AlertAnswerer alert;
        EXPECT_FALSE(outline().createProject(nullptr, QString::fromUtf8(name))) << name;
        ASSERT_TRUE(waitUntil([&] { return !alert.texts.isEmpty(); })) << name;
        EXPECT_EQ(alert.texts.first(), u'"' + QString::fromUtf8(name) + QStringLiteral("\" is not a valid folder name.\n"));
        // Routes' names are refused without a word.
        EXPECT_FALSE(outline().getOrCreateProject(QString::fromUtf8(name))) << name;
    }
    // Looks where the bad names would have landed: "Escaped" beside the root, and "a" as the first
    // half of "a/b".
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root()).dir().filePath(QStringLiteral("Escaped"))));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/a")));

    selectAlone(QStringLiteral("Inbox"));
    // createProject refuses a name that is taken, whereas this call returns the folder that has it
    // and selects its row. Inbox is selected first so that the change can be seen.
    EXPECT_EQ(outline().getOrCreateProject(QStringLiteral("Books")), folder("/Books"));
    ASSERT_TRUE(waitUntil([] { return model().project(outline().selectedRow()) == folder("/Books"); }));
    EXPECT_EQ(outline().getNotesProject(), Storage::shared().allNotesProject);
}

TEST_F(SidebarFolders, EncryptLockAndUnlockFollowTheFirstSelectedFolder) {
    selectAlone(QStringLiteral("Plain"));
    {
        PasswordAnswerer answer(QStringLiteral("pass"));
        outline().toggleFolderLock(nullptr);
        ASSERT_TRUE(waitUntil([] { return folder("/Plain")->isEncrypted; }));
        // One flag for each prompt, true when the password has to be typed twice. Encrypting asks
        // for that; unlocking below does not, as a mistyped password merely fails.
        EXPECT_EQ(answer.confirmations, QList<bool>{true});
    }
    ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->isVisible(); }));
    EXPECT_TRUE(folder("/Plain")->isLocked());
    EXPECT_EQ(model().data(row(QStringLiteral("Plain")), SidebarModel::TypeRole).toInt(),
              int(SidebarItemType::ProjectEncryptedLocked));
    // The tag comes from "One.md" alone, so it leaves the sidebar's tags while the folder is
    // locked and returns once it is unlocked.
    EXPECT_FALSE(outline().getAllTags().contains(QStringLiteral("plain")));

    // A wrong password: the sheet, and nothing unlocked or refreshed.
    {
        // Both answerers are needed, since the wrong password leads from the prompt straight into
        // an alert.
        PasswordAnswerer answer(QStringLiteral("nope"));
        AlertAnswerer alert;
        outline().toggleFolderLock(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !alert.texts.isEmpty(); }));
        EXPECT_EQ(alert.texts.first(), QStringLiteral("Wrong password\n"));
    }
    EXPECT_TRUE(folder("/Plain")->isLocked());
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->isVisible());

    // Unlocking from the new-note command: the note comes after the rebuilt list.
    const int notesBefore = int(Storage::shared().getNotesBy(*folder("/Plain")).size());
    {
        PasswordAnswerer answer(QStringLiteral("pass"));
        // The sender's object name tells this unlock apart from the plain one, and a new note is
        // expected to follow it. Starting from "One" and "Two", the folder then holds three.
        QAction newNote;
        newNote.setObjectName(QStringLiteral("menu.newNote"));
        outline().toggleFolderLock(&newNote);
        ASSERT_TRUE(waitUntil([] { return !folder("/Plain")->isLocked(); }));
        EXPECT_EQ(answer.confirmations, QList<bool>{false});
    }
    ASSERT_TRUE(waitUntil([&] { return Storage::shared().getNotesBy(*folder("/Plain")).size() == notesBefore + 1; }));
    EXPECT_FALSE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->isVisible());
    EXPECT_TRUE(outline().getAllTags().contains(QStringLiteral("plain")));

    // Locking a folder that is not the last selected only redraws its row.
    outline().selectRowIndexes({row(QStringLiteral("Plain")), row(QStringLiteral("Second"))}, false);
    // With two rows selected, the last one counts as the selected folder. Locking "Plain"
    // therefore must not bring up the locked label, which would cover the list of "Second".
    ASSERT_EQ(outline().getSelectedProject(), folder("/Second"));
    outline().lock({folder("/Plain")});
    EXPECT_TRUE(folder("/Plain")->isLocked());
    EXPECT_FALSE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->isVisible());

    // Decrypting with the wrong password keeps the folder encrypted and says so.
    selectAlone(QStringLiteral("Plain"));
    {
        PasswordAnswerer answer(QStringLiteral("nope"));
        AlertAnswerer alert;
        outline().removeFolderEncryption(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !alert.texts.isEmpty(); }));
    }
    EXPECT_TRUE(folder("/Plain")->isEncrypted);
    {
        PasswordAnswerer answer(QStringLiteral("pass"));
        outline().removeFolderEncryption(nullptr);
        ASSERT_TRUE(waitUntil([] { return !folder("/Plain")->isEncrypted; }));
    }
    // With the marker file gone the folder is an ordinary one again, so a repeated run can encrypt
    // it from the start.
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/Plain/.encrypt")));
}

TEST_F(SidebarFolders, AnEmptyLockedFolderAsksForThePasswordTwice) {
    selectAlone(QStringLiteral("Empty"));
    ASSERT_TRUE(folder("/Empty")->isLocked());
    {
        // Cancelled: nothing changes.
        PasswordAnswerer answer(std::nullopt);
        outline().toggleFolderLock(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !answer.confirmations.isEmpty(); }));
        // The folder has no note to try a password on, so the prompt asks for it twice, as it does
        // when encrypting.
        EXPECT_EQ(answer.confirmations, QList<bool>{true});
    }
    idleFor(50);
    EXPECT_TRUE(folder("/Empty")->isLocked());
    {
        PasswordAnswerer answer(QStringLiteral("twice"));
        outline().toggleFolderLock(nullptr);
        ASSERT_TRUE(waitUntil([] { return !folder("/Empty")->isLocked(); }));
    }
    EXPECT_EQ(folder("/Empty")->password, QStringLiteral("twice"));
    // Locked again, as the next run finds it.
    outline().lock({folder("/Empty")});
    EXPECT_TRUE(folder("/Empty")->isLocked());
}

TEST_F(SidebarFolders, TheLockedLabelAsksAndUnlocksOnlySelectedFolders) {
    // With no row selected there is no folder to unlock. The label is shown by hand, so that a
    // click still asks for a password and then ends in the alert for a wrong one.
    outline().deselectAllRows();
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->show();
    PasswordAnswerer answer(QStringLiteral("anything"));
    AlertAnswerer alert;
    QTest::mouseClick(AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !alert.texts.isEmpty(); }));
    EXPECT_EQ(answer.confirmations, QList<bool>{false});
    EXPECT_EQ(alert.texts.first(), QStringLiteral("Wrong password\n"));
    // The test showed the label itself, so no change of folder is sure to hide it before the next
    // test checks it.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->hide();
}

TEST_F(SidebarFolders, Screenshot) {
    const QString made = ofRun("New folder");
    const QString vaultName = ofRun("Vault");
    // Kept as a variable because the lambda below passes a pointer into it on each call.
    const QByteArray vaultPath = ('/' + vaultName).toUtf8();
    ASSERT_TRUE(outline().createProject(nullptr, made));
    ASSERT_TRUE(waitUntil([&] { return row(made).isValid(); }));
    ASSERT_TRUE(QDir().mkpath(root() + u'/' + vaultName));
    writeFile(root() + u'/' + vaultName + QStringLiteral("/Key.md"), "# Key\n");
    const auto vault = [&] { return folder(vaultPath.constData()); };
    // The folder must have its note before it is encrypted, or it would be treated like the empty
    // one, with nothing to lock.
    ASSERT_TRUE(waitUntil([&] { return vault() && !vault()->getNotes().isEmpty(); }));
    selectAlone(QStringLiteral("Second"));
    // A repeated run finds the folder encrypted already, so it is encrypted only once. Unlocking
    // it then gives the picture an open encrypted folder beside the plain new one and the locked
    // vault.
    if (!folder("/Second")->isEncrypted)
        folder("/Second")->encrypt(QStringLiteral("pw"));
    folder("/Second")->unlock(QStringLiteral("pw"));
    selectAlone(vaultName);
    {
        PasswordAnswerer answer(QStringLiteral("pw"));
        outline().toggleFolderLock(nullptr);
        ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).lockedFolderLabel()->isVisible(); }));
    }
    // The label can appear while the password sheet is still closing, so the grab waits until no
    // modal window is left.
    ASSERT_TRUE(waitUntil([&] { return vault()->isEncrypted && !QApplication::activeModalWidget(); }));
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(s_window->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/folders.png")));
}
