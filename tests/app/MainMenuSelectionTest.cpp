/*
 * Drives one real main window over a note library on disk and checks how its menus follow the
 * selected note, the focus and the git state. The suite's set-up writes the notes, commits three
 * versions of one of them, starts the window and keeps what it printed. The tests share that
 * window, so a test that changes settings, files or the list has to put them back or leave a state
 * the others can live with. A typical test selects a note, has the menus refilled or validated,
 * then compares titles and enabled states. Lists, editor and revisions change in the background,
 * hence the many waits.
 */
#include "app/GitWork.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/MenuValidation.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/Git/Commit.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QContextMenuEvent>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

// The git fixture's own runner cannot be included beside the note helpers.
void runGit(const QString &dir, const QStringList &args, const QString &date = QString()) {
    QProcess process;
    // Starts from the system's environment so that git is still found and finds its own settings;
    // the dates are added on top.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!date.isEmpty()) {
        // Git reads the author's and the committer's date from separate variables. Both are set,
        // so a commit carries the given time whichever of the two is read back.
        env.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
        env.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    // The -c options have to stand before the subcommand. They give an identity for this one call,
    // so a commit also works on a machine where git has none configured.
    process.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Test Writer"),
                                                     QStringLiteral("-c"), QStringLiteral("user.email=writer@example.com")}
                                             + args);
    process.waitForFinished(60000);
    // An expectation, not an assertion: a failed command is reported with its arguments and git's
    // own message, and the caller goes on to its next command.
    EXPECT_EQ(process.exitCode(), 0) << args.join(u' ').toStdString() << ": " << process.readAllStandardError().toStdString();
}

// Joins by plain concatenation, so the relative path has to begin with a slash, as in "/Ideas".
QString root(const char *relative) {
    return SelectionLibrary::root() + QString::fromUtf8(relative);
}

// The versions differ in their third line, which also becomes the commit's message. They stand
// from oldest to newest: the history test expects the first entry on disk after it restores the
// last item of the menu.
const char *const gardenTexts[] = {"# Garden\n\nOne.\n", "# Garden\n\nTwo.\n",
                                   "# Garden\n\nTomatoes by the wall. #errands\n"};

// Ideas holds its own repository, where Garden changed in three commits.
void writeRepository() {
    // The folder has to exist by now, because git is started inside it.
    const QString ideas = root("/Ideas");
    runGit(ideas, {QStringLiteral("init"), QStringLiteral("-q")});
    qint64 seconds = 1673786096;
    for (const char *text : gardenTexts) {
        NoteTestSupport::writeFile(ideas + QStringLiteral("/Garden.md"), text);
        // Stages whatever the folder holds, so the first commit also takes in the other notes
        // there; the two after it contain the change to Garden alone.
        runGit(ideas, {QStringLiteral("add"), QStringLiteral("-A")});
        // Distinct seconds keep the titles apart.
        const QString date = QString::number(seconds++) + QStringLiteral(" +0000");
        // Sections count from zero: "# Garden\n\nOne.\n" splits into "# Garden", an empty line and
        // "One.", so section 2 gives the message "One.".
        runGit(ideas, {QStringLiteral("commit"), QStringLiteral("-qm"), QString::fromUtf8(text).section(u'\n', 2, 2)}, date);
    }
}

// Separators come out as "---", so comparing with an expected list also fixes where the separators
// stand.
QStringList titles(const QMenu &menu) {
    QStringList out;
    for (const QAction *item : menu.actions())
        out << (item->isSeparator() ? QStringLiteral("---") : item->text());
    return out;
}

// The main window over the selection library, with its git timers on.
class MainMenuSelection : public ::testing::Test {
protected:
    // The order matters. The settings and the repository have to be in place before the window is
    // made, since it reads them while starting, and the library has to be written before git can
    // run in one of its folders.
    static void SetUpTestSuite() {
        UserDefaultsManagement::setGitStorage(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("Repositories"))));
        // Folders keep their own ".git".
        UserDefaultsManagement::setSeparateRepo(true);
        UserDefaultsManagement::setBackupManually(false);
        // Seconds; the timer test finds this value again as 777000 milliseconds.
        UserDefaultsManagement::setPullInterval(777);
        SelectionLibrary::write();
        writeRepository();
        // Capturing begins before the window exists, so that no line of its start is missed.
        s_output = new StandardOutputCapture;
        s_main = new MainWindowController;
        ViewController &main = *s_main->viewController();
        EditorViewController *controller = &hostOf<EditorViewController>(main);
        // Hooked up before the window is shown. The callback notes the timers' state at the moment
        // the first list appears, which could not be told afterwards.
        AppTestSupport::onFirstListApplied(main, controller, [controller] {
            s_timersAtFirstList = controller->pullTimer.isActive() || controller->snapshotsTimer.isActive();
        });
        bool finished = false;
        // Declared after the flag and so destroyed before it: the callback refers to that local,
        // which is gone once this function returns.
        const QObject context;
        AppTestSupport::onBackgroundStagesFinished(main, &context, [&] { finished = true; });
        s_main->window()->resize(1100, 700);
        s_main->showWindow();
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_TRUE(AppTestSupport::listRebuilt(main));
        // The text is taken over before the capture object goes away; the tests read the kept
        // copy.
        s_log = s_output->text();
        delete s_output;
        s_output = nullptr;
    }
    static void TearDownTestSuite() {
        // Queued git operations run to their end first, so none is still at work when the window
        // is deleted.
        GitWork::gitQueue()->waitUntilAllOperationsAreFinished();
        delete s_main;
        s_main = nullptr;
    }
    // Runs after a failed assertion too, so inline tags switched on by the move test don't reach
    // the next one.
    void TearDown() override { UserDefaultsManagement::setInlineTags(false); }

    static ViewController &mainController() { return *s_main->viewController(); }
    static EditorViewController *controller() { return &hostOf<EditorViewController>(mainController()); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(mainController()); }
    static MainWindowHost &host() { return hostOf<MainWindowHost>(mainController()); }
    // Searches by object name, not by the visible title. The result is null when nothing matches,
    // and callers use it unchecked.
    static QMenu *menu(const char *id) {
        return s_main->window()->menuBar()->findChild<QMenu *>(QString::fromUtf8(id));
    }
    static QAction *item(const char *id) { return s_main->window()->findChild<QAction *>(QString::fromUtf8(id)); }
    // Brings a note into both the list and the editor, whatever the test before left selected. A
    // failed assertion in here ends this helper alone; the calling test carries on.
    static void selectInList(const std::shared_ptr<Note> &note) {
        QWidget *window = s_main->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
        // Showing all notes gives the wanted note a row whichever folder was selected before.
        widgets().sidebarView()->selectSidebar(SidebarItemType::All);
        ASSERT_TRUE(waitUntil([&] { return widgets().noteListView()->getIndex(note).has_value(); }));
        // The list from the sidebar's selection may still be on its way.
        ASSERT_TRUE(AppTestSupport::listRebuilt(mainController()));
        widgets().noteListView()->select(note);
        widgets().noteListView()->setFocus();
        // The list and the editor are both waited for, because the menus are judged by a selection
        // that has reached the two of them.
        ASSERT_TRUE(waitUntil([note] {
            return widgets().noteListView()->getSelectedNote() == note && widgets().mainEditor()->note == note;
        }));
    }
    // Every read of revisions for the History submenu has come back and been handled.
    static bool revisionsRead() {
        // The reads are found as watcher objects below the editor's controller. With none there
        // the answer is true, since nothing is left to wait for.
        const QList<QFutureWatcherBase *> reads = controller()->findChildren<QFutureWatcherBase *>();
        return std::all_of(reads.begin(), reads.end(), [](const QFutureWatcherBase *read) { return read->isFinished(); });
    }
    // Goes by the visible title, so a changed title gives null here. The caller asserts on the
    // pointer before using it.
    static QAction *historyItem() {
        for (QAction *action : widgets().fileMenu()->actions()) {
            if (action->text() == QStringLiteral("History"))
                return action;
        }
        return nullptr;
    }

    static inline MainWindowController *s_main = nullptr;
    static inline StandardOutputCapture *s_output = nullptr;
    static inline QString s_log;
    // Starts as true so that a callback that never ran fails the timer test instead of passing it.
    static inline bool s_timersAtFirstList = true;
};

} // namespace

TEST_F(MainMenuSelection, StartUpStartsTheGitTimersAfterTheFirstListAndCachesHistories) {
    EXPECT_FALSE(s_timersAtFirstList);
    EXPECT_TRUE(controller()->pullTimer.isActive());
    EXPECT_EQ(controller()->pullTimer.interval(), 777000);
    EXPECT_TRUE(controller()->snapshotsTimer.isActive());
    // A missing line gives -1. The first check rules that out for stage three, and the second then
    // fails both for a missing stage four and for one printed too early.
    const qsizetype three = s_log.indexOf(QStringLiteral("3. Notes attributes cache for "));
    const qsizetype four = s_log.indexOf(QStringLiteral("4. git history cached in "));
    EXPECT_GE(three, 0) << s_log.toStdString();
    EXPECT_GT(four, three) << s_log.toStdString();
    // Ideas got its own repository before the window started; Work has none at that time, so its
    // cache has to be missing.
    EXPECT_TRUE(SelectionLibrary::folder("/Ideas")->hasCommitsDiffsCache());
    EXPECT_FALSE(SelectionLibrary::folder("/Work")->hasCommitsDiffsCache());
}

TEST_F(MainMenuSelection, OnlyFoldersWithARepositoryGetTheirHistoryCached) {
    const auto ideas = SelectionLibrary::folder("/Ideas");
    const auto work = SelectionLibrary::folder("/Work");
    const auto books = SelectionLibrary::folder("/Books");
    // Looks for the file on disk, not at the folder's own answer. The location is dereferenced
    // unchecked, so the folder has to name one even when no file is there.
    const auto cached = [](const std::shared_ptr<Project> &folder) {
        return QFileInfo::exists(folder->getCommitsDiffsCache()->toLocalFile());
    };
    // Work gets a repository in the separate folder, Books a broken one there; Ideas has its own.
    UserDefaultsManagement::setSeparateRepo(false);
    // Asked for while the setting is off, so this is the place where the second round of the loop
    // will look.
    const QString separate = work->getRepositoryUrl().toLocalFile();
    // Keeps git's data outside the notes' folder. The dot is taken from the directory the command
    // runs in, which is Work itself.
    const QStringList tree{QStringLiteral("--git-dir"), separate, QStringLiteral("--work-tree"), QStringLiteral(".")};
    runGit(work->url.toLocalFile(), tree + QStringList{QStringLiteral("init"), QStringLiteral("-q")});
    runGit(work->url.toLocalFile(), tree + QStringList{QStringLiteral("add"), QStringLiteral("-A")});
    runGit(work->url.toLocalFile(), tree + QStringList{QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("work")});
    // A bare directory without an init: it exists where a repository is expected, but git can't
    // read it as one.
    QDir().mkpath(books->getRepositoryUrl().toLocalFile());

    // With true, the repository inside Ideas counts and Work's is passed over; with false it is
    // the other way round. Books gets no cache in either round.
    for (const bool separateRepo : {true, false}) {
        UserDefaultsManagement::setSeparateRepo(separateRepo);
        // Caches left from the start or from the round before would otherwise pass for new ones.
        for (const auto &folder : {ideas, work, books})
            folder->removeCommitsCache();
        StandardOutputCapture output;
        AppTestSupport::cacheGitRepositories(mainController());
        EXPECT_EQ(cached(ideas), separateRepo);
        EXPECT_EQ(cached(work), !separateRepo);
        EXPECT_FALSE(cached(books));
        // Not even the broken repository of Books may print a line.
        EXPECT_EQ(output.text(), QString()) << "separateRepo " << separateRepo;
    }
    UserDefaultsManagement::setSeparateRepo(true);
    // Builds the caches again under the suite's usual setting, because the history test needs the
    // one for Ideas.
    AppTestSupport::cacheGitRepositories(mainController());
}

TEST_F(MainMenuSelection, TheMenusFollowTheSelectionAndTheFocus) {
    selectInList(SelectionLibrary::note("/Ideas/Garden.md"));
    MenuValidation::validate(*menu("fileMenu"));
    MenuValidation::validate(*menu("folderMenu"));
    EXPECT_TRUE(item("fileMenu.print")->isEnabled());
    EXPECT_EQ(item("fileMenu.toggleLock")->text(), QStringLiteral("Lock"));
    // The focus is in the note list here, so deleting a folder is refused; the end of this test
    // finds the same item enabled.
    EXPECT_FALSE(item("folderMenu.delete")->isEnabled());
    // In Qt's menu texts a doubled ampersand stands for one visible ampersand; a single one would
    // mark a shortcut letter.
    EXPECT_EQ(item("fileMenu.backup")->text(), QStringLiteral("Commit && Push “Ideas”"));

    // No note: a disabled item's shortcut does nothing.
    widgets().noteListView()->deselectNotes();
    ASSERT_TRUE(waitUntil([] { return widgets().mainEditor()->note == nullptr; }));
    QAction *print = item("fileMenu.print");
    // Has to be listening before the key is pressed, or a trigger would go uncounted.
    const QSignalSpy printed(print, &QAction::triggered);
    QTest::keyClick(widgets().noteListView(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(printed.count(), 0);

    // The sidebar's menu on a folder: its own rules, retitled.
    SidebarOutlineView *sidebar = widgets().sidebarView();
    const QModelIndex work = SelectionLibrary::row(sidebar->sidebarModel(), QStringLiteral("Work"));
    ASSERT_TRUE(work.isValid());
    // Takes the position twice, within the viewport and on the screen; both have to point at the
    // row of Work for the menu to open for that folder.
    QContextMenuEvent event(QContextMenuEvent::Mouse, sidebar->visualRect(work).center(),
                            sidebar->viewport()->mapToGlobal(sidebar->visualRect(work).center()));
    // Sent to the viewport, which is the widget a real right click would reach in a scrolling
    // view.
    QCoreApplication::sendEvent(sidebar->viewport(), &event);
    QMenu *popup = sidebar->folderMenu();
    EXPECT_TRUE(popup->findChild<QAction *>(QStringLiteral("folderPopup.rename"))->isEnabled());
    EXPECT_TRUE(popup->findChild<QAction *>(QStringLiteral("folderPopup.options"))->isEnabled());
    EXPECT_TRUE(popup->findChild<QAction *>(QStringLiteral("folderPopup.toggleLock"))->isEnabled());
    EXPECT_FALSE(popup->findChild<QAction *>(QStringLiteral("folderPopup.decrypt"))->isEnabled());
    EXPECT_EQ(popup->findChild<QAction *>(QStringLiteral("folderPopup.reveal"))->text(), QStringLiteral("Show in File Manager"));
    popup->close();
    MenuValidation::validate(*menu("folderMenu"));
    EXPECT_TRUE(item("folderMenu.delete")->isEnabled());
}

TEST_F(MainMenuSelection, TheMoveSubmenuListsEveryOtherFolder) {
    const auto garden = SelectionLibrary::note("/Ideas/Garden.md");
    selectInList(garden);
    host().loadMoveMenu();
    QMenu *noteMenu = widgets().fileMenu();
    QAction *move = noteMenu->actions().last();
    ASSERT_TRUE(move->menu());
    EXPECT_EQ(move->text(), QStringLiteral("Move"));
    EXPECT_EQ(move->menu()->objectName(), QStringLiteral("fileMenu.move"));
    // The trash and a separator come first, then the folders in the storage's order without the
    // trash and the note's own folder.
    QStringList expected{QStringLiteral("Trash"), QStringLiteral("---")};
    for (const auto &folder : Storage::shared().getSortedProjects()) {
        if (!folder->isTrash && folder != garden->project())
            expected << folder->getNestedLabel();
    }
    EXPECT_EQ(titles(*move->menu()), expected);
    EXPECT_FALSE(expected.contains(QStringLiteral("Ideas")));

    // Rebuilt, not added twice; "Tags" goes with inline tags.
    noteMenu->addAction(QStringLiteral("Tags"));
    UserDefaultsManagement::setInlineTags(true);
    host().loadMoveMenu();
    EXPECT_EQ(titles(*noteMenu).count(QStringLiteral("Move")), 1);
    EXPECT_FALSE(titles(*noteMenu).contains(QStringLiteral("Tags")));

    // Nothing selected: nothing changes.
    widgets().noteListView()->deselectNotes();
    ASSERT_TRUE(waitUntil([] { return widgets().mainEditor()->note == nullptr; }));
    // The comparison below is between action pointers, so a menu rebuilt with the same titles
    // would fail as well.
    const QList<QAction *> before = noteMenu->actions();
    host().loadMoveMenu();
    EXPECT_EQ(noteMenu->actions(), before);

    // A note in the trash gets no trash item.
    host().removeNotes({SelectionLibrary::note("/Work/Budget.md")});
    std::shared_ptr<Note> trashedNote;
    // The note is recognised by its trash state, so the test need not know the path it has there.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &candidate : Storage::shared().noteList()) {
            if (candidate->isTrash())
                trashedNote = candidate;
        }
        return trashedNote != nullptr;
    }));
    // Back where it was, for the other tests.
    const auto restore = qScopeGuard([&] {
        // Runs when the test is left, also through a failed assertion, so Budget is back in Work
        // either way.
        ASSERT_TRUE(QFile::rename(trashedNote->url().toLocalFile(), SelectionLibrary::root() + QStringLiteral("/Work/Budget.md")));
        // The file was moved behind the application's back; the next test may start only once the
        // storage has noticed it.
        ASSERT_TRUE(waitUntil([] { return SelectionLibrary::note("/Work/Budget.md") != nullptr; }));
    });
    // Filled by hand, so the trashed note can be selected without regard to what the sidebar
    // shows.
    widgets().noteListView()->setNoteList({trashedNote});
    widgets().noteListView()->select(trashedNote);
    ASSERT_TRUE(waitUntil([&] { return widgets().noteListView()->getSelectedNote() == trashedNote; }));
    host().loadMoveMenu();
    const QStringList trashed = titles(*noteMenu->actions().last()->menu());
    EXPECT_FALSE(trashed.contains(QStringLiteral("Trash")));
    EXPECT_FALSE(trashed.isEmpty());
    // Without the trash item there is nothing to set apart, so the separator goes too and the
    // folders remain.
    EXPECT_FALSE(trashed.contains(QStringLiteral("---")));
    // The list as the sidebar's selection has it.
    bool listed = false;
    host().updateTable([&listed] { listed = true; });
    ASSERT_TRUE(waitUntil([&] { return listed; }));
}

TEST_F(MainMenuSelection, HistoryListsTheNotesRevisionsAndRestoresOne) {
    const auto garden = SelectionLibrary::note("/Ideas/Garden.md");
    selectInList(garden);
    // The pointer is kept for the whole test: a refill changes the submenu's items, not the
    // History item itself.
    QAction *history = historyItem();
    ASSERT_TRUE(history && history->menu());
    host().loadMoveMenu();
    // The revisions are read in the background; the item turning enabled is the sign that they
    // have been filled in.
    ASSERT_TRUE(waitUntil([&] { return history->isEnabled(); }));
    EXPECT_TRUE(history->isVisible());
    const std::vector<Commit> commits = garden->getCommits();
    ASSERT_EQ(commits.size(), 3u);
    QStringList expected;
    for (const Commit &commit : commits)
        expected << commit.getDate();
    EXPECT_EQ(titles(*history->menu()), expected);
    // The seconds are a needed part of the title, as the three commits lie one second apart and
    // would otherwise look alike.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(expected.first()).hasMatch());
    // A second refill at once: the first one's revisions are dropped, none is listed twice.
    host().loadMoveMenu();
    host().loadMoveMenu();
    // An enabled item is not enough here, because the dropped read may still be running; both
    // reads have to be finished before the titles are compared.
    ASSERT_TRUE(waitUntil([&] { return history->isEnabled() && revisionsRead(); }));
    EXPECT_EQ(titles(*history->menu()), expected);

    // Two notes: disabled and empty.
    selectInList(garden);
    const auto seeds = SelectionLibrary::note("/Ideas/Seeds.md");
    // A missing row becomes -1, which selects nothing, and the count of two below then fails.
    widgets().noteListView()->selectRowIndexes({widgets().noteListView()->getIndex(seeds).value_or(-1)}, true);
    ASSERT_EQ(widgets().noteListView()->getSelectedNotes().value_or(QList<std::shared_ptr<Note>>()).size(), 2);
    host().loadMoveMenu();
    EXPECT_FALSE(history->isEnabled());
    EXPECT_TRUE(history->menu()->isEmpty());
    // Nor do revisions read for the single note before arrive late.
    ASSERT_TRUE(waitUntil(revisionsRead));
    EXPECT_TRUE(history->menu()->isEmpty());

    // A folder without a commits cache hides it.
    selectInList(SelectionLibrary::note("/Shopping.md"));
    host().loadMoveMenu();
    // Hidden, not just disabled as with two notes: this folder has no history to offer at all.
    EXPECT_FALSE(history->isVisible());

    // The oldest revision comes back.
    selectInList(garden);
    host().loadMoveMenu();
    ASSERT_TRUE(waitUntil([&] { return history->isEnabled(); }));
    // The newest revision stands first, so the last item is the commit with the first text.
    history->menu()->actions().last()->trigger();
    EXPECT_TRUE(waitUntil([&] { return NoteTestSupport::readAll(garden->url().toLocalFile()) == gardenTexts[0]; }));
    // Git work started by the restore ends here and can't overlap the next test. Garden keeps its
    // oldest text from now on.
    GitWork::gitQueue()->waitUntilAllOperationsAreFinished();

}

TEST_F(MainMenuSelection, ScreenshotOfTheFileMenuWithMove) {
    const auto garden = SelectionLibrary::note("/Ideas/Seeds.md");
    selectInList(garden);
    QMenu *file = menu("fileMenu");
    // Returns at once, unlike running the menu modally, so the test can go on while the menu is
    // open.
    file->popup(s_main->window()->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(waitUntil([&] { return file->isVisible(); }));
    QAction *move = file->actions().last();
    ASSERT_EQ(move->text(), QStringLiteral("Move"));
    file->setActiveAction(move);
    // Opened by hand where the submenu would unfold, at the upper right corner of the Move row.
    move->menu()->popup(file->mapToGlobal(file->actionGeometry(move).topRight()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(move->menu()));
    const QPixmap left = file->grab();
    const QPixmap right = move->menu()->grab();
    // Room for the submenu hanging lower than the menu: with a menu 200 by 300, Move at 280 and a
    // submenu 150 by 200, the picture is 350 wide and 480 high.
    QPixmap shot(left.width() + right.width(), std::max(left.height(), file->actionGeometry(move).top() + right.height()));
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(left.width(), file->actionGeometry(move).top(), right);
    // The painter has to let go of the picture before it is saved.
    painter.end();
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/note-context-menu.png")));
    move->menu()->close();
    file->close();
}
