/*
 * Drives the main window's commands against a real library of notes on disk, and checks the result
 * in the widgets, the settings, the note storage and the files. The suite writes the library once,
 * starts one window over it, and the tests call that window's controller through its host
 * interfaces or through its menus and hot keys. Before each test only the sidebar choice is reset;
 * the files, the storage, the settings and the pane sizes carry over. A test that changes shared
 * state therefore puts it back, or works on notes that the others do not need. Much of the work
 * finishes in later event loop steps, so the checks often wait for a condition instead of reading
 * it at once.
 */
#include "app/AppDelegate.h"
#include "app/Extensions/HotKeyRole.h"
#include "app/HotKeyActions.h"
#include "app/MainMenuHost.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/NameHelper.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/NotificationsStandIn.h"
#include "tests/support/PortalSettingsStandIn.h"
#include "tests/support/PrivateBus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using SelectionLibrary::root;

namespace {

using NoteList = QList<std::shared_ptr<Note>>;

// A file name without its extension. The suite writes a note under it, and the title test expects
// the name to stay hidden until it is edited.
const char *const uuidName = "0c8f4e4a-3b0e-4d3c-9f55-2b7d8f0e6a11";

class MainWindowCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before anything opens the session bus.
        if (const PrivateBus &bus = AppTestSupport::sessionBus(); !bus.address().isEmpty()) {
            s_notifications = new NotificationsStandIn(bus.address());
            s_portal = new PortalSettingsStandIn(bus.address());
        }
        // Set before the window starts, so that it comes up with these values. The subfolder test
        // relies on the second one: it expects its menu item to be checked at first.
        UserDefaultsManagement::setShowWelcome(false);
        UserDefaultsManagement::setShowSubfolderNotes(true);
        const struct {
            const char *path;
            const char *text;
        } notes[] = {
            {"/Alpha.md", "# Alpha\n"},     {"/Beta.md", "# Beta\n"},         {"/Gamma.md", "# Gamma\n"},
            {"/Delta.md", "# Delta\n"},     {"/Epsilon.md", "# Epsilon\n"},   {"/Work/Plan.md", "# Plan\n"},
            {"/Work/Deep/Inner.md", "# Inner\n"}, {"/Work/Stay.md", "# Stay\n"},
            {"/Pack.textbundle/text.md", "# Pack\n"},
            {"/Pack.textbundle/info.json", R"({"version":2,"type":"net.daringfireball.markdown"})"},
            {"/Trash/Old.md", "# Old\n"},
        };
        // Distinct dates, so the sorted order has no ties.
        QDateTime date = QDateTime::currentDateTime().addDays(-1);
        // The dates climb by a minute from one day ago: Alpha.md gets 60 s past that point,
        // Beta.md 120 s, and the eleventh entry, Old.md, 660 s. The file is written first, because
        // writing would replace the date set here. ReadWrite opens it without emptying it.
        for (const auto &note : notes) {
            const QString path = root() + QString::fromUtf8(note.path);
            NoteTestSupport::writeFile(path, note.text);
            QFile file(path);
            date = date.addSecs(60);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(date, QFileDevice::FileModificationTime);
        }
        // Written outside the loop, so it keeps the current time and is newer than the dated notes
        // above.
        NoteTestSupport::writeFile(root() + QStringLiteral("/") + QString::fromLatin1(uuidName) + QStringLiteral(".md"),
                                   "# Titled\n");
        // The bundle's date is its folder's.
        const QByteArray bundle = (root() + QStringLiteral("/Pack.textbundle")).toLocal8Bit();
        // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
        // modification time, 7 * 86400 = 604800 s ago. This has to follow the writing of the
        // bundle's files, since creating an entry in a folder renews the folder's date.
        const timespec times[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() - 7 * 86400, 0}};
        ::utimensat(AT_FDCWD, bundle.constData(), times, 0);
        // The two folders that the later tests treat as encrypted. Safe is unlocked by the move
        // test, while Vault has to stay locked until the new note test gives its password.
        NoteTestSupport::writeFile(root() + QStringLiteral("/Safe/.encrypt"));
        NoteTestSupport::writeFile(root() + QStringLiteral("/Vault/.encrypt"));
        // The library has to be complete before the start. release() hands the window over to the
        // raw pointer, and TearDownTestSuite deletes it.
        s_window = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        delete s_window;
        delete s_portal;
        delete s_notifications;
    }
    // Clears the sidebar choice only. A row selected in the note list, a changed setting or a
    // moved divider is still there when the next test begins.
    void SetUp() override { choose({}); }

    static ViewController &controller() { return *s_window->viewController(); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(controller()); }
    static MainWindowHost &host() { return hostOf<MainWindowHost>(controller()); }
    static MainMenuHost &menus() { return hostOf<MainMenuHost>(controller()); }
    static NotesTableView &list() { return *widgets().noteListView(); }
    static SidebarOutlineView &outline() { return *widgets().sidebarView(); }
    // Looks the note up by its file URL in the shared storage. The path is appended to the root as
    // it is, so it needs its leading slash. The result is null for a file the storage has not
    // registered, which is why callers assert it or wait for it.
    static std::shared_ptr<Note> note(const QString &relative) {
        return Storage::shared().getBy(QUrl::fromLocalFile(root() + relative));
    }
    static std::shared_ptr<Project> folder(const char *relative) { return SelectionLibrary::folder(relative); }

    static void choose(const QStringList &labels) { SelectionLibrary::choose(outline(), labels); }
    static QList<int> selectedRows() { return SelectionLibrary::selectedRows(list()); }
    // The first pane's size, where 0 means that the list is hidden. In a splitter set to
    // Qt::Vertical the same number is a height.
    static int listWidth() { return widgets().editorSplit()->sizes().value(0); }
    // Turns notes into file names in the same order, so that a failed comparison of two lists
    // prints names instead of pointers.
    static QStringList names(const NoteList &notes) {
        QStringList all;
        for (const auto &one : notes)
            all.append(one->getFileName());
        return all;
    }

    static MainWindowController *s_window;
    static NotificationsStandIn *s_notifications;
    static PortalSettingsStandIn *s_portal;
};

MainWindowController *MainWindowCommands::s_window = nullptr;
NotificationsStandIn *MainWindowCommands::s_notifications = nullptr;
PortalSettingsStandIn *MainWindowCommands::s_portal = nullptr;

// Hiding stores the pane's present size in the settings, and showing reads it back. Each part
// therefore sets a known size, hides, checks the stored number, shows, and checks that the pane
// has that size again.
TEST_F(MainWindowCommands, TheNoteListAndTheSidebarHideAndComeBackAtTheirWidths) {
    EditorSplitView &split = *widgets().editorSplit();
    split.setSizes({260, 600});
    menus().toggleNoteList();
    EXPECT_EQ(listWidth(), 0);
    EXPECT_TRUE(split.shouldHideDivider());
    EXPECT_EQ(UserDefaultsManagement::notesTableWidth(), 260);
    // The hide's later step keeps it hidden.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(listWidth(), 0);
    menus().toggleNoteList();
    EXPECT_EQ(listWidth(), 260);
    EXPECT_FALSE(split.shouldHideDivider());

    // Hidden while no width was stored: 300.
    menus().toggleNoteList();
    // Overwrites the 260 that the hide has just stored, so the next show finds no usable width and
    // falls back to its default.
    UserDefaultsManagement::setNotesTableWidth(0);
    menus().toggleNoteList();
    EXPECT_EQ(listWidth(), 300);

    SidebarSplitView &sidebar = *widgets().sidebarSplit();
    sidebar.setSizes({180, 900});
    menus().toggleSidebar();
    EXPECT_EQ(sidebar.sizes().value(0), 0);
    EXPECT_EQ(UserDefaultsManagement::sidebarTableWidth(), 180);
    menus().toggleSidebar();
    EXPECT_EQ(sidebar.sizes().value(0), 180);

    // The horizontal layout measures the height.
    UserDefaultsManagement::setHorizontalOrientation(true);
    // The setting's name and Qt's run opposite ways: the horizontal layout stacks its panes, which
    // is Qt::Vertical for a splitter. The setting and the splitter are changed together, or the
    // command would measure the wrong direction.
    split.setOrientation(Qt::Vertical);
    split.setSizes({220, 400});
    menus().toggleNoteList();
    EXPECT_EQ(UserDefaultsManagement::notesTableWidth(), 220);
    menus().toggleNoteList();
    EXPECT_EQ(split.sizes().value(0), 220);
    // The hide's second, later step does not undo a show that came first.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(split.sizes().value(0), 220);
    // Puts back the setting, the direction and the sizes, since the tests that follow share this
    // splitter.
    UserDefaultsManagement::setHorizontalOrientation(false);
    split.setOrientation(Qt::Horizontal);
    split.setSizes({260, 600});
}

// Steps through a history that the test writes by hand: alpha at 0, a missing file at 1 and beta
// at 2. Two steps back lead over the gap to alpha, and a step forward from 1 leads to beta.
TEST_F(MainWindowCommands, BackAndForwardWalkTheHistoryAndStopAtItsEnds) {
    const auto alpha = note(QStringLiteral("/Alpha.md")), beta = note(QStringLiteral("/Beta.md"));
    ASSERT_TRUE(alpha && beta);
    // A reference to the list's own history, so the assignments below change what the commands
    // read.
    NavigationHistory &history = list().navigationHistory;
    history = {};
    history.history = {alpha->url(), QUrl::fromLocalFile(root() + QStringLiteral("/Gone.md")), beta->url()};
    // Points at beta, the note that is selected next, so position and selection agree before the
    // first step back.
    history.historyPosition = 2;
    list().select(beta);
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == beta; }));

    // The note in the middle is gone: the position moves, the selection stays, also past the
    // 0.1 s a selection of a row takes.
    menus().prevHistory();
    EXPECT_EQ(history.historyPosition, 1);
    AppTestSupport::idleFor(150);
    EXPECT_EQ(list().getSelectedNote(), beta);

    menus().prevHistory();
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == alpha; }));
    // Back records the note it went to.
    EXPECT_EQ(history.history.last(), alpha->url());
    // Taken after the back step has added its entry. The later check against it shows that a step
    // forward adds none.
    const qsizetype size = history.history.size();

    // The position is set by hand to reach the ends directly. At 0 a step back has to leave it at
    // 0 instead of going to -1.
    history.historyPosition = 0;
    menus().prevHistory();
    EXPECT_EQ(history.historyPosition, 0);
    history.historyPosition = 1;
    menus().nextHistory();
    EXPECT_EQ(history.historyPosition, 2);
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == beta; }));
    EXPECT_EQ(history.history.size(), size);
    // The last valid index: one step further would point past the end, so the position has to
    // stay.
    history.historyPosition = history.history.size() - 1;
    menus().nextHistory();
    EXPECT_EQ(history.historyPosition, history.history.size() - 1);
}

// Pinning is a toggle: the first call puts the chosen notes on top, and the same call again takes
// them back down. The expected order comes from the storage's own sort, so the test does not spell
// out file names.
TEST_F(MainWindowCommands, PinnedNotesGoToTheTopInSortedOrderAndBack) {
    NoteList rows = list().getNoteList();
    ASSERT_GE(rows.size(), 5);
    // The last, the third from last and the second row, deliberately not in list order. With five
    // rows these are 4, 2 and 1; with four they would be 3, 1 and 1, which is why at least five
    // are required.
    const NoteList chosen = {rows.at(rows.size() - 1), rows.at(rows.size() - 3), rows.at(1)};
    menus().pin(chosen);
    const NoteList sorted = Storage::shared().sortNotes(list().getNoteList());
    EXPECT_EQ(names(list().getNoteList()), names(sorted));
    // Both checks are needed: the top three rows have to be pinned, and they have to be the chosen
    // notes and not others.
    for (int at = 0; at < 3; ++at) {
        EXPECT_TRUE(list().getNote(at)->isPinned());
        EXPECT_TRUE(chosen.contains(list().getNote(at)));
    }
    menus().pin(chosen);
    for (const auto &note : chosen)
        EXPECT_FALSE(note->isPinned());
    EXPECT_EQ(names(list().getNoteList()), names(Storage::shared().sortNotes(rows)));

    // A note without a row on screen changes too.
    const auto unlisted = note(QStringLiteral("/Work/Plan.md"));
    // Cuts the list down to a single row, so that the note pinned next has none. The full list is
    // put back at the end of the test.
    list().setNoteList({rows.first()});
    menus().pin({unlisted});
    EXPECT_TRUE(unlisted->isPinned());
    menus().pin({unlisted});
    EXPECT_FALSE(unlisted->isPinned());
    list().setNoteList(rows);
}

// Cancels a deletion of two selected notes first and checks that nothing changed, then deletes one
// of them while both are still meant to be selected. Gamma.md is gone for the rest of the suite,
// so other tests must not rely on it.
TEST_F(MainWindowCommands, DeletingForGoodAsksWithTheCountAndRemovesExactlyThoseNotes) {
    const auto gamma = note(QStringLiteral("/Gamma.md")), delta = note(QStringLiteral("/Delta.md"));
    ASSERT_TRUE(gamma && delta);
    // Dereferences the found row without a check, so it may only be used for notes that are in the
    // list at that moment.
    const auto rowOf = [](const std::shared_ptr<Note> &n) { return *list().getIndex(n); };
    list().selectRowIndexes({rowOf(gamma), rowOf(delta)}, false);
    {
        // The answerer has to exist before the command runs and stay until the alert has been
        // answered, hence the block around both.
        AlertAnswerer cancel(QStringLiteral("Cancel"));
        host().removeForever(list().getSelectedNotes().value_or(NoteList()));
        ASSERT_TRUE(waitUntil([&] { return !cancel.texts.isEmpty(); }));
        EXPECT_EQ(cancel.texts.first(), QStringLiteral("Are you sure you want to irretrievably delete 2 note(s)?\n"
                                                       "This action cannot be undone."));
        // Gives a deletion that wrongly went ahead after the cancel time to happen, so that the
        // checks below would notice it.
        AppTestSupport::idleFor(50);
    }
    EXPECT_TRUE(QFile::exists(gamma->url().toLocalFile()));
    EXPECT_TRUE(list().getIndex(gamma).has_value());
    // A cancelled alert must not stay registered as the current one.
    EXPECT_EQ(hostOf<EditorViewController>(controller()).currentAlert(), nullptr);

    // The editor's delete for good, with the trash shown: the given notes, not the selection.
    const QString path = gamma->url().toLocalFile();
    {
        AlertAnswerer remove(QStringLiteral("Remove note(s)"));
        // Only gamma is passed although delta was selected with it. Delta's file is checked below
        // to show that the argument decides, not the selection.
        host().removeNotes({gamma}, true);
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(path); }));
        EXPECT_EQ(remove.texts.size(), 1);
    }
    // The row may leave the list in a later step than the file leaves the disk, so it is waited
    // for separately.
    ASSERT_TRUE(waitUntil([&] { return !list().getIndex(gamma); }));
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(path)), nullptr);
    EXPECT_TRUE(QFile::exists(delta->url().toLocalFile()));
    EXPECT_FALSE(selectedRows().isEmpty());
}

TEST_F(MainWindowCommands, EmptyingTheTrashConfirmsThenRemovesFilesRowsAndRegistry) {
    const QString trashed = root() + QStringLiteral("/Trash/Old.md");
    const auto old = Storage::shared().getBy(QUrl::fromLocalFile(trashed));
    ASSERT_TRUE(old);
    // Exactly one note in the trash, which is where the 1 in the expected question comes from.
    ASSERT_EQ(Storage::shared().getAllTrash(), NoteList{old});
    // Shows the trash in the list, so that the note has a row whose removal can be checked.
    choose({QStringLiteral("Trash")});
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(old).has_value(); }));
    const QString question = QStringLiteral("Are you sure you want to irretrievably delete 1 note(s)?\n"
                                            "This action cannot be undone.");
    {
        AlertAnswerer cancel(QStringLiteral("Cancel"));
        menus().emptyTrash();
        ASSERT_TRUE(waitUntil([&] { return !cancel.texts.isEmpty(); }));
        EXPECT_EQ(cancel.texts, QStringList{question});
        AppTestSupport::idleFor(50);
    }
    EXPECT_TRUE(QFile::exists(trashed));
    {
        AlertAnswerer remove(QStringLiteral("Remove note(s)"));
        menus().emptyTrash();
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(trashed); }));
        EXPECT_EQ(remove.texts, QStringList{question});
    }
    // Unlike the single deletion above, this is not waited for: once the file is seen to be gone,
    // the row and the storage entry have to be gone too.
    EXPECT_FALSE(list().getIndex(old).has_value());
    EXPECT_TRUE(Storage::shared().getAllTrash().isEmpty());
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(trashed)), nullptr);

    // An empty trash asks nothing.
    AlertAnswerer none;
    menus().emptyTrash();
    AppTestSupport::idleFor(100);
    EXPECT_TRUE(none.texts.isEmpty());
}

// Takes four notes through the outcomes of a move: refused outright, carried out after a password,
// failed on disk, and done directly. moveReq reports through its callback, move through its return
// value.
TEST_F(MainWindowCommands, MovesGuardEncryptionAndKeepARowSelected) {
    // Notes and a folder of its own, so that the other tests find the library as it was; named
    // anew for each run.
    static int run = 0;
    const QString tag = QStringLiteral(" %1").arg(++run);
    // Writes the file and waits until the running application has registered it. If that does not
    // happen in time, the expectation fails and the result is null.
    const auto own = [&](const QString &relative, const QByteArray &text) {
        NoteTestSupport::writeFile(root() + relative, text);
        std::shared_ptr<Note> made;
        EXPECT_TRUE(waitUntil([&] { return (made = note(relative)) != nullptr; })) << relative.toStdString();
        return made;
    };
    // A link without blanks.
    const QString picture = QStringLiteral("/i/moved%1.png").arg(run);
    NoteTestSupport::writeFile(root() + picture, "not really a picture");
    const auto beta = own(QStringLiteral("/Moved beta") + tag + QStringLiteral(".md"), "# Moved beta\n");
    const auto plan = own(QStringLiteral("/Work/Moved plan") + tag + QStringLiteral(".md"), "# Moved plan\n");
    const auto pictured = own(QStringLiteral("/Moved pictured") + tag + QStringLiteral(".md"),
                              "# Moved pictured\n\n![](" + picture.mid(1).toUtf8() + ")\n");
    const auto memo = own(QStringLiteral("/Work/Moved memo") + tag + QStringLiteral(".md"), "# Moved memo\n");
    const QString broken = root() + QStringLiteral("/Broken") + tag;
    NoteTestSupport::writeFile(broken + QStringLiteral("/Keep.md"), "# Keep\n");
    // The folder has to be registered while it is still a real one, since the failing move below
    // needs its project object.
    ASSERT_TRUE(waitUntil([&] { return folder(("/Broken" + tag).toUtf8().constData()) != nullptr; }));

    // An encrypted note never goes into an encrypted folder.
    ASSERT_TRUE(beta && beta->encrypt(QStringLiteral("pw")));
    // A refusal does not run the callback at all, unlike the failed move further down, which runs
    // it with false.
    bool called = false;
    {
        AlertAnswerer ok;
        host().moveReq({beta}, folder("/Vault"), [&](bool) { called = true; });
        EXPECT_EQ(ok.texts, QStringList{QStringLiteral("Move error\nYou cannot move an already encrypted note to an "
                                                       "encrypted directory. You must first decrypt the note and "
                                                       "repeat the steps.")});
    }
    AppTestSupport::idleFor(50);
    EXPECT_FALSE(called);
    // Compares only the start of the path, so the check does not depend on the extension of an
    // encrypted note.
    EXPECT_TRUE(beta->url().toLocalFile().startsWith(root() + QStringLiteral("/Moved beta")));

    // A locked folder is unlocked with the password first; the note arrives encrypted.
    ASSERT_TRUE(plan);
    // Starts empty, which keeps "not called yet" apart from "called with false" while the test
    // waits.
    std::optional<bool> result;
    {
        PasswordAnswerer answer(QStringLiteral("secret"));
        host().moveReq({plan}, folder("/Safe"), [&](bool moved) { result = moved; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
    }
    EXPECT_TRUE(*result);
    EXPECT_TRUE(plan->url().toLocalFile().startsWith(root() + QStringLiteral("/Safe/")));
    EXPECT_TRUE(plan->isEncrypted());
    EXPECT_TRUE(plan->isUnlocked());
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/Work/Moved plan") + tag + QStringLiteral(".md")));

    // A move that fails leaves the note and its images where they were.
    ASSERT_TRUE(pictured);
    // The folder has gone and a file took its name: the move cannot happen.
    const auto target = folder(("/Broken" + tag).toUtf8().constData());
    ASSERT_TRUE(target);
    ASSERT_TRUE(QDir(broken).removeRecursively());
    NoteTestSupport::writeFile(broken, "in the way");
    std::optional<bool> failed;
    {
        AlertAnswerer ok;
        host().moveReq({pictured}, target, [&](bool moved) { failed = moved; });
        // Read straight after the call, without waiting, so the alert has to be shown and answered
        // inside moveReq.
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts.first().startsWith(QStringLiteral("Move error\n")));
        // Something has to follow the heading, so the user is told a reason and not just that the
        // move failed.
        EXPECT_GT(ok.texts.first().size(), QStringLiteral("Move error\n").size());
    }
    // Removes the blocking file, which would otherwise stay behind in the shared library.
    QFile::remove(broken);
    EXPECT_EQ(failed, std::optional<bool>(false));
    EXPECT_EQ(pictured->url().toLocalFile(), root() + QStringLiteral("/Moved pictured") + tag + QStringLiteral(".md"));
    EXPECT_TRUE(QFile::exists(root() + picture));
    EXPECT_EQ(NoteTestSupport::readAll(root() + picture), "not really a picture");
    // Once the file has moved, its images follow.
    EXPECT_TRUE(host().move({pictured}, folder("/Work")));
    EXPECT_EQ(pictured->url().toLocalFile(), root() + QStringLiteral("/Work/Moved pictured") + tag + QStringLiteral(".md"));
    EXPECT_EQ(NoteTestSupport::readAll(root() + QStringLiteral("/Work") + picture), "not really a picture");
    EXPECT_FALSE(QFile::exists(root() + picture));

    // Onto its own folder nothing happens; out of the shown folder its row goes, one stays selected.
    choose({QStringLiteral("Work")});
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(memo).has_value(); }));
    EXPECT_TRUE(host().move({memo}, folder("/Work")));
    EXPECT_EQ(memo->url().toLocalFile(), root() + QStringLiteral("/Work/Moved memo") + tag + QStringLiteral(".md"));
    // Selects the row that is about to go. Its removal takes the selection with it, so the single
    // selected row expected at the end has to be a newly chosen one.
    list().selectRowIndexes({*list().getIndex(memo)}, false);
    EXPECT_TRUE(host().move({memo}, Storage::shared().getDefault()));
    EXPECT_EQ(memo->url().toLocalFile(), root() + QStringLiteral("/Moved memo") + tag + QStringLiteral(".md"));
    EXPECT_FALSE(list().getIndex(memo).has_value());
    ASSERT_GT(list().countNotes(), 0);
    EXPECT_TRUE(waitUntil([&] { return selectedRows().size() == 1; }));
}

// Copies the same outside file twice. The first copy keeps its name, the second has to take
// another, and a source that does not exist gives an empty result together with an alert.
TEST_F(MainWindowCommands, CopiesTakeAFreeNameOrReportThatNoneCouldBeWritten) {
    const QString source = QDir::homePath() + QStringLiteral("/Imports/Clip.md");
    NoteTestSupport::writeFile(source, "# Clip\n");
    const auto work = folder("/Work");
    const std::optional<QUrl> first = host().copy(work, QUrl::fromLocalFile(source));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toLocalFile(), root() + QStringLiteral("/Work/Clip.md"));
    // Worked out before the second copy is made, so that the new file cannot influence the name it
    // is compared with.
    const QUrl expected = NameHelper::generateCopy(QUrl::fromLocalFile(source), work->url, 1);
    const std::optional<QUrl> second = host().copy(work, QUrl::fromLocalFile(source));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, expected);
    EXPECT_EQ(NoteTestSupport::readAll(second->toLocalFile()), "# Clip\n");

    AlertAnswerer ok;
    EXPECT_FALSE(host().copy(work, QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Imports/None.md"))));
    // The alert is posted, not waited on: a drop calls this too.
    EXPECT_TRUE(AppTestSupport::waitUntil([&] { return ok.texts.size() == 1; }));
}

// A small shell script plays the editor and records what it was started with.
TEST_F(MainWindowCommands, TheExternalEditorGetsThePathAsOneArgument) {
    const QString script = QDir::homePath() + QStringLiteral("/editor.sh");
    const QString record = QDir::homePath() + QStringLiteral("/editor-args");
    // The quoted "$@" keeps the arguments apart and puts each on a line of its own. A path split
    // at a blank would thus show up as extra lines.
    NoteTestSupport::writeFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n")
                                           .arg(record)
                                           .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UserDefaultsManagement::setExternalEditor(script);
    const auto pack = note(QStringLiteral("/Pack.textbundle"));
    const auto alpha = note(QStringLiteral("/Alpha.md"));
    ASSERT_TRUE(pack && alpha);
    menus().external({pack, alpha});
    // Counts line ends instead of looking for the file, which may exist before both paths have
    // been written.
    ASSERT_TRUE(waitUntil([&] { return NoteTestSupport::readAll(record).count('\n') == 2; }, 10000));
    QStringList got = QString::fromUtf8(NoteTestSupport::readAll(record)).split(u'\n', Qt::SkipEmptyParts);
    // Sorted, so that the result does not depend on which path was recorded first.
    got.sort();
    // For a bundle the editor gets the text file inside it, not the folder.
    EXPECT_EQ(got, (QStringList{root() + QStringLiteral("/Alpha.md"), root() + QStringLiteral("/Pack.textbundle/text.md")}));

    // A program that cannot start says nothing and changes nothing.
    UserDefaultsManagement::setExternalEditor(QDir::homePath() + QStringLiteral("/no-such-editor"));
    menus().external({alpha});
    UserDefaultsManagement::setExternalEditor(QString());
    EXPECT_TRUE(QFile::exists(alpha->url().toLocalFile()));
}

// The toolbar button and the menu item switch one setting. The test turns it off with the button
// and on again with the item, and checks each time that the other side, the list and the selection
// follow.
TEST_F(MainWindowCommands, TheSubfolderToggleAndItsMenuItemFollowTheSetting) {
    QMenuBar *bar = s_window->window()->menuBar();
    QMenu *view = bar->findChild<QMenu *>(QStringLiteral("viewMenu"));
    ASSERT_NE(view, nullptr);
    QStringList names;
    for (const QAction *item : view->actions())
        names.append(item->objectName());
    EXPECT_EQ(names.count(QStringLiteral("view.toggleSubfolderNotes")), 1);
    EXPECT_EQ(names.indexOf(QStringLiteral("view.toggleSubfolderNotes")), names.indexOf(QStringLiteral("view.toggleSidebar")) + 1);
    // Sets the commands up a second time on the same window; the item must not be added twice.
    AppTestSupport::configureMainWindowCommands(controller());
    EXPECT_EQ(view->findChildren<QAction *>(QStringLiteral("view.toggleSubfolderNotes")).size(), 1);

    // Inner.md lies in a folder below Work and Stay.md directly in it, so the toggle removes the
    // first row and keeps the second.
    choose({QStringLiteral("Work")});
    const auto inner = note(QStringLiteral("/Work/Deep/Inner.md"));
    const auto stay = note(QStringLiteral("/Work/Stay.md"));
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(inner).has_value(); }));
    ASSERT_TRUE(stay);
    // Selects the note that stays listed both ways, so that the selection has to survive both
    // reloads of the list.
    list().select(stay);
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == stay; }));
    const auto selected = stay;
    QToolButton *toggle = widgets().subfolderButton();
    ASSERT_NE(toggle, nullptr);
    QAction *item = view->findChild<QAction *>(QStringLiteral("view.toggleSubfolderNotes"));
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(toggle->toolTip().startsWith(QStringLiteral("Showing notes from subfolders too.")));

    // The setting changes within the click and is checked at once, while the list reloads later
    // and is waited for.
    toggle->click();
    EXPECT_FALSE(UserDefaultsManagement::showSubfolderNotes());
    ASSERT_TRUE(waitUntil([&] { return !list().getIndex(inner).has_value(); }));
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Showing only this folder's notes. Click to include subfolders (Ctrl+Alt+S)"));
    EXPECT_TRUE(waitUntil([&] { return list().getSelectedNote() == selected; }));
    item->trigger();
    EXPECT_TRUE(UserDefaultsManagement::showSubfolderNotes());
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(inner).has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return list().getSelectedNote() == selected; }));
}

// What a double click on the title does depends on the selection: with a note it starts editing
// the file name, without one it acts on the window as the desktop setting says.
TEST_F(MainWindowCommands, TheTitleEditsTheFileNameOrActsOnTheWindow) {
    ASSERT_TRUE(s_portal && s_portal->isRunning());
    const auto titled = note(QStringLiteral("/") + QString::fromLatin1(uuidName) + QStringLiteral(".md"));
    ASSERT_TRUE(titled);
    list().select(titled);
    // The title belongs to the note in the editor, which loads after the row is selected, so the
    // test waits for the editor.
    ASSERT_TRUE(waitUntil([&] { return widgets().mainEditor()->note == titled; }));
    ASSERT_NE(widgets().titleTextField(), nullptr);
    TitleTextField &title = *widgets().titleTextField();
    // A UUID file name is not shown, until the name is edited.
    EXPECT_FALSE(title.text().contains(QString::fromLatin1(uuidName)));
    QTest::mouseDClick(&title, Qt::LeftButton);
    EXPECT_TRUE(title.isEditing());
    EXPECT_EQ(title.text(), QString::fromLatin1(uuidName));
    // Leaves the editing state, so that the next double click starts from a plain title again.
    title.editModeOff();

    // With no row selected the double click is the window's: the desktop says what happens.
    QWidget *window = s_window->window();
    // The size and place before any change, used to show both that "none" does nothing and that
    // the last double click restores the window.
    const QRect frame = window->geometry();
    list().deselectNotes();
    s_portal->set(QStringLiteral("org.gnome.desktop.wm.preferences"), QStringLiteral("action-double-click-titlebar"),
                  QStringLiteral("none"));
    QTest::mouseDClick(&title, Qt::LeftButton);
    EXPECT_FALSE(title.isEditing());
    EXPECT_EQ(window->geometry(), frame);
    // Replaces "none" with an invalid QVariant. The double click then enlarges the window.
    s_portal->set(QStringLiteral("org.gnome.desktop.wm.preferences"), QStringLiteral("action-double-click-titlebar"),
                  QVariant());
    QTest::mouseDClick(&title, Qt::LeftButton);
    // The screen's room, less the frame drawn around the window.
    EXPECT_EQ(window->geometry(), window->screen()->availableGeometry() - window->windowHandle()->frameMargins());
    // The same gesture on the enlarged window takes it back to the geometry saved above.
    QTest::mouseDClick(&title, Qt::LeftButton);
    EXPECT_EQ(window->geometry(), frame);
}

TEST_F(MainWindowCommands, HotKeysToggleTheWindowAndSaveTheClipboardWithABodilessNotification) {
    ASSERT_TRUE(s_notifications && s_notifications->isRunning());
    QWidget *window = s_window->window();
    window->activateWindow();
    // The search hot key hides an active window and brings back a hidden one, so the window has to
    // be active before the first press.
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    hotKeyAction(HotKeyRole::search)();
    EXPECT_FALSE(window->isVisible());
    hotKeyAction(HotKeyRole::search)();
    EXPECT_TRUE(window->isVisible());
    // Coming back also puts the keyboard focus into the search field, ready for typing.
    EXPECT_EQ(window->focusWidget(), widgets().searchTextField());

    s_notifications->clear();
    const qsizetype notes = Storage::shared().noteList().size();
    // An empty clipboard must not produce a note, so the count is compared before any text is set.
    QApplication::clipboard()->clear();
    hotKeyAction(HotKeyRole::newNote)();
    EXPECT_EQ(Storage::shared().noteList().size(), notes);
    QApplication::clipboard()->setText(QStringLiteral("hunter2 is the password"));
    hotKeyAction(HotKeyRole::newNote)();
    ASSERT_TRUE(waitUntil([&] { return s_notifications->posted().size() == 1; }));
    // The second value of the pair is the body, and it is empty: copied text can be a password and
    // must not appear on screen.
    EXPECT_EQ(s_notifications->posted().first(), std::make_pair(QStringLiteral("Clipboard successfully saved"), QString()));
    EXPECT_EQ(Storage::shared().noteList().size(), notes + 1);

    s_notifications->clear();
    // The absence after 300 ms proves the delay, and the wait that follows proves that the
    // notification still arrives.
    host().sendNotification();
    // Not before its delay.
    AppTestSupport::idleFor(300);
    EXPECT_TRUE(s_notifications->posted().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return s_notifications->posted().size() == 1; }));
    EXPECT_EQ(s_notifications->posted().first().first, QStringLiteral("Upload over SSH done"));
}

// Triggers menu items instead of calling the commands, which shows that the items are there and
// connected.
TEST_F(MainWindowCommands, TheMenusReachTheCommands) {
    QMenuBar *bar = s_window->window()->menuBar();
    const auto item = [bar](const char *identifier) { return bar->findChild<QAction *>(QString::fromLatin1(identifier)); };
    for (const char *identifier : {"quirnel.emptyBin", "fileMenu.new", "view.toggleSidebar", "view.toggleNoteList",
                                   "viewMenu.historyBack", "viewMenu.historyForward"})
        EXPECT_NE(item(identifier), nullptr) << identifier;

    const int width = listWidth();
    item("view.toggleNoteList")->trigger();
    EXPECT_EQ(listWidth(), 0);
    item("view.toggleNoteList")->trigger();
    EXPECT_EQ(listWidth(), width);

    // Each built-in row's item stores its own setting; a tag without one only flips its mark.
    QMenu *shown = bar->findChild<QMenu *>(QStringLiteral("showInSidebar"));
    ASSERT_NE(shown, nullptr);
    // Pairs each tag with the function that reads its setting. The order has to match the menu's,
    // since the position in this table picks the item; the tags skip 4.
    const struct {
        int tag;
        bool (*setting)();
    } rows[] = {{1, &UserDefaultsManagement::sidebarVisibilityInbox},
                {2, &UserDefaultsManagement::sidebarVisibilityNotes},
                {3, &UserDefaultsManagement::sidebarVisibilityTodo},
                {5, &UserDefaultsManagement::sidebarVisibilityTrash},
                {6, &UserDefaultsManagement::sidebarVisibilityUntagged}};
    ASSERT_EQ(shown->actions().size(), 5);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tag);
        // The distance from the start of the table is the item's index, for example 3 for the row
        // with tag 5. This works because the loop takes the rows by reference.
        QAction *entry = shown->actions().at(&row - rows);
        EXPECT_EQ(entry->property("tag").toInt(), row.tag);
        const bool before = row.setting();
        EXPECT_EQ(entry->isChecked(), before);
        // Triggered twice, so the setting is flipped and then left as it was found.
        entry->trigger();
        EXPECT_EQ(row.setting(), !before);
        EXPECT_EQ(entry->isChecked(), !before);
        entry->trigger();
        EXPECT_EQ(row.setting(), before);
    }
    QAction other;
    other.setProperty("tag", 4);
    const bool inbox = UserDefaultsManagement::sidebarVisibilityInbox();
    menus().sidebarItemVisibility(&other);
    EXPECT_TRUE(other.isChecked());
    EXPECT_EQ(UserDefaultsManagement::sidebarVisibilityInbox(), inbox);
}

// In a locked folder the command has to ask for the password first and may create the note only
// afterwards, already encrypted.
TEST_F(MainWindowCommands, NewNoteInALockedFolderComesAfterItsPassword) {
    choose({QStringLiteral("Vault")});
    const auto vault = folder("/Vault");
    // Requires that no earlier test has unlocked this folder; otherwise no password would be asked
    // for.
    ASSERT_TRUE(vault && vault->isLocked());
    // The next id serves as a counter: a rise by exactly one means that one note was created.
    const int before = Storage::shared().getNextId();
    PasswordAnswerer answer(QStringLiteral("vault"));
    // The File menu's New Note command; its item's enabled state is the menu rules' concern.
    ASSERT_NE(s_window->window()->menuBar()->findChild<QAction *>(QStringLiteral("fileMenu.new")), nullptr);
    menus().fileMenuNewNote();
    ASSERT_TRUE(waitUntil([&] { return Storage::shared().getNextId() == before + 1; }, 10000));
    EXPECT_FALSE(vault->isLocked());
    // The folder was set up without notes, so the only one in it has to be the new one.
    const NoteList inVault = Storage::shared().getNotesBy(*vault);
    ASSERT_EQ(inVault.size(), 1);
    EXPECT_TRUE(inVault.first()->isEncrypted());
}

TEST_F(MainWindowCommands, ADoubleClickedRowOpensInAWindowOfItsOwn) {
    ASSERT_GT(list().countNotes(), 0);
    const qsizetype before = AppDelegate::noteWindows.size();
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // list widget around it.
    const QPoint row = list().visualRect(list().model()->index(0, 0)).center();
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(waitUntil([&] { return AppDelegate::noteWindows.size() == before + 1; }));
    EditorViewController *opened = AppDelegate::noteWindows.first();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getCurrentNote(), list().getNote(0));
    // Closing the window has to take it out of the shared list again, which also leaves the count
    // as it was for other tests.
    opened->view()->window()->close();
    EXPECT_TRUE(waitUntil([&] { return AppDelegate::noteWindows.size() == before; }));
}

TEST_F(MainWindowCommands, ReloadingFontsTakesTheCodeFontAnewAndDropsThePreviewPages) {
    const QFont before = NotesTextProcessor::codeFont();
    QFont font = before;
    // A step relative to the current size, so the new font differs from the old one whatever that
    // is.
    font.setPointSize(before.pointSize() + 7);
    UserDefaultsManagement::setCodeFont(font);
    const std::optional<QString> pages = PrivateTempFolder::subfolder(PreviewPage::previewFolderName);
    ASSERT_TRUE(pages);
    // Makes sure that the folder exists and is not empty, so its absence after the reload means
    // that it was removed with its contents.
    NoteTestSupport::writeFile(*pages + QStringLiteral("/index.html"), "<html></html>");
    host().reloadFonts();
    EXPECT_EQ(NotesTextProcessor::codeFont().pointSize(), before.pointSize() + 7);
    EXPECT_FALSE(QFileInfo::exists(*pages));
    // The setting alone is not enough: the second reload makes the text processor take the old
    // font again.
    UserDefaultsManagement::setCodeFont(before);
    host().reloadFonts();
}

// Saves two pictures of the window, one without the note list and one with it. It first brings the
// window to a known state, because earlier tests may have left it otherwise.
TEST_F(MainWindowCommands, Screenshot) {
    if (!UserDefaultsManagement::showSubfolderNotes())
        widgets().subfolderButton()->click();
    choose({QStringLiteral("Work")});
    // The command is a toggle, so it may only run while the list is visible; otherwise it would
    // bring the list back.
    if (widgets().editorSplit()->sizes().value(0) != 0)
        menus().toggleNoteList();
    ASSERT_TRUE(waitUntil([] { return listWidth() == 0; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s_window->window()));
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(s_window->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/main-window-commands.png")));
    // The list is hidden, so the toggle shows in a second picture with the list back.
    menus().toggleNoteList();
    ASSERT_TRUE(waitUntil([] { return listWidth() > 0; }));
    EXPECT_TRUE(
        s_window->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/main-window-commands-list.png")));
}

} // namespace
