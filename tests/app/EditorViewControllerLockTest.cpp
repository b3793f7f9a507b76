/*
 * Drives the commands that lock, unlock and decrypt notes through a real main window, its password
 * sheet and its alerts, then checks the notes, the editors and the files. One window serves the
 * whole suite; each test starts with the Locks folder selected and ends with its dialogs, note
 * windows and added notes cleared away. The usual path is to make notes with the fixture's
 * helpers, select them in the list, issue a command and answer the sheet. The sheet opens on a
 * later turn of the event loop, so both its arrival and its absence have to be waited for.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/Helpers/NoteNotice.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/RowThumbnailCache.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/AtomicFileFaults.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>

using AppTestSupport::waitUntil;
using Notes = QList<std::shared_ptr<Note>>;

namespace {

// The window outlives the single test, so state left behind reaches the next one. TearDown takes
// care of modal dialogs, note windows and notes; a disk fault or a changed editor setting has to
// be put back by the test that set it.
class Locking : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        // Written before the window starts, because SetUp looks for a Locks row in the sidebar and
        // fails without one.
        NoteTestSupport::writeFile(SelectionLibrary::root() + QStringLiteral("/Locks/Seed.md"), "# Seed\n");
        // release() gives up the smart pointer's ownership, so the window lives until
        // TearDownTestSuite deletes it.
        s_window = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override {
        activate(s_window->window());
        const QModelIndex locks = SelectionLibrary::row(outline().sidebarModel(), QStringLiteral("Locks"));
        ASSERT_TRUE(locks.isValid());
        outline().selectRowIndexes({locks}, false);
        ASSERT_TRUE(AppTestSupport::listRebuilt(controller()));
        // The snapshot TearDown compares with: a note the folder holds beyond these was added by
        // the test. If it holds only the seed here and a test makes two notes, three are found
        // afterwards and two are removed.
        m_notesBefore = Storage::shared().getNotesBy(*SelectionLibrary::folder("/Locks"));
    }
    void TearDown() override {
        // A failed assertion can leave the test while its sheet is still open, and a modal dialog
        // would keep input from the windows of the next test.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        // Loops over a copy, so that a window leaving AppDelegate::noteWindows as it closes does
        // not disturb the iteration. The QPointer is null for a window that has already been
        // destroyed.
        for (const QPointer<EditorViewController> &window : QList(AppDelegate::noteWindows)) {
            if (window && window->view())
                window->view()->window()->close();
        }
        EXPECT_TRUE(waitUntil([] { return AppTestSupport::noteWindowsClosed() && !QApplication::activeModalWidget(); }));
        // The notes the test made go with it, so that a run again in this process makes them anew.
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        // Both writers are drained before a file is removed; a save still in the queue could
        // otherwise write the file again after its deletion.
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
        for (const auto &note : Storage::shared().getNotesBy(*SelectionLibrary::folder("/Locks"))) {
            if (m_notesBefore.contains(note))
                continue;
            // The path is read while the note is still registered with the storage; the file
            // itself is removed after the note.
            const QString file = note->url().toLocalFile();
            Storage::shared().removeBy(note);
            QFile::remove(file);
        }
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static SidebarOutlineView &outline() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(); }

    // Asks the platform for activation and also tells Qt directly, then waits until Qt agrees. A
    // failure is recorded, but the calling test goes on.
    static void activate(QWidget *window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
    }

    // A plain note of the Locks folder, listed, and selected as a new note is a moment later.
    static std::shared_ptr<Note> plain(const QString &name, const QString &text = {}) {
        // An empty text is replaced, so plain("Full disk") holds "Body of Full disk" and no empty
        // note can be made this way.
        const auto note = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(name, text.isEmpty() ? QStringLiteral("Body of ") + name : text);
        EXPECT_NE(note, nullptr);
        // Waits for the selection as well as the row. The new note selects itself late, and that
        // would otherwise override the selection a test makes next.
        EXPECT_TRUE(waitUntil([&] { return list().getIndex(note).has_value() && list().getSelectedNote() == note; }));
        return note;
    }
    // An encrypted note, locked unless `unlocked`.
    static std::shared_ptr<Note> pack(const QString &name, const QString &password, bool unlocked = false,
                                      const QString &text = {}) {
        const auto note = plain(name, text);
        // Encrypted behind the editor's back: shown again by the next selection, as it is then.
        list().deselectNotes();
        // The note is encrypted only after the main editor has let go of it, so the editor is not
        // left holding the text of a note that has turned into a pack.
        EXPECT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == nullptr; }));
        EXPECT_TRUE(note->encrypt(password));
        // encrypt() leaves the note locked, so an open pack takes a second step with the same
        // password.
        if (unlocked) {
            EXPECT_TRUE(note->unLock(password));
        }
        EXPECT_TRUE(waitUntil([&] { return list().getIndex(note).has_value(); }));
        return note;
    }
    // Selects the notes in the list, in the list's order; the first one named must be first.
    static void select(const Notes &notes) {
        activate(s_window->window());
        QList<int> rows;
        for (const auto &note : notes) {
            const std::optional<int> row = list().getIndex(note);
            ASSERT_TRUE(row.has_value());
            rows.append(*row);
        }
        // The list takes the focus too, because commands such as qrToggleLockItem choose what to
        // act on by the focused widget.
        list().setFocus(Qt::OtherFocusReason);
        list().selectRowIndexes(rows, false);
        ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<EditorViewController>(controller()).getSelectedNotes().value_or(Notes()).size() == notes.size(); }));
        const auto selected = AppTestSupport::hostOf<EditorViewController>(controller()).getSelectedNotes();
        ASSERT_TRUE(selected.has_value());
        ASSERT_EQ(selected->size(), notes.size());
        // The first selected note decides what toggling does: a plain one encrypts, a locked one
        // unlocks, an open one locks. Another order would exercise another branch, which is why
        // the tests create their notes in the reverse of the order in which they name them here.
        ASSERT_EQ(selected->first(), notes.first());
    }

    // Returns null when the password sheet does not come in time. The name is compared again after
    // the wait, since on a timeout `found` may hold some other modal dialog, such as an alert.
    static QDialog *prompt() {
        QDialog *found = nullptr;
        waitUntil([&found] {
            found = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            return found && found->objectName() == QLatin1String("masterPasswordPrompt");
        });
        return found && found->objectName() == QLatin1String("masterPasswordPrompt") ? found : nullptr;
    }
    // No prompt stays open, nor comes: prompts open on the next turn of the event loop.
    static bool noPrompt() {
        // Looking at once would pass too early, before a pending sheet had its turn. The result is
        // true only if no modal widget at all is active, so an unexpected alert fails the check as
        // well.
        AppTestSupport::idleFor(50);
        return QApplication::activeModalWidget() == nullptr;
    }
    // Gives null for a field the sheet lacks. The tests use that to tell the two forms of the
    // prompt apart: only the one that encrypts has "verifyPassword".
    static QLineEdit *field(QDialog *sheet, const char *name) {
        return sheet->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Matches the whole text exactly, so a caption with a mnemonic such as "&OK" would not be
    // found as "OK". The sheet must contain a QDialogButtonBox.
    static QPushButton *button(QDialog *sheet, const char *text) {
        for (QAbstractButton *candidate : sheet->findChild<QDialogButtonBox *>()->buttons()) {
            if (candidate->text() == QLatin1String(text))
                return qobject_cast<QPushButton *>(candidate);
        }
        return nullptr;
    }
    // Types into the prompt (the repeat field too, when given) and presses OK.
    static void answer(QDialog *sheet, const QString &password, const std::optional<QString> &repeat = std::nullopt) {
        // Tests pass prompt() straight in, so a sheet that never came arrives here as null and is
        // reported instead of dereferenced.
        ASSERT_NE(sheet, nullptr);
        // Typing adds to what the field already holds, so a caller that answers the same sheet
        // again has to clear it first. An empty password types nothing.
        QTest::keyClicks(field(sheet, "password"), password);
        if (repeat)
            QTest::keyClicks(field(sheet, "verifyPassword"), *repeat);
        QTest::mouseClick(button(sheet, "OK"), Qt::LeftButton);
    }
    // The alert over the prompt that says why the password was refused.
    static QMessageBox *problem() {
        // findChild looks below a widget and not at the widget itself, so the alert is reached
        // through the window that owns it. After a timeout the last search has left null here.
        QMessageBox *found = nullptr;
        waitUntil([&found] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if ((found = top->findChild<QMessageBox *>(QStringLiteral("passwordProblem"))))
                    return true;
            }
            return false;
        });
        return found;
    }
    static void dismiss(QMessageBox *alert) {
        alert->close();
        // Carries out deletions that close() has posted without waiting for the event loop. An old
        // alert that lingered would be found again by its object name when the next one is looked
        // up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // All three conditions count: a label that exists but is hidden, or that shows another text,
    // means the editor is not locked.
    static bool showsLocked(const EditorViewController &editor) {
        return editor.nonSelectedLabel() && editor.nonSelectedLabel()->isVisible() &&
               editor.nonSelectedLabel()->text() == QLatin1String("Locked");
    }
    static NoteViewController &open(const std::shared_ptr<Note> &note) {
        AppTestSupport::hostOf<EditorViewController>(controller()).openInNewWindow(note, std::nullopt, false);
        // The window just opened is taken from the front of the list. The test that opens two
        // windows relies on this to get a different one from each call.
        auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
        EXPECT_NE(window, nullptr);
        // Its editor takes the focus a moment after the window opens.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->window()));
        // The window is asked for its own focus widget, not the application, so the answer holds
        // even when a password sheet has the keyboard, as happens with a locked note.
        EXPECT_TRUE(waitUntil([window] { return window->window()->focusWidget() == window->editorView(); }));
        return *window;
    }

    static MainWindowController *s_window;
    Notes m_notesBefore;
};

MainWindowController *Locking::s_window = nullptr;

// With a plain note first, toggling asks for a new password and encrypts the plain notes of the
// selection. The pack that was already locked is passed by: "new" must not open it and "old" still
// does.
TEST_F(Locking, APlainFirstNoteEncryptsThePlainNotesOnly) {
    const auto locked = pack(QStringLiteral("Already locked"), QStringLiteral("old"));
    const auto note = plain(QStringLiteral("Plain first"));
    select({note, locked});

    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    QDialog *sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(field(sheet, "verifyPassword"), nullptr);
    answer(sheet, QStringLiteral("new"), QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return note->isEncryptedAndLocked(); }));
    // A locked note holds no password, so the unLock() that follows has to succeed through the
    // pack on its own merits.
    EXPECT_EQ(note->password(), std::nullopt);
    EXPECT_TRUE(note->unLock(QStringLiteral("new")));
    // The pack keeps its own password.
    EXPECT_FALSE(locked->unLock(QStringLiteral("new")));
    EXPECT_TRUE(locked->unLock(QStringLiteral("old")));
    EXPECT_TRUE(note->lock());
    EXPECT_TRUE(locked->lock());
}

// Locking on a full disk: the command says why in one alert, and the notes stay as they were,
// the plain one plain and intact, the unlocked one open with its last edit.
TEST_F(Locking, AFailedLockShowsTheReasonAndChangesNothing) {
    const auto note = plain(QStringLiteral("Full disk"));
    const QString folder = note->project()->url.toLocalFile();
    const QByteArray text = NoteTestSupport::readAll(note->url().toLocalFile());
    select({note});
    // Set only after the note's bytes have been read for the later comparison. From here on,
    // writes in the folder fail with ENOSPC until clear() is called.
    AtomicFileFaults::fail(folder, ENOSPC);
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    answer(prompt(), QStringLiteral("new"), QStringLiteral("new"));
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = s_window->window()->findChild<QMessageBox *>(QStringLiteral("lockFailure"));
        return alert && alert->isVisible();
    }));
    EXPECT_EQ(alert->text(), QStringLiteral("Cannot lock “%1”").arg(NoteNotice::name(*note)));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("No space left on device"));
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    // Unchanged is checked on three sides: the state in memory, the bytes of the plain file, and
    // the absence of a half-made pack beside it.
    EXPECT_FALSE(note->isEncrypted());
    EXPECT_EQ(NoteTestSupport::readAll(note->url().toLocalFile()), text);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Full disk.etp")));
    dismiss(alert);

    // The fault is lifted because pack() has to write a real pack, and it is set again once that
    // pack is open and selected.
    AtomicFileFaults::clear();
    const auto open = pack(QStringLiteral("Open on a full disk"), QStringLiteral("k"), true);
    select({open});
    AtomicFileFaults::fail(folder, ENOSPC);
    open->saveContent(AttributedString(open->content().string() + QStringLiteral("\nlast edit\n")));
    // Lets a queued save meet the fault before the lock is tried, so that the last edit exists
    // only in memory by then.
    Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    // Looked up without waiting, because locking an open pack asks for nothing and reports before
    // the command returns. The plain note above went through the sheet first, hence the wait
    // there.
    alert = s_window->window()->findChild<QMessageBox *>(QStringLiteral("lockFailure"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Cannot lock “%1”").arg(NoteNotice::name(*open)));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("No space left on device"));
    // The pack has to stay open here: locking drops the readable text, and with the disk refusing
    // the write the last edit would go with it.
    EXPECT_TRUE(open->isUnlocked());
    EXPECT_TRUE(open->content().string().endsWith(QStringLiteral("last edit\n")));
    dismiss(alert);
    AtomicFileFaults::clear();
    // The same lock goes through once the disk accepts writes again.
    EXPECT_TRUE(open->lock());
}

// With a locked pack first, one typed password is tried on the locked packs of the selection.
// "horse" opens the first and the second; the pack made with "other" stays locked and the plain
// note is not touched.
TEST_F(Locking, ALockedFirstNoteUnlocksEveryPackThatOpens) {
    const auto plainNote = plain(QStringLiteral("Untouched"));
    const auto other = pack(QStringLiteral("Other password"), QStringLiteral("other"));
    const auto second = pack(QStringLiteral("Second pack"), QStringLiteral("horse"));
    const auto first = pack(QStringLiteral("First pack"), QStringLiteral("horse"), false,
                            QStringLiteral("# First pack\n\nSecret plans #vault-plans\n"));
    select({first, second, other, plainNote});

    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    QDialog *sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(field(sheet, "verifyPassword"), nullptr);
    EXPECT_EQ(field(sheet, "password")->size(), QSize(290, 20));
    answer(sheet, QStringLiteral("horse"));
    ASSERT_TRUE(waitUntil([&] { return first->isUnlocked() && second->isUnlocked(); }));
    EXPECT_TRUE(other->isEncryptedAndLocked());
    EXPECT_FALSE(plainNote->isEncrypted());
    // An open pack keeps its password in memory, which is what lets it be locked again without a
    // prompt.
    EXPECT_EQ(first->password(), QStringLiteral("horse"));
    // The unlocked note's tags reach the sidebar.
    EXPECT_TRUE(waitUntil([] { return SelectionLibrary::row(outline().sidebarModel(), QStringLiteral("vault-plans")).isValid(); },
                          3000));
    // The pack that did not open must not bring up a second sheet of its own.
    EXPECT_TRUE(noPrompt());
    AppTestSupport::hostOf<EditorViewController>(controller()).lockUnlocked({first, second});
}

// With an open pack first, toggling locks the selected packs without a prompt, and the editors
// showing them, in whichever window, switch to the "Locked" label.
TEST_F(Locking, AnUnlockedFirstNoteLocksThemAllAndEveryEditorShowsIt) {
    const auto second = pack(QStringLiteral("Open two"), QStringLiteral("k"), true,
                             QStringLiteral("# Open two\n\nSecond #open-two\n"));
    const auto first = pack(QStringLiteral("Open one"), QStringLiteral("k"), true,
                            QStringLiteral("# Open one\n\nFirst #open-one\n"));
    // pack() unlocks the note directly and not through the editor's command, so the tags are
    // scanned by hand. Without tags to lose, the isEmpty() checks below would prove nothing.
    first->scanContentTags();
    second->scanContentTags();
    NoteViewController &firstWindow = open(first);
    NoteViewController &secondWindow = open(second);
    // Makes sure the label is absent beforehand, so that its later appearance is the work of the
    // command.
    EXPECT_FALSE(showsLocked(secondWindow));
    // The note windows took the activation as they opened; the command has to come from the main
    // window.
    activate(s_window->window());
    select({first, second});

    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    EXPECT_TRUE(noPrompt());
    EXPECT_TRUE(first->isEncryptedAndLocked());
    EXPECT_TRUE(second->isEncryptedAndLocked());
    EXPECT_TRUE(first->tags().isEmpty());
    EXPECT_TRUE(second->tags().isEmpty());
    // Not only the first note's editors leave it: typing into the other would be lost.
    EXPECT_TRUE(showsLocked(firstWindow));
    EXPECT_TRUE(showsLocked(secondWindow));
    EXPECT_TRUE(list().hasFocus());
}

// Uses madeCount() as the probe: a request served from memory leaves it alone, and one that has to
// build the thumbnail raises it by one.
TEST_F(Locking, LockingDropsTheThumbnailsOfEncryptedNotesFromMemory) {
    const QString folder = TestEnvironment::makeTempDir();
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/picture.png")));
    RowThumbnailCache &cache = list().rowThumbnails().cache();
    const RowThumbnailCache::Source source{QUrl::fromLocalFile(folder + QStringLiteral("/picture.png")), {folder}, true};
    ASSERT_TRUE(cache.thumbnail(source));
    const int made = cache.madeCount();
    // Asking twice with the count unchanged proves that the entry is cached. Otherwise the rise
    // after the lock would mean nothing.
    ASSERT_TRUE(cache.thumbnail(source));
    ASSERT_EQ(cache.madeCount(), made);

    // The note's text does not mention the picture, yet locking it has to drop the cached entry,
    // so the same request afterwards takes the count from `made` to `made + 1`.
    const auto note = pack(QStringLiteral("With pictures"), QStringLiteral("t"), true);
    select({note});
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    ASSERT_TRUE(note->isEncryptedAndLocked());
    ASSERT_TRUE(cache.thumbnail(source));
    EXPECT_EQ(cache.madeCount(), made + 1);
}

TEST_F(Locking, TheEncryptionPromptWantsTheSamePasswordTwice) {
    const auto note = plain(QStringLiteral("Needs a password"));
    select({note});
    // The second row fixes the order of the checks: "" and "typed" also differ from each other,
    // but the empty password is what gets reported.
    const struct {
        const char *password;
        const char *repeat;
        const char *message;
    } refused[] = {
        {"", "", "Empty password"},
        {"", "typed", "Empty password"},
        {"one", "two", "Wrong repeated password"},
    };
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    QDialog *sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), s_window->window());
    for (const auto &attempt : refused) {
        SCOPED_TRACE(attempt.message);
        // The sheet stays open between attempts and typing appends. If the text of the second
        // attempt remained, the third would repeat "typedtwo" instead of "two".
        field(sheet, "password")->clear();
        field(sheet, "verifyPassword")->clear();
        answer(sheet, QString::fromUtf8(attempt.password), QString::fromUtf8(attempt.repeat));
        QMessageBox *alert = problem();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QString::fromUtf8(attempt.message));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Please try again"));
        dismiss(alert);
        // Gives the sheet time to close, so that its still being visible shows that a refusal
        // keeps it open.
        AppTestSupport::idleFor(50);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(note->isEncrypted());
    }
    QTest::mouseClick(button(sheet, "Cancel"), Qt::LeftButton);
    EXPECT_TRUE(noPrompt());
    EXPECT_FALSE(note->isEncrypted());
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).passwordPromptField(), nullptr);

    // The window manager's part: the window is key again once its sheet is gone.
    activate(s_window->window());
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleNotesLock(nullptr);
    sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    // The fields may be destroyed along with the sheet after OK. The QPointers turn null then, and
    // the checks below accept a vanished field as well as an emptied one.
    const QPointer<QLineEdit> typed = field(sheet, "password");
    const QPointer<QLineEdit> repeated = field(sheet, "verifyPassword");
    answer(sheet, QStringLiteral("same"), QStringLiteral("same"));
    // The password does not stay behind in the prompt's fields.
    EXPECT_TRUE(!typed || typed->text().isEmpty());
    EXPECT_TRUE(!repeated || repeated->text().isEmpty());
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).passwordPromptField(), nullptr);
    // The handler and the alert pointer belong to one prompt, and neither may outlast it.
    EXPECT_FALSE(AppTestSupport::hostOf<EditorViewController>(controller()).encCompletionHandler);
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return note->isEncryptedAndLocked(); }));
    EXPECT_TRUE(note->unLock(QStringLiteral("same")));
    EXPECT_TRUE(note->lock());
}

// Covers the unlocking form of the prompt. Unlike the encrypting form, it closes on a refused
// password and gives no message, so each attempt has to ask for a new sheet.
TEST_F(Locking, TheUnlockPromptOpensTheNoteOnlyWithItsPassword) {
    const auto note = pack(QStringLiteral("Shown locked"), QStringLiteral("right"), false,
                           QStringLiteral("# Shown locked\n\nThe hidden words\n"));
    select({note});
    // The selection reaches the editor late; the label is only meaningful once the editor holds
    // this note.
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == note; }));
    EXPECT_TRUE(showsLocked(AppTestSupport::hostOf<EditorViewController>(controller())));

    for (const char *wrong : {"", "wrong"}) {
        SCOPED_TRACE(wrong);
        AppTestSupport::hostOf<EditorViewController>(controller()).unLock({note});
        answer(prompt(), QString::fromUtf8(wrong));
        // Nothing is said about a wrong password.
        EXPECT_TRUE(noPrompt());
        EXPECT_TRUE(note->isEncryptedAndLocked());
        EXPECT_TRUE(showsLocked(AppTestSupport::hostOf<EditorViewController>(controller())));
    }
    AppTestSupport::hostOf<EditorViewController>(controller()).unLock({note});
    answer(prompt(), QStringLiteral("right"));
    // Waits for the editor and not for the note, because the text compared below is there only
    // after the editor has been refreshed.
    ASSERT_TRUE(waitUntil([&] { return !showsLocked(AppTestSupport::hostOf<EditorViewController>(controller())); }));
    EXPECT_TRUE(note->isUnlocked());
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->toPlainText().contains(QStringLiteral("The hidden words")));
    AppTestSupport::hostOf<EditorViewController>(controller()).lockUnlocked({note});
    EXPECT_TRUE(showsLocked(AppTestSupport::hostOf<EditorViewController>(controller())));
}

// An open pack turns plain at once, since its password is still in memory. A locked one has to be
// opened through the prompt first, after which the editor shows its text.
TEST_F(Locking, RemovingTheEncryptionAsksOnlyForLockedPacks) {
    const auto open = pack(QStringLiteral("Open to plain"), QStringLiteral("p"), true);
    select({open});
    AppTestSupport::hostOf<EditorViewController>(controller()).removeNoteEncryption(nullptr);
    EXPECT_TRUE(noPrompt());
    EXPECT_FALSE(open->isEncrypted());

    const auto one = pack(QStringLiteral("One pack"), QStringLiteral("p"), false,
                          QStringLiteral("# One pack\n\nNow readable\n"));
    select({one});
    // The label has to be seen first, so that its disappearance further down is a real change.
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == one && showsLocked(AppTestSupport::hostOf<EditorViewController>(controller())); }));
    AppTestSupport::hostOf<EditorViewController>(controller()).removeNoteEncryption(nullptr);
    answer(prompt(), QStringLiteral("p"));
    ASSERT_TRUE(waitUntil([&] { return !one->isEncrypted(); }));
    EXPECT_TRUE(noPrompt());
    ASSERT_TRUE(waitUntil([&] { return !showsLocked(AppTestSupport::hostOf<EditorViewController>(controller())); }));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->toPlainText().contains(QStringLiteral("Now readable")));

    // Two locked packs with the same password need one answer: both turn plain and no second sheet
    // follows.
    const auto second = pack(QStringLiteral("Pack two"), QStringLiteral("p"));
    const auto first = pack(QStringLiteral("Pack one"), QStringLiteral("p"));
    select({first, second});
    AppTestSupport::hostOf<EditorViewController>(controller()).removeNoteEncryption(nullptr);
    answer(prompt(), QStringLiteral("p"));
    ASSERT_TRUE(waitUntil([&] { return !first->isEncrypted() && !second->isEncrypted(); }));
    EXPECT_TRUE(noPrompt());
}

// Opening a locked note in its own window is enough to bring up the prompt; no command is given
// here. The sheet belongs to that window, and its lock button changes with the state of the note.
TEST_F(Locking, ALockedNoteOpenedInItsWindowAsksAtOnce) {
    const auto note = pack(QStringLiteral("Window pack"), QStringLiteral("w"));
    NoteViewController &window = open(note);
    // QIcon has no equality operator, so both icons are drawn at 16 by 16 and their pixels are
    // compared.
    EXPECT_EQ(window.lockButton()->icon().pixmap(16, 16).toImage(),
              TitleBarIcons::lock(true).pixmap(16, 16).toImage());
    QDialog *sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), window.window());
    answer(sheet, QStringLiteral("w"));
    ASSERT_TRUE(waitUntil([&] { return note->isUnlocked() && !showsLocked(window); }));
    EXPECT_EQ(window.lockButton()->icon().pixmap(16, 16).toImage(),
              TitleBarIcons::lock(false).pixmap(16, 16).toImage());
    AppTestSupport::hostOf<EditorViewController>(controller()).lockUnlocked({note});
}

// Runs the same two commands from the sidebar, the main editor, the list and a note window, and
// checks that the focus or the active window decides what they act on.
TEST_F(Locking, TheLockItemsFollowTheFocus) {
    const auto note = pack(QStringLiteral("Focus pack"), QStringLiteral("f"), true);
    select({note});
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == note; }));

    // The sidebar's own command: the folder, not the selected note, is asked about.
    outline().setFocus(Qt::OtherFocusReason);
    AppTestSupport::hostOf<EditorViewController>(controller()).qrToggleLockItem(nullptr);
    QDialog *sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(button(sheet, "Cancel"), Qt::LeftButton);
    EXPECT_TRUE(note->isUnlocked());
    activate(s_window->window());

    // The main window's editor locks but does not decrypt.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->setFocus(Qt::OtherFocusReason);
    AppTestSupport::hostOf<EditorViewController>(controller()).qrDecryptItem(nullptr);
    EXPECT_TRUE(noPrompt());
    EXPECT_TRUE(note->isUnlocked());
    AppTestSupport::hostOf<EditorViewController>(controller()).qrToggleLockItem(nullptr);
    EXPECT_TRUE(note->isEncryptedAndLocked());

    ASSERT_TRUE(note->unLock(QStringLiteral("f")));
    // select() moves the focus from the editor to the list, so the toggle is now tried from there.
    select({note});
    AppTestSupport::hostOf<EditorViewController>(controller()).qrToggleLockItem(nullptr);
    EXPECT_TRUE(note->isEncryptedAndLocked());

    // A key note window acts on its own note.
    const auto shown = pack(QStringLiteral("Window focus"), QStringLiteral("f"), true);
    NoteViewController &window = open(shown);
    activate(window.window());
    // In a note window the decrypt command does work, where the main window's editor ignored it.
    // The note still selected in the main list must stay locked.
    window.qrDecryptItem(nullptr);
    EXPECT_TRUE(noPrompt());
    EXPECT_FALSE(shown->isEncrypted());
    EXPECT_TRUE(note->isEncryptedAndLocked());
}

TEST_F(Locking, RenamingAnUnlockedNoteLocksItFirst) {
    const auto note = pack(QStringLiteral("Before rename"), QStringLiteral("r"), true);
    select({note});
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == note; }));
    // A free-standing field wired to the controller by hand. Calling textDidEndEditing() stands
    // for the end of typing, so neither focus nor key events are needed.
    TitleTextField title;
    title.host = &AppTestSupport::hostOf<EditorViewController>(controller());
    title.editModeOn();
    title.setText(QStringLiteral("After rename"));
    title.textDidEndEditing();
    EXPECT_TRUE(note->isEncryptedAndLocked());
    // The pack keeps its extension; only the base name follows the title.
    EXPECT_EQ(note->url().fileName(), QStringLiteral("After rename.etp"));
    EXPECT_TRUE(note->unLock(QStringLiteral("r")));
    EXPECT_TRUE(note->lock());
}

// A controller without a window has nothing to attach a sheet to, so neither form of the prompt
// may open or call back. noPrompt() idles first, which gives a late callback time to show up
// before `called` is read.
TEST_F(Locking, APromptWithoutAWindowShowsNothing) {
    EditorViewController bare;
    bool called = false;
    bare.getMasterPassword(true, [&called](const QString &) { called = true; });
    bare.getMasterPassword(false, [&called](const QString &) { called = true; });
    EXPECT_TRUE(noPrompt());
    EXPECT_FALSE(called);
}

TEST_F(Locking, ScreenshotOfTheEncryptionPromptOverANoteWindow) {
    const auto note = plain(QStringLiteral("Travel plans"), QStringLiteral("Trains to the coast.\n"));
    NoteViewController &window = open(note);
    window.window()->resize(640, 420);
    activate(window.window());
    window.toggleNotesLock(&window);
    QDialog *sheet = prompt();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), window.window());
    QTest::keyClicks(field(sheet, "password"), QStringLiteral("secret"));
    // The sheet has to be on screen before it is grabbed, so that its layout is final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // A sheet hangs from the top of its window.
    QPixmap shot = window.window()->grab();
    QPainter painter(&shot);
    const QPixmap prompt = sheet->grab();
    // grab() draws one window at a time, so the sheet is laid over the picture by hand, centred at
    // the top edge. In a window 640 wide, a sheet of 300 would start at (640 - 300) / 2 = 170.
    painter.drawPixmap((shot.width() - prompt.width()) / 2, 0, prompt);
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/encryption-prompt.png")));
    QTest::mouseClick(button(sheet, "Cancel"), Qt::LeftButton);
    EXPECT_FALSE(note->isEncrypted());
}

} // namespace

TEST_F(Locking, WhatWasTypedJustBeforeTheLockIsInThePack) {
    const auto note = pack(QStringLiteral("Typed late"), QStringLiteral("k"), true, QStringLiteral("# Typed late\n\nWords\n"));
    select({note});
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == note; }));
    EditTextView &editor = *AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor();
    // Saved after a pause in typing, as a very long note is.
    const qsizetype savesFrom = std::exchange(editor.savesAfterPauseFrom, 1);
    editor.setReadOnly(false);
    editor.setSelectedRange(TextRange(int(editor.textStorage()->length()), 0));
    QTest::keyClicks(&editor, QStringLiteral("late"));
    // Confirms that the typing is still waiting to be saved; otherwise the lock would have nothing
    // to rescue.
    ASSERT_TRUE(editor.hasUnsavedTyping());
    AppTestSupport::hostOf<EditorViewController>(controller()).lockUnlocked({note});
    // Put back ahead of the assertions below, which may leave the test early.
    editor.savesAfterPauseFrom = savesFrom;
    ASSERT_TRUE(note->isEncryptedAndLocked());
    ASSERT_TRUE(note->unLock(QStringLiteral("k")));
    // "late" was typed at the very end, after the final line break of "Words\n", so the reopened
    // pack has to end in "Words\nlate".
    EXPECT_TRUE(note->contentString().endsWith(QStringLiteral("Words\nlate"))) << note->contentString().toStdString();
    AppTestSupport::hostOf<EditorViewController>(controller()).lockUnlocked({note});
}
