/*
 * Drives one running app through screen lock, sleep, wake and session switches, and checks which
 * notes are locked and whether the editor's focus and selection come back. Two tests emit the
 * signals of SleepLockEvents themselves; another sends them over a private D-Bus, which covers the
 * path from the bus to the handlers. The last two cover locking everything from the menu and the
 * delayed sidebar reload. The tests share the app, its files and the notes cached by note(), so a
 * note encrypted by one test stays encrypted for the next. Giving back the editor's state happens
 * after the signal has returned, so those checks wait.
 */
#include "app/AppDelegate.h"
#include "app/MainMenuHost.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NoteListModel.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/SleepLockEvents.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SleepLockStandIn.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

QString root() {
    return QDir::homePath() + QStringLiteral("/Documents/Quirnel");
}

// One running app for the file: the handlers belong to the one main window.
class SleepAndLock : public ::testing::Test {
protected:
    // The four files must be on disk before the launch, so that the load finds them and note() can
    // look them up. The tags in Secret.md and Other.md are the rows that the lock-all test later
    // looks for in the sidebar.
    static void SetUpTestSuite() {
        NoteTestSupport::writeFile(root() + QStringLiteral("/Plain.md"), "# Plain\n\nSome words to select.\n");
        NoteTestSupport::writeFile(root() + QStringLiteral("/Secret.md"), "# Secret\n\nA #hidden thought.\n");
        NoteTestSupport::writeFile(root() + QStringLiteral("/Other.md"), "# Other\n\nThe #private plan.\n");
        NoteTestSupport::writeFile(root() + QStringLiteral("/Vault/Inside.md"), "# Inside\n\nKept here.\n");
        UserDefaultsManagement::setShowWelcome(false);
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(*delegate));
    }
    // The windows are closed while the app still exists, since closing is waited for. Without the
    // reset the static pointer would keep the app alive until the program's static objects are
    // destroyed.
    static void TearDownTestSuite() {
        closeNoteWindows();
        delegate.reset();
    }

    // Tests switch single settings off and may end with a flag set, so each one starts with the
    // three settings on and no editor state held. Encryption, selection and open notes are not
    // reset.
    void SetUp() override {
        UserDefaultsManagement::setLockOnSleep(true);
        UserDefaultsManagement::setLockOnScreenActivated(true);
        UserDefaultsManagement::setLockOnUserSwitch(true);
        isEditorStateLocked() = false;
        restoreEditorFocusAfterWake() = false;
    }

    static ViewController &controller() { return AppTestSupport::mainViewController(); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(controller()); }
    // The handlers hear the system through it.
    static SleepLockEvents &systemEvents() { return AppTestSupport::systemEvents(controller()); }
    static bool &isEditorStateLocked() { return AppTestSupport::isEditorStateLocked(controller()); }
    static bool &restoreEditorFocusAfterWake() { return AppTestSupport::restoreEditorFocusAfterWake(controller()); }
    // Kept: encrypting renames the file.
    static std::shared_ptr<Note> note(const char *path) {
        static QHash<QString, std::shared_ptr<Note>> notes;
        // A reference into the map: a new path gets a null entry, which the lookup below fills. A
        // lookup that failed is tried again on the next call, while a found note is returned even
        // after its URL no longer matches the path.
        std::shared_ptr<Note> &found = notes[QString::fromUtf8(path)];
        if (!found)
            found = Storage::shared().getBy(QUrl::fromLocalFile(root() + QString::fromUtf8(path)));
        return found;
    }
    // A failed ASSERT leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    static void show(const std::shared_ptr<Note> &shown) {
        widgets().noteListView()->setSelected(shown);
        ASSERT_TRUE(waitUntil([&] { return widgets().mainEditor()->note == shown; }));
    }
    // An encrypted note, unlocked, its tags in the sidebar.
    static std::shared_ptr<Note> unlockedSecret(const char *path) {
        // May be called again after a lock: the note is encrypted just once, and the same password
        // opens it each time. The unlock comes before load(), which needs readable text, and the
        // tags are inserted last, from the loaded note. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        const std::shared_ptr<Note> secret = note(path);
        if (!secret->isEncrypted()) {
            EXPECT_TRUE(secret->encrypt(QStringLiteral("horse")));
        }
        EXPECT_TRUE(secret->unLock(QStringLiteral("horse")));
        secret->load(true);
        hostOf<FileEventViews>(controller()).insertTags(secret);
        return secret;
    }
    static void closeNoteWindows() {
        // Loops over a copy of the list, so a window that leaves noteWindows while it closes does
        // not disturb the loop. A window already destroyed gives a null QPointer, which the cast
        // passes on as null.
        for (const QPointer<EditorViewController> &window : QList(AppDelegate::noteWindows)) {
            if (auto *noteWindow = qobject_cast<NoteViewController *>(window.data()))
                noteWindow->window()->close();
        }
        EXPECT_TRUE(waitUntil(AppTestSupport::noteWindowsClosed));
    }

    static std::unique_ptr<AppDelegate> delegate;
};

std::unique_ptr<AppDelegate> SleepAndLock::delegate;

} // namespace

TEST_F(SleepAndLock, TheFirstOfALockAndASleepIsKeptAndTheUnlockGivesBackWhatWasThere) {
    // With both settings off, this test is about saving and giving back the editor's state alone.
    UserDefaultsManagement::setLockOnSleep(false);
    UserDefaultsManagement::setLockOnScreenActivated(false);
    ASSERT_NO_FATAL_FAILURE(show(note("/Plain.md")));
    EditTextView *editor = widgets().mainEditor();
    // A widget gets the keyboard focus only in an active window, so the window is activated before
    // the editor is focused.
    hostOf<MainWindowHost>(controller()).view()->window()->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    // In the file's text this range covers "ome w", which no default caret position would give by
    // chance.
    editor->setSelectedRange(TextRange(10, 5));
    emit systemEvents().screenLocked();
    EXPECT_TRUE(isEditorStateLocked());
    EXPECT_TRUE(restoreEditorFocusAfterWake());
    EXPECT_TRUE(editor->isScrollPositionSaverLocked);

    // What changes before the sleep is not recorded: the sleep keeps the lock's state.
    editor->setSelectedRange(TextRange(2, 0));
    widgets().searchTextField()->setFocus(Qt::OtherFocusReason);
    emit systemEvents().willSleep();
    // Had the sleep recorded again, the range would be (2, 0) and the flag false, because the
    // search field has the focus by now.
    EXPECT_EQ(editor->note->getSelectedRange(), TextRange(10, 5));
    EXPECT_TRUE(restoreEditorFocusAfterWake());

    emit systemEvents().screenUnlocked();
    // The cleared flag marks the end of the restoring, so focus and selection are read only after
    // it.
    ASSERT_TRUE(waitUntil([] { return !isEditorStateLocked(); }));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->selectedRange(), TextRange(10, 5));
    EXPECT_FALSE(restoreEditorFocusAfterWake());
    EXPECT_FALSE(editor->isScrollPositionSaverLocked);

    // Locked with the focus elsewhere, the unlock leaves the focus there.
    widgets().searchTextField()->setFocus(Qt::OtherFocusReason);
    emit systemEvents().screenLocked();
    EXPECT_FALSE(restoreEditorFocusAfterWake());
    emit systemEvents().screenUnlocked();
    ASSERT_TRUE(waitUntil([] { return !isEditorStateLocked(); }));
    EXPECT_EQ(QApplication::focusWidget(), widgets().searchTextField());
}

// Sleep, screen lock and the return to this user are each tied to one setting. The settings are
// changed while the app runs and count from the next signal on.
TEST_F(SleepAndLock, EachEventLocksBehindItsOwnSetting) {
    const std::shared_ptr<Note> secret = unlockedSecret("/Secret.md");

    // Sleep saves without locking; the screen lock locks.
    UserDefaultsManagement::setLockOnSleep(false);
    emit systemEvents().willSleep();
    EXPECT_TRUE(isEditorStateLocked());
    EXPECT_TRUE(secret->isUnlocked());
    // The editor's state is already held from the sleep, yet the notes are locked now: holding the
    // state and locking the notes are decided separately.
    emit systemEvents().screenLocked();
    EXPECT_FALSE(secret->isUnlocked());
    emit systemEvents().screenUnlocked();
    ASSERT_TRUE(waitUntil([] { return !isEditorStateLocked(); }));

    // The switch back to this user locks and leaves the editor's state alone.
    unlockedSecret("/Secret.md");
    emit systemEvents().sessionBecameActive();
    EXPECT_FALSE(secret->isUnlocked());
    EXPECT_FALSE(isEditorStateLocked());
    UserDefaultsManagement::setLockOnUserSwitch(false);
    // The switch before this locked the note, so it has to be unlocked again for the next check to
    // mean anything.
    unlockedSecret("/Secret.md");
    emit systemEvents().sessionBecameActive();
    EXPECT_TRUE(secret->isUnlocked());
    // The check above leaves the note unlocked; it is locked here before the wake is tried.
    hostOf<MainMenuHost>(controller()).lockAll();

    // A wake after a sleep without a screen lock gives the editor back.
    emit systemEvents().willSleep();
    EXPECT_TRUE(isEditorStateLocked());
    emit systemEvents().didWake();
    EXPECT_TRUE(waitUntil([] { return !isEditorStateLocked(); }));
}

TEST_F(SleepAndLock, TheBusSignalsReachTheHandlers) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps installs it)";
    SleepLockStandIn standIn(bus.address());
    const QDBusConnection listener = QDBusConnection::connectToBus(bus.address(), QStringLiteral("app-listener"));
    // From here on the app's handlers hear the private bus. The one listener connection is passed
    // for both of the buses that SleepLockEvents takes.
    AppTestSupport::observeSystemEvents(controller(), std::make_unique<SleepLockEvents>(listener, listener, SleepLockStandIn::sessionPath));
    const std::shared_ptr<Note> secret = unlockedSecret("/Other.md");

    standIn.screenSaverActive(true);
    ASSERT_TRUE(waitUntil([] { return isEditorStateLocked(); }));
    EXPECT_FALSE(secret->isUnlocked());
    // The lock came from the screen saver and the unlock comes from the session: both act on the
    // same editor state.
    standIn.sessionLock(false);
    EXPECT_TRUE(waitUntil([] { return !isEditorStateLocked(); }));

    // A wake while the screen stays unlocked restores; while it is locked the unlock does.
    standIn.prepareForSleep(true);
    ASSERT_TRUE(waitUntil([] { return isEditorStateLocked(); }));
    standIn.prepareForSleep(false);
    EXPECT_TRUE(waitUntil([] { return !isEditorStateLocked(); }));

    unlockedSecret("/Other.md");
    // Leaving and coming back are sent in a row; as in the test above, it is the return that
    // locks.
    standIn.sessionActive(false);
    standIn.sessionActive(true);
    EXPECT_TRUE(waitUntil([&] { return !secret->isUnlocked(); }));

    AppTestSupport::observeSystemEvents(controller(), std::make_unique<SleepLockEvents>(QDBusConnection(QString()), QDBusConnection(QString())));
    QDBusConnection::disconnectFromBus(QStringLiteral("app-listener"));
}

TEST_F(SleepAndLock, LockAllLocksNotesFoldersAndTheEditorsShowingThem) {
    const std::shared_ptr<Note> shownInMain = unlockedSecret("/Secret.md");
    const std::shared_ptr<Note> shownInWindow = unlockedSecret("/Other.md");
    const std::shared_ptr<Project> vault = note("/Vault/Inside.md")->project();
    // The project stays encrypted for as long as the app runs, so this is done once, and the
    // password must match the one used for unlocking.
    if (!vault->isEncrypted)
        vault->encrypt(QStringLiteral("pw"));
    vault->unlock(QStringLiteral("pw"));
    ASSERT_FALSE(vault->isLocked());
    ASSERT_TRUE(widgets().sidebarView()->getAllTags().contains(QStringLiteral("hidden")));
    const SidebarModel &sidebar = widgets().sidebarView()->sidebarModel();
    // The recursive match starts at the first top-level row and goes down into the children,
    // stopping at the first hit. The model is held by reference, so each call sees the rows as
    // they are now.
    const auto hasRow = [&sidebar](const char *tag) {
        return !sidebar.match(sidebar.index(0, 0), Qt::DisplayRole, QString::fromLatin1(tag), 1, Qt::MatchExactly | Qt::MatchRecursive)
                    .isEmpty();
    };
    ASSERT_TRUE(waitUntil([&] { return hasRow("hidden") && hasRow("private"); }));

    ASSERT_NO_FATAL_FAILURE(show(shownInMain));
    // One note is in the main editor and the other in a window of its own, so that locking has two
    // editors to empty.
    hostOf<EditorViewController>(controller()).openInNewWindow(shownInWindow, std::nullopt, false);
    auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
    ASSERT_TRUE(window && window->editorView()->note == shownInWindow);
    ASSERT_FALSE(window->editorView()->toPlainText().isEmpty());
    // The new window may have taken the activation. The main editor needs the focus here so that
    // its move to the list can be seen at the end.
    hostOf<MainWindowHost>(controller()).view()->window()->activateWindow();
    widgets().mainEditor()->setFocus(Qt::OtherFocusReason);

    // From the File menu, as the user does it.
    auto *item = hostOf<MainWindowHost>(controller()).view()->window()->findChild<QAction *>(QStringLiteral("fileMenu.lockAll"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    item->trigger();

    // The notes, the folder and the editors are locked by the time trigger() returns. The sidebar
    // rows, the previews and the focus follow later and are waited for.
    EXPECT_FALSE(shownInMain->isUnlocked());
    EXPECT_FALSE(shownInWindow->isUnlocked());
    EXPECT_TRUE(vault->isLocked());
    for (EditTextView *editor : {widgets().mainEditor(), window->editorView()}) {
        // The editors keep their note and lose only its text.
        EXPECT_TRUE(editor->note && editor->note->isEncryptedAndLocked());
        EXPECT_TRUE(editor->toPlainText().isEmpty());
    }
    EXPECT_TRUE(widgets().counterLabel()->text().isEmpty()) << "no counts of a locked note";
    // Their tag rows go, and the rows no longer show what the notes say.
    EXPECT_TRUE(waitUntil([&] { return !hasRow("hidden") && !hasRow("private"); }));
    const NotesTableView &list = *widgets().noteListView();
    for (const std::shared_ptr<Note> &locked : {shownInMain, shownInWindow, note("/Vault/Inside.md")}) {
        const auto preview = [&] {
            // The row is looked up at every poll, because a list that is sorted anew would leave a
            // kept index pointing at another note.
            return list.model()->data(list.model()->index(*list.getIndex(locked), 0), NoteListModel::PreviewRole).toString();
        };
        EXPECT_TRUE(waitUntil([&] { return preview().isEmpty(); })) << preview().toStdString();
    }
    EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == widgets().noteListView(); }));
    // Saving an image does not create missing folders.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(hostOf<MainWindowHost>(controller()).view()->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/lock-all.png")));
    closeNoteWindows();
}

TEST_F(SleepAndLock, CallsInARowReloadTheSidebarOnceAfterTheLastAndANewPaletteAtOnce) {
    QSignalSpy resets(&widgets().sidebarView()->sidebarModel(), &QAbstractItemModel::modelReset);
    // Closer together than the delay, and longer in all: a delay not started again by each call
    // would end meanwhile.
    for (int call = 0; call < 3; ++call) {
        // The calls come at about 0, 500 and 1000 ms. A delay of 1200 ms counted from the first
        // would end during the third pause; counted from the last it ends at about 2200, so at
        // 1500 nothing has been reset and the timer still runs.
        AppTestSupport::reloadSideBar(controller());
        AppTestSupport::idleFor(500);
    }
    EXPECT_EQ(resets.size(), 0);
    EXPECT_TRUE(AppTestSupport::sidebarTimer(controller()).isActive());
    EXPECT_EQ(AppTestSupport::sidebarTimer(controller()).interval(), 1200);
    EXPECT_TRUE(waitUntil([&] { return resets.size() > 0; }));
    // No second one a delay later.
    AppTestSupport::idleFor(1300);
    EXPECT_EQ(resets.size(), 1);

    // A new palette (light to dark, a new accent) rebuilds the rows at once.
    resets.clear();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Highlight, Qt::darkMagenta);
    QApplication::setPalette(changed);
    EXPECT_TRUE(waitUntil([&] { return resets.size() > 0; }));
    // The palette belongs to the whole application, so the old one is put back for whatever runs
    // next.
    QApplication::setPalette(before);
}
