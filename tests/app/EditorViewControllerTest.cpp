/*
 * Checks how edits, focus, titles, locks and the note list work together across the main window
 * and separate note windows. An edit reaches the editor's controller, which has the plain writer
 * save the note, restarts the timer that ends a typing step and queues the note for a delayed row
 * update. Tests drain the writer or call the delayed work themselves rather than wait for the long
 * timers. Storage, settings, the list of note windows and the remembered commit are shared by all
 * tests, so the fixture's teardown closes leftover windows, removes the writer's pause and runs
 * waiting row updates.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/GitWork.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/Preferences/SettingsHost.h"
#include "app/View/TitleTextField.h"
#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarHost.h"
#include "app/View/TitleBarView.h"
#include "core/Business/SortBy.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Git/Commit.h"
#include "core/Git/OID.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QThread>
#include <QUuid>

#include <atomic>

namespace Key = AttributedStringKey;
using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using EditorTestSupport::folder;
using EditorTestSupport::noteWith;

namespace {

class EditorViewControllerTest : public EditorTestSupport::MainWindowFixture {
protected:
    void TearDown() override {
        // Walks a copy, because closing a window takes its entry out of the original list.
        for (const QPointer<EditorViewController> &controller : QList(AppDelegate::noteWindows)) {
            if (auto *window = qobject_cast<NoteViewController *>(controller.data()))
                window->window()->close();
        }
        // An entry may leave the list only after close() has returned, so the list is waited for
        // before the shared state is reset.
        ASSERT_TRUE(waitUntil([] { return AppDelegate::noteWindows.isEmpty(); }));
        // A pause left in place would go on running after the writes of later tests.
        Storage::shared().setWriterPause({});
        // Row updates still waiting for their timer go now, not into the next test.
        AppTestSupport::updateTableViews(controller());
        MainWindowFixture::TearDown();
    }

    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(controller()); }

    // The note window opened last, once its deferred focus step has run.
    static NoteViewController &open(const std::shared_ptr<Note> &note, bool preview = false) {
        editorController().openInNewWindow(note, std::nullopt, preview);
        // A new window goes to the front of the list, so the first entry is the one just opened.
        auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->window()));
        // Without this wait the late focus step could take the focus away from whatever the test
        // focuses next.
        EXPECT_TRUE(waitUntil([window] { return window->window()->focusWidget() == window->editorView(); }));
        return *window;
    }
    // Which window is key decides where commands go and whether the main editor is refilled, and
    // activation may take effect late, so it is waited for.
    static void activate(QWidget *window) {
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    }
    // Typing also makes the editor's window the key one. A test that needs another key window has
    // to activate it after typing, not before.
    static void type(EditTextView &editor, const QString &keys) {
        activate(editor.window());
        editor.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&editor, keys);
    }
    // Icons have no comparison of their own, so they are compared by their pixels at one fixed
    // size.
    static QImage image(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }
};

// Counts the writes of the plain writer: each write pauses once after it.
struct WriteCounter {
    // Atomic because the pause may run on the writer's thread while the test reads the count.
    std::atomic<int> writes = 0;
    WriteCounter() {
        // Writes asked for before are not this count's.
        settled();
        Storage::shared().setWriterPause([this] { ++writes; });
    }
    // The pause holds a pointer to this counter, so it must be removed before the counter goes.
    ~WriteCounter() { Storage::shared().setWriterPause({}); }
    // The count is final only after this call, as a write may still be queued when the edit
    // returns.
    void settled() { Storage::shared().plainWriter.waitUntilAllOperationsAreFinished(); }
};

} // namespace

// Makes the same one-character edit under three conditions and compares every side effect: the
// write, the file, the timer, the remembered commit, the search highlights and the mark of the
// editor edited last.
TEST_F(EditorViewControllerTest, AnEditSavesMarksClearsAndRestartsTheUndoTimer) {
    struct Case {
        const char *name;
        bool mainWindow;
        bool editable;
        bool saves;
        bool timer;
    };
    // Without a main window the edit changes the text and nothing else. A read-only editor still
    // drops the remembered commit and restarts the timer, but neither saves nor clears highlights.
    // An editable one does all of it.
    const QList<Case> cases = {
        {"without a main window", false, true, false, false},
        {"read-only", true, false, false, true},
        {"editable", true, true, true, true},
    };
    UserDefaultsManagement::setSearchHighlight(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = noteWith(QStringLiteral("Edited.md"), "milk and honey\n");
        editor().fill(note, false, false);
        TextStorage &text = *editor().textStorage();
        const QColor before(Qt::cyan);
        // Colours only the first two letters of "milk", so that the highlight laid over the whole
        // word covers both coloured and plain text.
        text.addAttribute(Key::backgroundColor, before, TextRange(0, 2));
        text.highlightKeyword(QStringLiteral("milk"));
        text.highlightKeyword(QStringLiteral("honey"));
        editor().setReadOnly(!c.editable);
        // Stopped first, so that a running timer afterwards can only come from this edit.
        editorController().breakUndoTimer.stop();
        // An empty commit is enough, since the test looks only at whether the pointer is cleared.
        GitWork::prevCommit = std::make_shared<Commit>(nullptr, CommitPointer(), OID());
        // Every editor starts out marked, so the check below shows that the edit also takes the
        // mark from the others.
        for (EditTextView *other : AppDelegate::getEditTextViews())
            other->isLastEdited = true;

        WriteCounter counter;
        // The pointer is missing only during the edit. The change is handled inside
        // replaceCharacters, so it can be put back right after, before anything else asks for it.
        MainWindowController *main = AppDelegate::mainWindowController;
        if (!c.mainWindow)
            AppDelegate::mainWindowController = nullptr;
        // The text has 15 characters, the last a line break, so the insertion at 14 gives "milk
        // and honey!" with the break still after it.
        text.replaceCharacters(TextRange(text.length() - 1, 0), QStringLiteral("!"));
        AppDelegate::mainWindowController = main;
        counter.settled();

        EXPECT_EQ(counter.writes, c.saves ? 1 : 0);
        EXPECT_EQ(NoteTestSupport::readAll(note->url().toLocalFile()),
                  c.saves ? QByteArray("milk and honey!\n") : QByteArray("milk and honey\n"));
        EXPECT_EQ(editorController().breakUndoTimer.isActive(), c.timer);
        if (c.timer) {
            // In milliseconds, so a typing step ends after a pause of 30 seconds.
            EXPECT_EQ(editorController().breakUndoTimer.interval(), 30000);
        }
        EXPECT_EQ(GitWork::prevCommit == nullptr, c.mainWindow);
        const AttributedString &styled = text.attributedString();
        // The highlights stay in both cases that do not save.
        EXPECT_EQ(styled.attribute(Key::highlight, 0).isValid(), !c.saves);
        if (c.saves) {
            // Clearing a highlight restores what was under it: letter 0 gets its own colour back,
            // and letter 3, the "k", had none. Position 10 lies in "honey", which shows that every
            // found word is cleared and not just the first.
            EXPECT_EQ(styled.attribute(Key::backgroundColor, 0).value<QColor>(), before);
            EXPECT_FALSE(styled.attribute(Key::backgroundColor, 3).isValid());
            EXPECT_FALSE(styled.attribute(Key::highlight, 10).isValid());
            EXPECT_TRUE(editor().isLastEdited);
            for (EditTextView *other : AppDelegate::getEditTextViews())
                EXPECT_EQ(other->isLastEdited, other == &editor());
        }
        GitWork::prevCommit.reset();
    }
}

TEST_F(EditorViewControllerTest, AnEditRefilledBeforeItsWriteRunsIsStillShown) {
    // Each write waits a while, as the writer does after every write.
    Storage::shared().setWriterPause([] { QThread::msleep(300); });
    const auto note = noteWith(QStringLiteral("Quick.md"), "one\n");
    editor().fill(note, false, false);
    // Position 3 is after "one" and before the line break, so the typed words join the first line.
    editor().setSelectedRange(TextRange(3, 0));
    type(editor(), QStringLiteral(" two"));
    type(editor(), QStringLiteral(" three"));
    // The pauses hold back the later writes, so the file may still have an older text here. The
    // refill must show the note's current text, or the last words typed would vanish from the
    // editor.
    editorController().refillEditArea(false);
    EXPECT_EQ(editor().textStorage()->string(), QStringLiteral("one two three\n"));
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(NoteTestSupport::readAll(note->url().toLocalFile()), "one two three\n");
}

// Types "abc", asks for the step to end, types "def" and undoes once. If the step did end, the
// undo removes only "def" and leaves "abc"; if not, all six letters are one step and the text
// becomes empty.
TEST_F(EditorViewControllerTest, APauseEndsTheTypingStepUnlessThePageOrNothingEditableIsShown) {
    struct Case {
        const char *name;
        std::function<void()> during;
        std::function<void()> after;
        const char *afterOneUndo;
    };
    const QList<Case> cases = {
        {"typing", [] {}, [] {}, "abc"},
        {"shown as a page", [] { editor().changePreviewState(true); }, [] { editor().changePreviewState(false); }, ""},
        {"read-only", [] { editor().setReadOnly(true); }, [] { editor().setReadOnly(false); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = noteWith(QStringLiteral("Pause.md"), "");
        editor().fill(note, false, false);
        type(editor(), QStringLiteral("abc"));
        c.during();
        // Called directly, so the test does not sit through the timer's 30 seconds.
        editorController().breakUndo();
        // Makes the text editable again before typing goes on; only the moment of breakUndo
        // differs between the cases.
        c.after();
        type(editor(), QStringLiteral("def"));
        ASSERT_EQ(editor().textStorage()->string(), QStringLiteral("abcdef"));
        QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor().textStorage()->string(), QString::fromUtf8(c.afterOneUndo));
    }
}

TEST_F(EditorViewControllerTest, TitlesShowTheFolderPathAndTheName) {
    const auto notes = folder(QStringLiteral("Notes"));
    const auto work = folder(QStringLiteral("Work"), notes);
    // A bare UUID says nothing to a reader, so the title of such a note ends with its folder.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    NoteViewController &window = open(noteWith(work, uuid + QStringLiteral(".md"), "x\n"));
    EXPECT_EQ(window.titleTextField()->text(), QStringLiteral("Notes \u203A Work"));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Notes \u203A Work"));

    // The title follows the note handed in, here a different one from the note the window shows,
    // and leaves out the file extension.
    window.updateTitle(noteWith(work, QStringLiteral("Plan.md"), "x\n"));
    EXPECT_EQ(window.titleTextField()->text(), QStringLiteral("Notes \u203A Work \u203A Plan"));
    EXPECT_EQ(window.window()->windowTitle(), window.titleTextField()->text());

    // Both names belong to the whole application, so they are kept here and set back below.
    const QString display = QGuiApplication::applicationDisplayName();
    const QString name = QCoreApplication::applicationName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quirnel Notes"));
    window.dropTitle();
    EXPECT_EQ(window.titleTextField()->text(), QStringLiteral("Quirnel Notes"));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Quirnel Notes"));
    // Qt returns the application name when no display name is set, so both must be empty before
    // the built-in "Quirnel" is reached.
    QGuiApplication::setApplicationDisplayName(QString());
    QCoreApplication::setApplicationName(QString());
    window.dropTitle();
    EXPECT_EQ(window.titleTextField()->text(), QStringLiteral("Quirnel"));
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setApplicationDisplayName(display);

    // The main window has no title field yet: nothing to show.
    editorController().updateTitle(noteWith(work, QStringLiteral("Plan.md"), "x\n"));
}

TEST_F(EditorViewControllerTest, CommandsActOnTheKeyWindowsNotes) {
    const auto in = NoteTestSupport::registeredFolder();
    QList<std::shared_ptr<Note>> listed;
    for (const char *name : {"One.md", "Two.md", "Three.md"})
        listed.append(noteWith(in, QString::fromUtf8(name), "text\n"));
    Storage::shared().add(listed);
    // The notes just added come into the list by rebuilding the search query first and the table
    // from it afterwards.
    hostOf<SettingsHost>(controller()).buildSearchQuery();
    hostOf<SettingsHost>(controller()).updateTable();
    NotesTableView &list = *widgets().noteListView();
    // The list has its own sort order, so the rows are looked up and sorted rather than assumed to
    // follow the order of creation.
    QList<int> rows;
    for (const auto &note : listed)
        rows.append(*list.getIndex(note));
    std::sort(rows.begin(), rows.end());
    list.selectRowIndexes(rows, false);
    const auto selected = list.getSelectedNotes();
    ASSERT_TRUE(selected && selected->size() == 3);

    const auto own = noteWith(QStringLiteral("Own.md"), "own\n");
    NoteViewController &window = open(own);
    activate(window.window());
    // The main controller is asked, and three rows are still selected in the list, yet the answer
    // is the key window's own note.
    EXPECT_EQ(editorController().getSelectedNotes(), QList<std::shared_ptr<Note>>{own});
    EXPECT_EQ(window.getSelectedNote(), own);
    // Find commands go to the key window's editor, whichever controller gets them.
    QAction find;
    find.setData(1);
    editorController().textFinder(&find);
    EXPECT_TRUE(window.editorView()->isFindBarVisible());
    EXPECT_FALSE(editor().isFindBarVisible());
    window.cancelTextSearch();
    EXPECT_FALSE(window.editorView()->isFindBarVisible());

    activate(EditorTestSupport::MainWindowFixture::window().window());
    // The other way round: with the main window key, even the note window's controller answers
    // with the list's selection, and its single note is the first of them.
    EXPECT_EQ(window.getSelectedNotes(), selected);
    EXPECT_EQ(window.getSelectedNote(), selected->first());

    // A window that is neither the main one nor a note's has no notes to act on. The answer is
    // then no list at all, not an empty one.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    settings.show();
    activate(&settings);
    EXPECT_EQ(editorController().getSelectedNotes(), std::nullopt);
    EXPECT_EQ(editorController().getSelectedNote(), nullptr);

    // The library outlives the test, so the selection and the notes are taken out again.
    list.selectRowIndexes({}, false);
    Storage::shared().removeBy(listed);
}

TEST_F(EditorViewControllerTest, FocusGoesToAnEditableTextOnly) {
    const auto in = NoteTestSupport::registeredFolder();
    const auto listed = noteWith(in, QStringLiteral("Listed.md"), "listed\n");
    Storage::shared().add(listed);
    hostOf<SettingsHost>(controller()).buildSearchQuery();
    hostOf<SettingsHost>(controller()).updateTable();
    activate(window().window());
    // The focus starts in the search field, so that a refused request can be told by the focus
    // still being there.
    widgets().searchTextField()->setFocus();
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == widgets().searchTextField(); }));

    editor().changePreviewState(true);
    editor().fill(listed, false, false);
    hostOf<MainWindowHost>(controller()).focusEditArea();
    EXPECT_EQ(QApplication::focusWidget(), widgets().searchTextField()) << "a page";
    editor().changePreviewState(false);

    const auto unlocked = noteWith(QStringLiteral("Unlocked.md"), "open now\n");
    // A decrypted source makes the note count as an encrypted one that is open, with no real
    // container or password needed. The note's own file serves as that source.
    unlocked->setDecryptedTemporarySrc(unlocked->url());
    editor().fill(unlocked, false, false);
    hostOf<MainWindowHost>(controller()).focusEditArea();
    EXPECT_EQ(QApplication::focusWidget(), widgets().searchTextField()) << "an encrypted note";

    widgets().noteListView()->setSelected(listed);
    ASSERT_TRUE(waitUntil([&] { return widgets().noteListView()->getSelectedNote() == listed; }));
    editor().fill(listed, false, false);
    // Starts from a read-only editor with the placeholder label showing: focusing must undo both,
    // since this note is selected, plain and shown as text.
    editor().setReadOnly(true);
    editorController().nonSelectedLabel()->show();
    hostOf<MainWindowHost>(controller()).focusEditArea();
    EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
    EXPECT_TRUE(editor().isEditable());
    EXPECT_FALSE(editorController().nonSelectedLabel()->isVisible());

    widgets().noteListView()->selectRowIndexes({}, false);
    Storage::shared().removeBy({listed});
}

TEST_F(EditorViewControllerTest, EveryEditorOfANoteIsRefilledOrClosedTogether) {
    const auto shared = noteWith(QStringLiteral("Shared.md"), "before\n");
    const auto other = noteWith(QStringLiteral("Other.md"), "other\n");
    editor().fill(shared, false, false);
    NoteViewController &first = open(shared);
    NoteViewController &second = open(shared);
    NoteViewController &unrelated = open(other);
    EXPECT_EQ(AppDelegate::noteWindows.size(), 3);
    // Three windows were opened in the order first, second, unrelated, so index 1 is the second.
    EXPECT_EQ(AppDelegate::noteWindows.at(1).data(), &second) << "newest first";

    // Changing the note's content leaves its editors as they are until the reload, so the old text
    // would show in any editor that was passed over.
    shared->setContent(AttributedString(QStringLiteral("after\n")));
    // The unrelated note changes as well. Its window must go on showing the old text, which proves
    // that the reload touches only editors of the given note.
    other->setContent(AttributedString(QStringLiteral("changed meanwhile\n")));
    editorController().reloadAllOpenedWindows(shared);
    for (EditTextView *shown : {&editor(), first.editorView(), second.editorView()})
        EXPECT_EQ(shown->textStorage()->string(), QStringLiteral("after\n"));
    EXPECT_EQ(unrelated.editorView()->textStorage()->string(), QStringLiteral("other\n"));
    EXPECT_EQ(image(first.lockButton()->icon()), image(TitleBarIcons::lock(false)));
    EXPECT_EQ(image(widgets().lockButton()->icon()), image(TitleBarIcons::lock(false)));

    // Locked now: each window of the note shows the closed lock, the main window's too.
    shared->setContainer(NoteContainer::encryptedTextPack);
    editorController().reloadAllOpenedWindows(shared);
    for (NoteViewController *window : {&first, &second})
        EXPECT_EQ(image(window->lockButton()->icon()), image(TitleBarIcons::lock(true)));
    EXPECT_EQ(image(widgets().lockButton()->icon()), image(TitleBarIcons::lock(true)));
    EXPECT_EQ(image(unrelated.lockButton()->icon()), image(TitleBarIcons::lock(false)));
    shared->setContainer(NoteContainer::none);

    // The main editor shows the same note, but only separate note windows are closed; the main
    // window stays.
    hostOf<SidebarHost>(controller()).closeAllOpenedWindows(shared);
    ASSERT_TRUE(waitUntil([] { return AppDelegate::noteWindows.size() == 1; }));
    EXPECT_EQ(AppDelegate::noteWindows.first().data(), &unrelated);
    EXPECT_TRUE(EditorTestSupport::MainWindowFixture::window().window()->isVisible());
}

TEST_F(EditorViewControllerTest, TheMainTitleBarHasTheLockOfItsNote) {
    QToolButton *lock = widgets().lockButton();
    ASSERT_NE(lock, nullptr);
    activate(window().window());
    // The pointer comes over the title bar from the editor, as a person moves it.
    const auto hover = [&] {
        // Starting from the editor each time makes the pointer enter the title bar anew, which is
        // when the lock is shown or refreshed.
        QTest::mouseMove(&editor(), QPoint(40, 40));
        QTest::mouseMove(widgets().titleBar(), QPoint(20, widgets().titleBar()->height() / 2));
        AppTestSupport::nextTurnsRan();
    };

    // Without a note there is nothing to lock.
    editor().clear();
    hover();
    EXPECT_FALSE(lock->isVisible());

    const auto in = NoteTestSupport::registeredFolder();
    const auto listed = noteWith(in, QStringLiteral("Lockable.md"), "# Lockable\n\nplain for now\n");
    Storage::shared().add(listed);
    hostOf<SettingsHost>(controller()).buildSearchQuery();
    hostOf<SettingsHost>(controller()).updateTable();
    widgets().noteListView()->setSelected(listed);
    // Selecting the row fills the editor, and the lock depends on the editor's note, so the test
    // waits for that before it hovers.
    ASSERT_TRUE(waitUntil([&] { return editor().note == listed; }));
    hover();
    EXPECT_TRUE(lock->isVisible());
    EXPECT_EQ(image(lock->icon()), image(TitleBarIcons::lock(false)));
    // Nothing is reloaded after the change, so the new icon has to come from the next hover.
    listed->setContainer(NoteContainer::encryptedTextPack);
    hover();
    EXPECT_EQ(image(lock->icon()), image(TitleBarIcons::lock(true)));
    // Plain again before the click, as the prompt checked below is the one for encrypting.
    listed->setContainer(NoteContainer::none);

    // A click locks the note: a plain one asks for the password to encrypt it with.
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return editorController().currentAlert() && editorController().currentAlert()->isVisible(); }, 3000));
    EXPECT_EQ(editorController().currentAlert()->objectName(), QStringLiteral("masterPasswordPrompt"));
    // Turning the prompt down must leave the note as it was.
    editorController().currentAlert()->reject();
    AppTestSupport::idleFor(50);
    EXPECT_FALSE(listed->isEncrypted());

    widgets().noteListView()->selectRowIndexes({}, false);
    Storage::shared().removeBy(listed);
}

// Both windows show the same note, so the list has to drop the window that closed and not every
// entry for that note. The reload at the end shows that the remaining window is still found.
TEST_F(EditorViewControllerTest, ClosingOneWindowOfANoteLeavesTheOtherListed) {
    const auto note = noteWith(QStringLiteral("Twice.md"), "first\n");
    NoteViewController &older = open(note);
    NoteViewController &newer = open(note);
    newer.window()->close();
    ASSERT_TRUE(waitUntil([] { return AppDelegate::noteWindows.size() == 1; }));
    EXPECT_EQ(AppDelegate::noteWindows.first().data(), &older);
    note->setContent(AttributedString(QStringLiteral("second\n")));
    editorController().reloadAllOpenedWindows(note);
    EXPECT_EQ(older.editorView()->textStorage()->string(), QStringLiteral("second\n"));
}

TEST_F(EditorViewControllerTest, EachNoteWindowUndoesOnlyItsOwnEdits) {
    // The texts have no line break at the end, so position 3 is the very end of each.
    NoteViewController &one = open(noteWith(QStringLiteral("One.md"), "one"));
    NoteViewController &two = open(noteWith(QStringLiteral("Two.md"), "two"));
    EXPECT_FALSE(one.editorView()->allowsNonContiguousLayout()) << "a note window lays out contiguously";
    one.editorView()->setSelectedRange(TextRange(3, 0));
    type(*one.editorView(), QStringLiteral(" more"));
    two.editorView()->setSelectedRange(TextRange(3, 0));
    type(*two.editorView(), QStringLiteral(" also"));

    activate(one.window());
    one.editorView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == one.editorView(); }));
    // The undo group belongs to the main window, but its active stack follows the focused editor,
    // in a note window too.
    EXPECT_EQ(window().undoGroup().activeStack(), one.editorUndoManager());
    // Takes back " more" as one step, although " also" was typed later in the other window. With a
    // shared stack the later edit would have gone first.
    window().undoGroup().undo();
    EXPECT_EQ(one.editorView()->textStorage()->string(), QStringLiteral("one"));
    EXPECT_EQ(two.editorView()->textStorage()->string(), QStringLiteral("two also"));

    // With the title field focused the window offers no undo.
    one.titleTextField()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == one.titleTextField(); }));
    // With no stack to offer, an undo from the title field cannot change the note's text behind
    // it.
    EXPECT_EQ(one.windowWillReturnUndoManager(), nullptr);
    EXPECT_EQ(window().undoGroup().activeStack(), nullptr);
}

TEST_F(EditorViewControllerTest, AResizeKeepsTheMarginsAndRendersOnlyAShownPage) {
    UserDefaultsManagement::setLineWidth(500);
    NoteViewController &window = open(noteWith(QStringLiteral("Resized.md"), "text\n"));
    window.window()->resize(1000, 600);
    // Waits for both halves: the margin is worked out from the new width, and the layout has taken
    // it over. A view 1000 wide with lines of 500 gets (1000 - 500) / 2 = 250 on each side.
    ASSERT_TRUE(waitUntil([&] {
        return window.editorView()->layoutManager()->textContainerInset().width() == window.editorView()->getInsetWidth() &&
               window.editorView()->getInsetWidth() == (window.editorView()->width() - 500) / 2.0;
    }));
    EXPECT_EQ(window.editorView()->layoutManager()->textContainerInset().width(), window.editorView()->getInsetWidth());
    EXPECT_EQ(window.editorView()->getInsetWidth(), (window.editorView()->width() - 500) / 2.0);
    EXPECT_FALSE(window.previewResizeTimer.isActive()) << "text shown";

    window.editorView()->changePreviewState(true);
    window.window()->resize(900, 600);
    // The resize does not render the page at once but starts a 100 ms timer; with the text
    // showing, the same timer stayed off.
    EXPECT_TRUE(window.previewResizeTimer.isActive());
    EXPECT_EQ(window.previewResizeTimer.interval(), 100);
    // The line width is a setting shared with later tests, so the narrow value must not stay.
    UserDefaultsManagement::setLineWidth(1000);
}

TEST_F(EditorViewControllerTest, AnEditedNoteWhoseFolderVanishedReportsItsWriteError) {
    const auto gone = folder();
    const auto note = noteWith(gone, QStringLiteral("Gone.md"), "text\n");
    editor().fill(note, false, false);
    // The folder goes after the note is loaded into the editor, so typing still works in memory
    // and only the write fails.
    QDir(gone->url.toLocalFile()).removeRecursively();
    editor().setSelectedRange(TextRange(4, 0));
    type(editor(), QStringLiteral("!"));
    EXPECT_EQ(editor().textStorage()->string(), QStringLiteral("text!\n"));
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    // The write fails in the background and the error is kept on the note, so it can be read only
    // after the writer is done.
    EXPECT_TRUE(note->lastSaveError().has_value());
}

// Three notes of the library, newest first; the last one is shown in the main editor.
TEST_F(EditorViewControllerTest, TheListFollowsEdits) {
    ViewController &main = controller();
    EditorViewController &editing = editorController();
    SettingsHost &settings = hostOf<SettingsHost>(main);
    NotesTableView &table = *widgets().noteListView();
    // Sorts by the time of the last change with the newest on top, so an edit gives a note a
    // reason to move up.
    UserDefaultsManagement::setSort(SortBy::modificationDate);
    UserDefaultsManagement::setSortDirection(true);
    const auto in = NoteTestSupport::registeredFolder();
    QList<std::shared_ptr<Note>> notes;
    for (int number = 0; number < 3; ++number) {
        auto note = noteWith(in, QStringLiteral("Follow %1.md").arg(number), "follow\n");
        note->load(true);
        // Gives the notes ages of one, two and three hours, so Follow 0 is on top and Follow 2
        // lowest.
        note->setModifiedLocalAt(QDateTime::currentDateTime().addSecs(-3600 * (number + 1)));
        notes.append(note);
    }
    Storage::shared().add(notes);
    widgets().searchTextField()->setText(QStringLiteral("Follow"));
    settings.buildSearchQuery();
    settings.updateTable();
    widgets().searchTextField()->clear();
    settings.buildSearchQuery();
    settings.updateTable();
    // A note that is not listed gives -1. Only the order among the three is compared, so other
    // notes in the list do no harm.
    const auto row = [&](int number) { return table.getIndex(notes.at(number)).value_or(-1); };
    ASSERT_LT(row(0), row(1));
    ASSERT_LT(row(1), row(2));

    // Counting both signals tells a row that moved from a table that was rebuilt, which would give
    // the same order.
    int moves = 0;
    int resets = 0;
    const auto moved = QObject::connect(table.model(), &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    const auto reset = QObject::connect(table.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    table.selectRowIndexes({row(2)}, false);
    ASSERT_EQ(editor().note, notes.at(2));

    // Five edits queue the note once and leave the list alone until the timer fires.
    editor().setSelectedRange(TextRange(0, 0));
    for (int edit = 0; edit < 5; ++edit) {
        type(editor(), QStringLiteral("x"));
        EXPECT_TRUE(editing.rowUpdaterTimer.isActive());
    }
    EXPECT_EQ(editing.rowUpdaterTimer.interval(), 1200);
    // The queue holds the note once, although five edits asked for an update.
    EXPECT_EQ(AppTestSupport::updateViews(main), QList<std::shared_ptr<Note>>{notes.at(2)});
    EXPECT_GT(row(2), row(0));
    // The timer is stopped and its work done by hand, so the update runs exactly once and at a
    // known moment.
    editing.rowUpdaterTimer.stop();
    AppTestSupport::updateTableViews(main);
    EXPECT_TRUE(AppTestSupport::updateViews(main).isEmpty());
    // The edited note passes Follow 0 by a single move. The selection goes with it and the row is
    // still in view, so the user does not lose the note being typed in.
    EXPECT_LT(row(2), row(0));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(table.getSelectedNotes().value_or(QList<std::shared_ptr<Note>>{}), QList<std::shared_ptr<Note>>{notes.at(2)});
    EXPECT_TRUE(table.viewport()->rect().intersects(table.visualRect(table.model()->index(row(2), 0))));

    // While a search is typed an edited note keeps its row.
    widgets().searchTextField()->setText(QStringLiteral("Follow"));
    settings.buildSearchQuery();
    settings.updateTable();
    table.selectRowIndexes({row(1)}, false);
    const int searchedRow = row(1);
    type(editor(), QStringLiteral("y"));
    editing.rowUpdaterTimer.stop();
    AppTestSupport::updateTableViews(main);
    // The note is now the newest and would go to the top without a search; staying put keeps
    // results from jumping while they are in use.
    EXPECT_EQ(row(1), searchedRow);
    EXPECT_EQ(moves, 1);
    widgets().searchTextField()->clear();
    settings.buildSearchQuery();
    settings.updateTable();
    QObject::disconnect(moved);
    QObject::disconnect(reset);

    // An edit in a note window refills the main editor only while the main window is not key
    // and its editor was not the one edited last.
    table.selectRowIndexes({row(0)}, false);
    ASSERT_EQ(editor().note, notes.at(0));
    NoteViewController &window = open(notes.at(0));
    window.editorView()->setSelectedRange(TextRange(0, 0));
    type(*window.editorView(), QStringLiteral("a"));
    // Typing made the note window key, so the main window is activated before the update runs.
    // Being key is enough to leave its editor alone.
    activate(editing.view()->window());
    editing.rowUpdaterTimer.stop();
    AppTestSupport::updateTableViews(main);
    EXPECT_EQ(editor().textStorage()->string(), QStringLiteral("follow\n")) << "its window is key";
    // Typing makes the note window key again and its editor the last one edited, so both
    // conditions for a refill hold. The main editor then gets both letters at once, the "a" passed
    // over before and the new "b".
    type(*window.editorView(), QStringLiteral("b"));
    editing.rowUpdaterTimer.stop();
    AppTestSupport::updateTableViews(main);
    EXPECT_EQ(editor().textStorage()->string(), QStringLiteral("abfollow\n"));
    editor().setSelectedRange(TextRange(0, 0));
    type(editor(), QStringLiteral("c"));
    // Here the note window is key, but the main editor was edited last, so its own text stays.
    activate(window.window());
    editing.rowUpdaterTimer.stop();
    AppTestSupport::updateTableViews(main);
    EXPECT_EQ(editor().textStorage()->string(), QStringLiteral("cabfollow\n"));
    // Waits for the queued writes, so that none of them runs on into the next test.
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
}

// Makes a picture of a note window for people to look at; the test itself checks only that the
// window opens and is shown. The text mixes headings, emphasis, code, a list and a quote so that
// their styles can be seen together.
TEST_F(EditorViewControllerTest, Screenshot) {
    const auto notes = folder(QStringLiteral("Notes"));
    const auto note = noteWith(folder(QStringLiteral("Recipes"), notes), QStringLiteral("Bread.md"),
                               "# Country bread\n\nA **slow** loaf with a *crisp* crust.\n\n"
                               "## Steps\n\n1. Mix flour and water\n2. Rest for `30` minutes\n3. Fold, then bake\n\n"
                               "> Good bread takes time.\n");
    NoteViewController &window = open(note);
    window.editorView()->setSelectedRange(TextRange(20, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    EditorTestSupport::shoot(*window.window(), QStringLiteral("note-window"));
}
