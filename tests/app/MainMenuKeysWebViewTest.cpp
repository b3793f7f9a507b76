// Every item of the main menu that has a key, pressed as a person presses it: once with a note
// window key and once with the main window key. Each row says what the key must do to the note
// of the window it was pressed in, and the menu's own validation decides what is allowed there.
// Under Xvfb: the preview rows show real pages.
#include "app/AppDelegate.h"
#include "app/Helpers/Printer.h"
#include "app/MainMenu.h"
#include "app/MainMenuHost.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowRequests.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorFindBar.h"
#include "app/View/EditorScrollView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/ProductAddresses.h"
#include "core/TextStorage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/app/View/PreviewWebViewSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/OpenedUrls.h"
#include "tests/support/SessionFileManager.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::idleFor;
using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

// The library root and the relative path are simply joined, so the relative part must bring its
// own leading slash, as in "/Work/Budget.md".
QString pathOf(const char *relative) {
    return SelectionLibrary::root() + QString::fromUtf8(relative);
}

// Garden and Budget both end in this line, and an unchanged note is recognised by its text ending
// in it, whatever stands above. The final newline counts: "xyz" typed at the end gives
// "wall.\nxyz", which no longer ends in the body, and so do the markers in "**Tomatoes** by the
// wall".
const QString body = QStringLiteral("Tomatoes by the wall and beans by the wall.\n");

// The window a row's key is pressed in, with its editor and the note it shows.
struct Target {
    // Chosen by the test loop, not read from the window. The rename row expects different results
    // for the two kinds of window, and otherEditor() uses it to find the opposite editor.
    bool noteWindow = false;
    // A note window goes once it is closed.
    QPointer<QWidget> window;
    // Guarded pointers, because some rows close the window they act on. text() dereferences the
    // editor unchecked, so a check that runs after a close must look at the window pointer
    // instead.
    QPointer<EditorViewController> controller;
    QPointer<EditTextView> editor;
    std::shared_ptr<Note> note;

    // Read anew from the text storage on each call, so the waiting checks see edits that arrive
    // after the key press.
    QString text() const { return editor->textStorage()->string(); }
    QString title() const { return note->getTitle().value_or(note->title()); }
};

// One key of the menu and what proves that it worked. The test loop calls ready(), then prepare if
// there is one, sends the key and calls check. An empty prepare is allowed, but check is called
// without a test and must be set.
struct Row {
    // The object name of the menu's QAction. item() finds the action by it, and the first test
    // compares these names with the keyed items of the menu bar.
    const char *item;
    QKeyCombination key;
    // Goes into the failure trace, so a failing row says in words what was expected of its key.
    const char *effect;
    // May change the target and the application's state. A failed ASSERT in here leaves just this
    // function, which is why the loop looks for fatal failures before it sends the key.
    std::function<void(Target &)> prepare;
    std::function<void(const Target &)> check;
};

// Messages Qt gives when one key reaches two enabled items: then neither runs.
QStringList ambiguities;
// Kept for two uses: noteAmbiguities() passes each message on to it, and the suite's teardown
// installs it again.
QtMessageHandler previousHandler = nullptr;

// Qt takes a plain function as its message handler, so the findings go into a variable of this
// namespace instead of a fixture member. Messages are passed on after the look at them, ambiguous
// ones too, so they still show up in the test's output.
void noteAmbiguities(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("Ambiguous shortcut")))
        ambiguities.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Stands in for the user in front of the import panel: notes the window it opened over, cancels.
class ImportPanelAnswerer {
public:
    // A timer asks every 10 ms which modal widget is active, because the panel may run an event
    // loop of its own and keep the key press from returning; timers still fire in there. Modal
    // windows with another object name are left alone. The lambda holds this object's address, and
    // the connection ends with the timer, a member of the same object.
    ImportPanelAnswerer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!panel || panel->objectName() != QLatin1String("importPanel"))
                return;
            // The panel's parent may be a widget deep inside the window, so its top-level window
            // is noted, which is what the row compares with its target. Without a parent it stays
            // null and the row's wait runs out. It is noted before the panel is rejected and may
            // go away.
            over = panel->parentWidget() ? panel->parentWidget()->window() : nullptr;
            panel->reject();
        });
        m_timer.start(10);
    }
    QPointer<QWidget> over;

private:
    QTimer m_timer;
};

// The application is launched once for the whole suite, and its state carries over from row to row
// and from test to test. ready() is what brings it back to a known state, so a test has to begin
// with it before it relies on the windows or their notes.
class MainMenuKeys : public ::testing::Test {
protected:
    // The order matters: the session's file manager stands before the application starts, the
    // welcome setting is off before launch, and the notes are on disk before the library is
    // loaded. The folder is chosen and the secret note fetched only after loading has finished.
    static void SetUpTestSuite() {
        s_session = new SessionFileManager;
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::writeNotes({
            {"/Ideas/Garden.md", "# Garden\n\nTomatoes by the wall and beans by the wall.\n"},
            {"/Work/Budget.md", "# Budget\n\nTomatoes by the wall and beans by the wall.\n"},
            {"/Work/Plan.md", "# Plan\n\nThree steps.\n"},
            {"/Secret.md", "# Secret\n\nHidden.\n"},
        });
        s_delegate = new AppDelegate;
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(*s_delegate));
        // One revision of every note, for the history pop-up.
        const std::shared_ptr<Project> root = Storage::shared().getDefault();
        // Without a commit, the history row would have no revision to list. A result of nullopt is
        // the success this setup needs before the history is cached.
        ASSERT_EQ(root->gitDo(RepositoryAction::initCommit), std::nullopt);
        root->cacheHistory();
        SelectionLibrary::choose(*widgets().sidebarView(), {QStringLiteral("Work")});
        s_secret = note("/Secret.md");
        ASSERT_TRUE(s_secret);
        s_browser = new OpenedUrls({QStringLiteral("https")});
        previousHandler = qInstallMessageHandler(noteAmbiguities);
    }

    // Takes things down in reverse: Qt's message handler first, then the note windows, then the
    // objects the application needs while it runs. The turns of the event loop in between let work
    // queued by the closing finish while the delegate still exists. The secret note's reference is
    // dropped before the delegate goes.
    static void TearDownTestSuite() {
        qInstallMessageHandler(previousHandler);
        // Runs over a copy of the list, so the loop stays valid if closing a window takes its
        // entry out of the original.
        for (const QPointer<EditorViewController> &window : QList(AppDelegate::noteWindows)) {
            if (auto *noteWindow = qobject_cast<NoteViewController *>(window.data()))
                noteWindow->window()->close();
        }
        AppTestSupport::nextTurnsRan();
        delete s_browser;
        s_secret.reset();
        delete s_delegate;
        delete s_session;
    }

    // The print row puts its own dialog in place. Taking it out here rather than in the row's
    // check covers the case where the row stops early.
    void TearDown() override { Printer::setDialog({}); }

    static ViewController &mainController() { return AppTestSupport::mainViewController(); }
    static EditorViewController &main() { return hostOf<EditorViewController>(mainController()); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(mainController()); }
    static MainWindow &mainWindow() { return *MainWindowController::shared(); }
    static std::shared_ptr<Note> note(const char *relative) { return SelectionLibrary::note(relative); }
    static QAction *item(const char *identifier) {
        return mainWindow().menuBar()->findChild<QAction *>(QString::fromLatin1(identifier));
    }
    // Takes the first entry of the list as the window opened last. Both ready() and the checks for
    // newly opened windows depend on that order. Gives null when no note window is open.
    static NoteViewController *frontNoteWindow() {
        return AppDelegate::noteWindows.isEmpty() ? nullptr
                                                  : qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
    }

    // What a row left behind goes; the main window shows Budget, a note window Garden; the key
    // window's editor has the focus with the caret at the end of its text.
    static Target ready(bool inNoteWindow) {
        // The history and move rows leave their menu open on purpose. It has to go first, since an
        // open popup takes the keyboard.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (s_delegate->prefsWindowController)
            s_delegate->prefsWindowController->window()->close();
        // Again a copy, as closing may change the list. The shared note window is spared and used
        // by row after row; windows that single rows or tests opened are closed.
        for (const QPointer<EditorViewController> &window : QList(AppDelegate::noteWindows)) {
            auto *noteWindow = qobject_cast<NoteViewController *>(window.data());
            if (noteWindow && noteWindow != s_noteWindow)
                noteWindow->window()->close();
        }
        // The close row run in the main window leaves it hidden, and so does the test that hides
        // it on purpose.
        if (!mainWindow().isVisible())
            AppDelegate::mainWindowController->showWindow();
        // The shared note window may not exist yet, or may have been closed by a row. The cast of
        // a null pointer stays null, and the loop skips it.
        for (EditorViewController *controller : {static_cast<EditorViewController *>(&main()),
                                                 static_cast<EditorViewController *>(s_noteWindow.data())}) {
            if (!controller)
                continue;
            if (controller->editorView()->isPreviewEnabled())
                controller->disablePreview();
            if (controller->editorView()->isFindBarVisible())
                controller->cancelTextSearch();
            if (auto *title = qobject_cast<TitleTextField *>(controller->titleField()); title && title->isEditing())
                title->editModeOff();
        }
        // The back-links row leaves its search behind, which can keep Budget out of the list. The
        // search is therefore cleared before the wait for Budget's row below.
        if (!widgets().searchTextField()->text().isEmpty())
            hostOf<MainWindowRequests>(mainController()).cleanSearchAndEditArea(false, {});
        // The command is a toggle, so the present state is asked first; calling it blindly would
        // hide a sidebar that is already shown. The same holds for the note list below.
        if (!hostOf<MainWindowHost>(mainController()).isSidebarShown())
            hostOf<MainMenuHost>(mainController()).toggleSidebar();
        if (!hostOf<MainWindowHost>(mainController()).isNoteListShown())
            hostOf<MainMenuHost>(mainController()).toggleNoteList();
        const std::shared_ptr<Note> budget = note("/Work/Budget.md");
        EXPECT_TRUE(waitUntil([&] { return widgets().noteListView()->getIndex(budget).has_value(); }));
        // List and editor are both compared, because either can differ alone after a row. Budget
        // is selected again if one of them shows something else, and the wait below covers an
        // editor that is filled later.
        if (widgets().noteListView()->getSelectedNote() != budget || widgets().mainEditor()->note != budget)
            widgets().noteListView()->setSelected(budget);
        EXPECT_TRUE(waitUntil([&] { return widgets().mainEditor()->note == budget; }));

        Target target;
        target.noteWindow = inNoteWindow;
        if (inNoteWindow) {
            // Opened on first use and again after the close row has taken it away, when the
            // guarded pointer is null. Garden is a different note from the main window's Budget,
            // so a key that reaches the wrong editor shows in the wrong text.
            if (!s_noteWindow) {
                main().openInNewWindow(note("/Ideas/Garden.md"), std::nullopt, false);
                s_noteWindow = frontNoteWindow();
            }
            target.controller = s_noteWindow;
            target.window = s_noteWindow->window();
        } else {
            target.controller = &main();
            target.window = &mainWindow();
        }
        target.editor = target.controller->editorView();
        target.note = target.editor->note;
        // Each row starts from the note as written; what a row typed is undone.
        for (EditorViewController *controller : {static_cast<EditorViewController *>(&main()),
                                                 static_cast<EditorViewController *>(s_noteWindow.data())}) {
            if (!controller || !controller->editorView()->note)
                continue;
            // Undoes in both windows, not just the target, because a row may have changed either.
            // The loop stops as soon as the text ends in the body or nothing is left to undo.
            // After the cut row, for example, it goes back until "Tomatoes" is there again.
            QUndoStack *history = controller->editorUndoManager();
            while (!controller->editorView()->textStorage()->string().endsWith(body) && history->canUndo())
                history->undo();
        }
        // Activation comes before focus: QApplication::focusWidget() tells of the active window,
        // so the wait below could not succeed while another window is active.
        makeKey(target.window);
        target.editor->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == target.editor; }, 3000));
        // Set after undoing, because the text's length and the caret may both have changed. Rows
        // count on this place: pasted text must end the note, and the search backwards must find
        // the last match.
        target.editor->setSelectedRange(TextRange(int(target.text().size()), 0));
        return target;
    }

    // The window system's own focus must have arrived too: a late activation of the window
    // key before would take the next row's keys.
    static void makeKey(QWidget *window) {
        window->raise();
        window->activateWindow();
        // Sets Qt's own idea of the active window at once, while the request before it is answered
        // by the window system later. The wait below therefore asks for both, the active widget
        // window and the focused native one.
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(waitUntil([&] {
            return QApplication::activeWindow() == window && QGuiApplication::focusWindow() == window->windowHandle();
        }, 3000));
    }

    // Selects the first occurrence. A missing word is a fatal failure, but that leaves just this
    // helper, so its caller goes on unless it checks for the failure itself.
    static void selectWord(const Target &target, const QString &word) {
        const qsizetype at = target.text().indexOf(word);
        ASSERT_GE(at, 0) << word.toStdString();
        target.editor->setSelectedRange(TextRange(int(at), int(word.size())));
    }
    static QString selected(const Target &target) {
        const TextRange range = target.editor->selectedRange();
        return target.text().mid(range.location, range.length);
    }
    // The other window's editor: a row's key must leave it alone.
    static EditTextView *otherEditor(const Target &target) {
        // Null when the target is the main window and no note window is open. The find and preview
        // rows dereference the result, so they need the shared note window to be there; the loop
        // sees to that by running the note window's pass first.
        return target.noteWindow ? widgets().mainEditor() : (s_noteWindow ? s_noteWindow->editorView() : nullptr);
    }
    // Takes the pointer by value, so the note stays alive while an editor that held it lets go of
    // it. The row leaves the list before the note leaves the storage. Null is accepted, which the
    // duplicate row needs when the storage does not know the copy.
    static void removeNote(std::shared_ptr<Note> made) {
        if (!made)
            return;
        hostOf<MainWindowHost>(mainController()).removeRows(QList<std::shared_ptr<Note>>{made}, false);
        Storage::shared().removeNotes({made}, true, true);
    }

    // Builds a new table at each call, so the two passes of the loop share none of the holders
    // that prepare and check hand values through.
    std::vector<Row> rows();

    static inline SessionFileManager *s_session = nullptr;
    static inline AppDelegate *s_delegate = nullptr;
    // Becomes null by itself when the window's controller is destroyed, which is how ready()
    // learns that it has to open another.
    static inline QPointer<NoteViewController> s_noteWindow;
    static inline OpenedUrls *s_browser = nullptr;
    // Kept: encrypting it renames its file.
    static inline std::shared_ptr<Note> s_secret;
};

std::vector<Row> MainMenuKeys::rows() {
    // What some rows hand from their preparation to their check.
    auto triggered = std::make_shared<std::unique_ptr<QSignalSpy>>();
    // Shared pointers, because the lambdas are called long after rows() has returned. Prepare and
    // check each hold a copy of the same pointer, so what one stores the other reads. Here it is
    // the number of note windows before the key.
    auto madeBefore = std::make_shared<qsizetype>(0);
    auto answerer = std::make_shared<std::unique_ptr<ImportPanelAnswerer>>();
    auto printed = std::make_shared<QString>();
    auto renders = std::make_shared<std::unique_ptr<QSignalSpy>>();
    // Says nothing when there is no other editor. Otherwise the other note must still end in the
    // body, which shows that an edit did not land there as well or instead.
    const auto unchangedElsewhere = [](const Target &target) {
        if (EditTextView *other = otherEditor(target)) {
            EXPECT_TRUE(other->textStorage()->string().endsWith(body)) << "the other window's note changed";
        }
    };
    // Makes a check for one point size, both in the settings and in the target's text. It starts
    // from 14 points: one step in gives 15, one step out 13. The actual-size row first zooms in to
    // 15, so that coming back to 14 is a real change.
    const auto fontsAt = [](int size) {
        return [size](const Target &target) {
            // The setting is read first and at once. The editor's text is then given time, because
            // its attributes may be renewed after the setting has changed.
            EXPECT_EQ(UserDefaultsManagement::noteFont().pointSize(), size);
            // Shown so in the window's editor.
            const int inBody = int(target.text().indexOf(QLatin1String("beans")));
            // Looks at the word "beans", which stands in the body, so a heading's own size cannot
            // be taken for the note font.
            const auto shown = [&] {
                return target.editor->textStorage()->attributedString().attribute(AttributedStringKey::font, inBody)
                    .value<QFont>()
                    .pointSize();
            };
            EXPECT_TRUE(waitUntil([&] { return shown() == size; }, 3000)) << shown();
            // Puts the size back to 14, or the next zoom row would start from this one's result.
            main().actualSize();
        };
    };
    // Writes a known history over what earlier rows left: Plan at 0, Budget at 1. Going back from
    // position 1 must therefore show Plan and leave 0, and going forward from 0 must show Budget
    // and leave 1.
    const auto historyOf = [](qsizetype position) {
        return [position](Target &) {
            NavigationHistory &history = widgets().noteListView()->navigationHistory;
            history.history = {note("/Work/Plan.md")->url(), note("/Work/Budget.md")->url()};
            history.historyPosition = position;
        };
    };
    // Makes a check for the rows that open a window. A path names the note the window must show;
    // null stands for a note that did not exist before. countWindows has to be the row's prepare,
    // since the check expects exactly one window more than it counted.
    const auto windowOpenedWith = [madeBefore](const char *relative) {
        return [madeBefore, relative](const Target &) {
            ASSERT_TRUE(waitUntil([&] { return AppDelegate::noteWindows.size() == *madeBefore + 1; }, 3000));
            NoteViewController *opened = frontNoteWindow();
            // Proves that the front window is a new one and not the shared window brought forward.
            // The new window stays open after the check, and the next ready() closes it.
            ASSERT_TRUE(opened && opened != s_noteWindow);
            ASSERT_TRUE(waitUntil([&] { return opened->editorView()->note != nullptr; }, 3000));
            if (relative) {
                EXPECT_EQ(opened->editorView()->note, note(relative));
            } else {
                // A new note has no name known beforehand, so the check asks that its file exists
                // and that it is not Garden. It is then removed, so the library is the same for
                // the next row.
                EXPECT_TRUE(QFileInfo::exists(opened->editorView()->note->url().toLocalFile()));
                EXPECT_NE(opened->editorView()->note, note("/Ideas/Garden.md"));
                removeNote(opened->editorView()->note);
            }
        };
    };
    const auto countWindows = [madeBefore](Target &) { *madeBefore = AppDelegate::noteWindows.size(); };
    // Waits for any popup and then compares its object name, so a wrong menu fails with the name
    // it has. The popup is left open for ready() to close.
    const auto popupNamed = [](const char *name) {
        return [name](const Target &) {
            ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
            EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QString::fromLatin1(name));
        };
    };

    return {
        {"quirnelMenu.preferences", Qt::CTRL | Qt::Key_Comma, "the settings window opens", {},
         [](const Target &) {
             // The controller may not exist until the settings are first opened, so it is tested
             // before its window is asked for.
             EXPECT_TRUE(waitUntil([] {
                 return s_delegate->prefsWindowController && s_delegate->prefsWindowController->window()->isVisible();
             }, 3000));
         }},
        {"quirnelMenu.quit", Qt::CTRL | Qt::Key_Q, "quitting is asked for (the termination tests follow it)",
         [triggered](Target &) { *triggered = std::make_unique<QSignalSpy>(item("quirnelMenu.quit"), &QAction::triggered); },
         [triggered](const Target &) { EXPECT_EQ((*triggered)->count(), 1); }},
        {"fileMenu.lockAll", Qt::CTRL | Qt::SHIFT | Qt::Key_L, "an unlocked encrypted note is locked",
         [](Target &) {
             // The row runs once for each kind of window. The first run encrypts the note; in the
             // second it already is, and unlocking with the same password is all that is needed.
             // Without the unlock, the check that it is locked would pass with no key pressed.
             if (!s_secret->isEncrypted()) {
                 ASSERT_TRUE(s_secret->encrypt(QStringLiteral("horse")));
             }
             ASSERT_TRUE(s_secret->unLock(QStringLiteral("horse")));
         },
         [](const Target &) { EXPECT_FALSE(s_secret->isUnlocked()); }},
        {"editMenu.undo", Qt::CTRL | Qt::Key_Z, "what was typed in this note goes",
         [](Target &target) {
             // Sent straight to the editor, with the caret at the end of the text where ready()
             // put it.
             QTest::keyClicks(target.editor, QStringLiteral("xyz"));
             ASSERT_TRUE(target.text().contains(QLatin1String("xyz")));
         },
         [unchangedElsewhere](const Target &target) {
             EXPECT_TRUE(waitUntil([&] { return !target.text().contains(QLatin1String("xyz")); }, 2000));
             unchangedElsewhere(target);
         }},
        {"editMenu.redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, "what was undone comes back",
         [](Target &target) {
             // Holds whether the three letters undo together or one by one: a single undo is
             // enough to break up "xyz", and a single redo completes it again.
             QTest::keyClicks(target.editor, QStringLiteral("xyz"));
             target.controller->editorUndoManager()->undo();
             ASSERT_FALSE(target.text().contains(QLatin1String("xyz")));
         },
         [](const Target &target) { EXPECT_TRUE(waitUntil([&] { return target.text().contains(QLatin1String("xyz")); }, 2000)); }},
        {"cut:", Qt::CTRL | Qt::Key_X, "the selection leaves this note for the clipboard",
         [](Target &target) { selectWord(target, QStringLiteral("Tomatoes")); },
         [unchangedElsewhere](const Target &target) {
             // Both halves of cutting are asked for: the word is on the clipboard and it is gone
             // from the text.
             EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Tomatoes"));
             EXPECT_FALSE(target.text().contains(QLatin1String("Tomatoes")));
             unchangedElsewhere(target);
         }},
        {"copy:", Qt::CTRL | Qt::Key_C, "the selection of this note is on the clipboard",
         [](Target &target) {
             // Emptied first, so that "beans" can only have come from this key press and not from
             // an earlier run.
             QApplication::clipboard()->clear();
             selectWord(target, QStringLiteral("beans"));
         },
         [](const Target &) { EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beans")); }},
        {"paste:", Qt::CTRL | Qt::Key_V, "the clipboard's text is in this note",
         [](Target &) { QApplication::clipboard()->setText(QStringLiteral("pasted words")); },
         [unchangedElsewhere](const Target &target) {
             EXPECT_TRUE(target.text().endsWith(QLatin1String("pasted words")));
             unchangedElsewhere(target);
         }},
        {"pasteAsPlainText:", Qt::CTRL | Qt::SHIFT | Qt::Key_V, "the clipboard's text, without its styles, is in this note",
         [](Target &) {
             // Offers the same words with and without a style. If the bold came along as Markdown,
             // the note would end in "plain** words" and the check would fail. The clipboard owns
             // the data object once it is set.
             auto *data = new QMimeData;
             data->setHtml(QStringLiteral("<b>plain</b> words"));
             data->setText(QStringLiteral("plain words"));
             QApplication::clipboard()->setMimeData(data);
         },
         [](const Target &target) { EXPECT_TRUE(target.text().endsWith(QLatin1String("plain words"))) << target.text().toStdString(); }},
        {"findMenu.find", Qt::CTRL | Qt::Key_F, "this editor's find bar shows", {},
         [](const Target &target) {
             EXPECT_TRUE(target.editor->isFindBarVisible());
             // The main window and the note window each have a find bar, so the other one is
             // checked to have stayed closed.
             EXPECT_FALSE(otherEditor(target)->isFindBarVisible());
         }},
        {"findMenu.findAndReplace", Qt::CTRL | Qt::ALT | Qt::Key_F, "this editor's find bar shows with its replace row", {},
         [](const Target &target) {
             ASSERT_TRUE(target.editor->isFindBarVisible());
             EXPECT_TRUE(target.editor->editorScrollView()->findBar()->replaceRow->isVisible());
         }},
        {"findMenu.next", Qt::CTRL | Qt::Key_G, "the next match in this note is selected",
         [](Target &target) {
             // The search text is set directly, without opening the find bar. With the caret at 0
             // the next match is the first "wall" of the text, 16 characters into the body;
             // ready()'s caret at the end would leave no match after it.
             UserDataService::instance().setFindString(QStringLiteral("wall"));
             target.editor->setSelectedRange(TextRange(0, 0));
         },
         [](const Target &target) {
             EXPECT_EQ(selected(target), QStringLiteral("wall"));
             EXPECT_EQ(target.editor->selectedRange().location, int(target.text().indexOf(QLatin1String("wall"))));
         }},
        {"findMenu.prev", Qt::CTRL | Qt::SHIFT | Qt::Key_G, "the match before the caret in this note is selected",
         [](Target &) { UserDataService::instance().setFindString(QStringLiteral("wall")); },
         [](const Target &target) {
             // The body holds "wall" twice, at 16 and at 38. Both selections read the same, so the
             // place is compared too: searching backwards from the end must give the later one.
             EXPECT_EQ(selected(target), QStringLiteral("wall"));
             EXPECT_EQ(target.editor->selectedRange().location, int(target.text().lastIndexOf(QLatin1String("wall"))));
         }},
        {"findMenu.selectionToFind", Qt::CTRL | Qt::Key_E, "this note's selection is what Find looks for",
         [](Target &target) { selectWord(target, QStringLiteral("beans")); },
         [](const Target &) { EXPECT_EQ(UserDataService::instance().findString(), QStringLiteral("beans")); }},
        {"boldMenu", Qt::CTRL | Qt::Key_B, "the selection of this note is bold",
         [](Target &target) { selectWord(target, QStringLiteral("Tomatoes")); },
         [unchangedElsewhere](const Target &target) {
             // The group remembers the marker and asks for the same one doubled on both sides:
             // "**Tomatoes**" and "__Tomatoes__" match, "**Tomatoes__" does not. The row thus does
             // not depend on which of the two markers is in use.
             EXPECT_TRUE(target.text().contains(QRegularExpression(QStringLiteral("([*_])\\1Tomatoes\\1\\1"))))
                 << target.text().toStdString();
             unchangedElsewhere(target);
         }},
        {"italicMenu", Qt::CTRL | Qt::Key_I, "the selection of this note is italic",
         [](Target &target) { selectWord(target, QStringLiteral("Tomatoes")); },
         [unchangedElsewhere](const Target &target) {
             // One marker of either sort on each side is enough. The markers of bold would match
             // as well, so the row depends on ready() having undone the bold row before it.
             EXPECT_TRUE(target.text().contains(QRegularExpression(QStringLiteral("[*_]Tomatoes[*_]")))) << target.text().toStdString();
             unchangedElsewhere(target);
         }},
        {"underlineMenu", Qt::CTRL | Qt::Key_U, "nothing: Markdown has no underline",
         [](Target &target) { selectWord(target, QStringLiteral("Tomatoes")); },
         [unchangedElsewhere](const Target &target) {
             // There is no event to wait for when nothing should happen, so the application gets
             // 50 ms in which a wrong edit could appear.
             idleFor(50);
             EXPECT_TRUE(target.text().endsWith(body));
             EXPECT_EQ(selected(target), QStringLiteral("Tomatoes"));
             unchangedElsewhere(target);
         }},
        {"fileMenu.newInNewWindow", Qt::CTRL | Qt::ALT | Qt::Key_N, "a new note opens in a window of its own", countWindows,
         windowOpenedWith(nullptr)},
        {"fileMenu.open", Qt::CTRL | Qt::SHIFT | Qt::Key_O, "the main list's note opens in a window of its own", countWindows,
         windowOpenedWith("/Work/Budget.md")},
        {"fileMenu.import", Qt::CTRL | Qt::SHIFT | Qt::Key_I, "the import panel opens over this window",
         [answerer](Target &) { *answerer = std::make_unique<ImportPanelAnswerer>(); },
         [answerer](const Target &target) {
             // By now the panel may be long gone, but the window it stood over is still noted in
             // the answerer.
             EXPECT_TRUE(waitUntil([&] { return (*answerer)->over != nullptr; }, 3000));
             EXPECT_EQ((*answerer)->over, target.window);
             // Stops the timer with its owner, so it does not go on cancelling import panels in
             // later rows.
             answerer->reset();
         }},
        {"fileMenu.duplicate", Qt::CTRL | Qt::Key_D, "a copy of this note is written beside it", {},
         [](const Target &target) {
             // Builds the expected path from the note's own: Garden.md in Ideas gives "Garden
             // Copy.md" in the same folder.
             const QString copy = QFileInfo(target.note->url().toLocalFile()).absolutePath() + u'/' +
                                  QFileInfo(target.note->url().toLocalFile()).completeBaseName() + QStringLiteral(" Copy.md");
             EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(copy); }, 3000)) << copy.toStdString();
             removeNote(Storage::shared().getBy(QUrl::fromLocalFile(copy)));
             // The file must be gone as well. The last test takes a "Budget Copy.md" on disk as
             // proof that the key wrongly duplicated a note.
             QFile::remove(copy);
         }},
        {"fileMenu.rename", Qt::CTRL | Qt::Key_R,
         "the main window's title takes this note's file name; a note window's rename is its title's double click", {},
         [](const Target &target) {
             auto *mainTitle = widgets().titleTextField();
             if (target.noteWindow) {
                 // Again a wait for something that must not happen, before both titles are asked
                 // whether they are being edited.
                 idleFor(50);
                 EXPECT_FALSE(mainTitle->isEditing());
                 EXPECT_FALSE(s_noteWindow->titleTextField()->isEditing());
                 return;
             }
             EXPECT_TRUE(mainTitle->isEditing());
             EXPECT_EQ(mainTitle->text(), QStringLiteral("Budget"));
         }},
        {"fileMenu.reveal", Qt::CTRL | Qt::SHIFT | Qt::Key_R, "the file manager shows this note's file", {},
         [](const Target &target) {
             // Each window's run adds its call: the last one is this key's.
             const QStringList expected{target.note->url().toString()};
             const auto lastShown = [] {
                 const QList<QStringList> shown = s_session->fileManager().shown();
                 return shown.isEmpty() ? QStringList() : shown.last();
             };
             EXPECT_TRUE(waitUntil([&] { return lastShown() == expected; }, 3000)) << lastShown().join(u' ').toStdString();
         }},
        {"fileMenu.historyMenu", Qt::CTRL | Qt::ALT | Qt::Key_H, "this note's revisions pop up", {},
         popupNamed("fileMenu.history")},
        {"fileMenu.moveMenu", Qt::CTRL | Qt::ALT | Qt::Key_M, "the folders this note can move to pop up", {},
         popupNamed("fileMenu.move")},
        {"fileMenu.showBackLinks", Qt::CTRL | Qt::ALT | Qt::Key_B, "the main list looks for the notes linking to this one", {},
         [](const Target &target) {
             // The search is a wiki link to the target's title, so a note titled Garden gives
             // "[[Garden]]". The search field is in the main window, whichever window had the key.
             EXPECT_TRUE(waitUntil([&] { return widgets().searchTextField()->text() == QStringLiteral("[[%1]]").arg(target.title()); }, 3000));
         }},
        {"fileMenu.new", Qt::CTRL | Qt::Key_N, "a new note in the main window's folder",
         {},
         [](const Target &) {
             // The new note must turn up in the main editor and in the Work folder even when the
             // key was pressed in the note window, whose own note lies in Ideas. It is removed
             // afterwards.
             ASSERT_TRUE(waitUntil([] {
                 const std::shared_ptr<Note> shown = widgets().mainEditor()->note;
                 return shown && shown != note("/Work/Budget.md") && shown->project() == SelectionLibrary::folder("/Work");
             }, 3000));
             removeNote(widgets().mainEditor()->note);
         }},
        {"fileMenu.close", Qt::CTRL | Qt::Key_W, "this window closes", {},
         [](const Target &target) { EXPECT_TRUE(waitUntil([&] { return !target.window || !target.window->isVisible(); }, 3000)); }},
        {"fileMenu.print", Qt::CTRL | Qt::Key_P, "the print dialog opens with this note's page",
         [printed](Target &) {
             printed->clear();
             // Stands in for the system's print dialog, which would wait for a person. It gets the
             // widget the dialog belongs to and reads the page from there.
             Printer::setDialog([printed](QPrinter &, QWidget *on, std::function<void(bool)> done) {
                 for (QWebEngineView *view : on->findChildren<QWebEngineView *>()) {
                     // The view being printed is told from others under the same widget by its
                     // Printer, a direct child. If no view has one, the text stays empty and the
                     // row's wait runs out.
                     if (view->findChild<Printer *>(QString(), Qt::FindDirectChildrenOnly))
                         *printed = PreviewWebViewSupport::evaluate(*view, QStringLiteral("document.body.innerText")).toString();
                 }
                 // The answer goes back through the callback instead of a return value, here as
                 // false.
                 done(false);
             });
         },
         [printed](const Target &target) {
             // Up to 20 seconds, because a web page has to be rendered before the dialog is asked
             // for.
             EXPECT_TRUE(waitUntil([&] { return !printed->isEmpty(); }, 20000));
             EXPECT_TRUE(printed->startsWith(target.title())) << printed->toStdString();
         }},
        {"viewMenu.togglePreview", Qt::CTRL | Qt::SHIFT | Qt::Key_P, "this editor shows its note's page", {},
         [](const Target &target) {
             EXPECT_TRUE(target.editor->isPreviewEnabled());
             EXPECT_NE(target.editor->markdownView, nullptr);
             // The preview belongs to one editor, so the other window must still show its text.
             EXPECT_FALSE(otherEditor(target)->isPreviewEnabled());
             // The item shows it as the menu opens.
             emit mainWindow().menuBar()->findChild<QMenu *>(QStringLiteral("viewMenu"))->aboutToShow();
             EXPECT_TRUE(item("viewMenu.togglePreview")->isChecked());
         }},
        {"previewMathJax", Qt::CTRL | Qt::SHIFT | Qt::Key_M, "math typesetting flips and this editor's page renders again",
         [renders](Target &target) {
             // Starts from off, so that one flip must end in on. The preview is opened before the
             // spy is made, which therefore counts page requests from then on; at least one must
             // follow the key.
             UserDefaultsManagement::setMathJaxPreview(false);
             target.controller->togglePreview(nullptr);
             ASSERT_TRUE(target.editor->markdownView);
             *renders = std::make_unique<QSignalSpy>(&qobject_cast<MPreviewContainerView *>(target.editor->markdownView.data())->previewView(),
                                                     &MPreviewView::pageRequested);
             // Opening the preview may move the focus, and the row is meant to be pressed from the
             // editor.
             target.editor->setFocus(Qt::OtherFocusReason);
         },
         [renders](const Target &) {
             EXPECT_TRUE(UserDefaultsManagement::mathJaxPreview());
             EXPECT_TRUE(item("previewMathJax")->isChecked());
             EXPECT_TRUE(waitUntil([&] { return (*renders)->count() >= 1; }, 5000));
             renders->reset();
             // The setting belongs to the whole application, so it is put back before other rows
             // open a preview.
             UserDefaultsManagement::setMathJaxPreview(false);
         }},
        {"viewMenu.actualSize", Qt::CTRL | Qt::Key_0, "the editors' fonts at 14 points", [](Target &) { main().zoomIn(); },
         fontsAt(14)},
        {"viewMenu.zoomIn", Qt::CTRL | Qt::Key_Plus, "the editors' fonts a point larger", {}, fontsAt(15)},
        {"viewMenu.zoomOut", Qt::CTRL | Qt::Key_Minus, "the editors' fonts a point smaller", {}, fontsAt(13)},
        {"view.toggleSidebar", Qt::CTRL | Qt::ALT | Qt::Key_1, "the main window's sidebar is hidden", {},
         [](const Target &) { EXPECT_FALSE(hostOf<MainWindowHost>(mainController()).isSidebarShown()); }},
        {"view.toggleNoteList", Qt::CTRL | Qt::ALT | Qt::Key_2, "the main window's note list is hidden", {},
         [](const Target &) { EXPECT_FALSE(hostOf<MainWindowHost>(mainController()).isNoteListShown()); }},
        {"view.toggleSubfolderNotes", Qt::CTRL | Qt::ALT | Qt::Key_S, "the main list shows the notes of subfolders too",
         [](Target &) { UserDefaultsManagement::setShowSubfolderNotes(false); },
         [](const Target &) {
             // The row's prepare turned the setting off, so true here is the key's doing. The item
             // is then triggered once more, which flips it back to off by the same way the key
             // took.
             EXPECT_TRUE(UserDefaultsManagement::showSubfolderNotes());
             item("view.toggleSubfolderNotes")->trigger();
         }},
        {"viewMenu.historyBack", Qt::ALT | Qt::Key_Left, "the main list goes back to the note opened before", historyOf(1),
         [](const Target &) {
             EXPECT_TRUE(waitUntil([] { return widgets().noteListView()->getSelectedNote() == note("/Work/Plan.md"); }, 3000));
             EXPECT_EQ(widgets().noteListView()->navigationHistory.historyPosition, 0);
         }},
        {"viewMenu.historyForward", Qt::ALT | Qt::Key_Right, "the main list goes forward to the note opened after",
         [historyOf](Target &target) {
             // The history is written first and Plan selected after it, so that the list shows the
             // note its position 0 stands for. The key must then arrive at Budget and position 1.
             historyOf(0)(target);
             widgets().noteListView()->setSelected(note("/Work/Plan.md"));
         },
         [](const Target &) {
             EXPECT_TRUE(waitUntil([] { return widgets().noteListView()->getSelectedNote() == note("/Work/Budget.md"); }, 3000));
             EXPECT_EQ(widgets().noteListView()->navigationHistory.historyPosition, 1);
         }},
        {"helpMenu.help", Qt::Key_F1, "the help pages open in the browser", [](Target &) { s_browser->urls.clear(); },
         [](const Target &) {
             // The list was emptied before the key, so one entry means one opening. The count is
             // fatal because last() needs an entry.
             ASSERT_EQ(s_browser->urls.size(), 1);
             EXPECT_EQ(s_browser->urls.last(), ProductAddresses::help());
         }},
    };
}

} // namespace

// Holds the table and the menu to each other in both directions: a row needs an item with exactly
// its key, and a keyed item without a row makes the sorted name lists differ. Giving a menu item a
// key therefore means adding a row.
TEST_F(MainMenuKeys, EveryKeyedItemOfTheMainMenuHasARowWithItsKey) {
    const std::vector<Row> table = rows();
    QStringList keyed;
    // Collects names from the menu bar itself, so the table is compared with what is really there.
    for (const QAction *action : MainMenu::keyedItems(*mainWindow().menuBar()))
        keyed.append(action->objectName());
    QStringList listed;
    for (const Row &row : table) {
        listed.append(QString::fromLatin1(row.item));
        const QAction *action = item(row.item);
        ASSERT_NE(action, nullptr) << row.item;
        EXPECT_EQ(action->shortcut(), QKeySequence(row.key)) << row.item << ": " << action->shortcut().toString().toStdString();
    }
    keyed.sort();
    listed.sort();
    EXPECT_EQ(keyed, listed);
    // removeDuplicates() returns how many entries it took out, so 0 means that no name occurs
    // twice. It changes the list and so comes after the comparison.
    EXPECT_EQ(keyed.removeDuplicates(), 0);
}

// The note window goes first, which also leaves it open for the main window's pass, where rows
// look at the other editor.
TEST_F(MainMenuKeys, EachKeyActsOnTheNoteOfTheWindowItIsPressedIn) {
    for (const bool inNoteWindow : {true, false}) {
        for (const Row &row : rows()) {
            SCOPED_TRACE(std::string(inNoteWindow ? "note window: " : "main window: ") + row.item + " (" +
                         QKeySequence(row.key).toString().toStdString() + "): " + row.effect);
            // Emptied for each row, so a message about two items with one key is reported under
            // the row that caused it.
            ambiguities.clear();
            Target target = ready(inNoteWindow);
            if (row.prepare)
                row.prepare(target);
            // An ASSERT in prepare returns from the lambda alone. Without this test the key would
            // be pressed in a state that was never set up.
            if (testing::Test::HasFatalFailure())
                return;
            // Sent to the native window and not to a widget, so Qt itself decides whether a
            // shortcut takes the key or the focused widget gets it.
            QTest::keyClick(target.window->windowHandle(), row.key.key(), row.key.keyboardModifiers());
            // Lets work that the key has queued run before the check; checks that need more time
            // wait on their own.
            AppTestSupport::nextTurnsRan();
            row.check(target);
            EXPECT_TRUE(ambiguities.isEmpty()) << ambiguities.join(u'\n').toStdString();
        }
    }
    // Leaves the windows in the known state for the test that follows.
    ready(false);
}

TEST_F(MainMenuKeys, MathJaxAndPreviewByTheirKeysTypesetTheNotesMath) {
    UserDefaultsManagement::setMathJaxPreview(false);
    // Written while the application runs, so the test waits until the library has taken the new
    // file in before opening it.
    NoteTestSupport::writeFile(pathOf("/Ideas/Math.md"), "# Math\n\n$$x^2$$\n");
    ASSERT_TRUE(waitUntil([] { return note("/Ideas/Math.md") != nullptr; }));
    ready(true);
    // Math gets its own window, and the shared one keeps Garden. The front window is then the new
    // one.
    main().openInNewWindow(note("/Ideas/Math.md"), std::nullopt, false);
    NoteViewController *window = frontNoteWindow();
    QApplication::setActiveWindow(window->window());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == window->editorView(); }, 3000));
    const auto press = [&](QKeyCombination key) {
        QTest::keyClick(window->window()->windowHandle(), key.key(), key.keyboardModifiers());
        AppTestSupport::nextTurnsRan();
    };
    // Asked for again at each use, because the preview's view is missing while the preview is off
    // and may be another one after a new render.
    const auto page = [&]() -> QWebEngineView * {
        auto *container = qobject_cast<MPreviewContainerView *>(window->editorView()->markdownView.data());
        return container ? &container->previewView() : nullptr;
    };

    press(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    EXPECT_TRUE(UserDefaultsManagement::mathJaxPreview());
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    ASSERT_TRUE(window->editorView()->isPreviewEnabled());
    ASSERT_TRUE(page());
    // All of it must hold at once: MathJax is loaded, its queue has nothing pending, exactly one
    // formula has been set, and no "$$" is left in the visible text. Asking for the library alone
    // would succeed before the formula is done.
    EXPECT_TRUE(PreviewWebViewSupport::waitFor(*page(), QStringLiteral(
        "window.MathJax && MathJax.Hub && MathJax.Hub.queue.pending === 0 && "
        "document.querySelectorAll('.MathJax_CHTML').length === 1 && !document.body.innerText.includes('$$')")))
        << "the math is typeset";
    EditorTestSupport::shoot(*window->window(), QStringLiteral("note-window-mathjax"));

    // Off again: the page renders anew with the source as written.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    EXPECT_FALSE(UserDefaultsManagement::mathJaxPreview());
    ASSERT_TRUE(page());
    // A finished page without MathJax that shows the source "$$x^2$$" proves a new load, since the
    // old page would still have the library in it.
    EXPECT_TRUE(PreviewWebViewSupport::waitFor(*page(), QStringLiteral(
        "document.readyState === 'complete' && !window.MathJax && document.body.innerText.includes('$$x^2$$')")));
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    EXPECT_FALSE(window->editorView()->isPreviewEnabled());
    // The window is closed before its note is taken from the library, so no editor window of this
    // test still shows it.
    window->window()->close();
    removeNote(note("/Ideas/Math.md"));
}

TEST_F(MainMenuKeys, ANoteWindowTakesTheKeysWhileTheMainWindowIsHiddenAndTheSettingsWindowNoEditorsCommand) {
    Target target = ready(true);
    // The menu bar belongs to the main window, so its shortcuts have to work for a note window
    // even while the bar itself is not on screen.
    mainWindow().hide();
    QApplication::setActiveWindow(target.window);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == target.editor; }, 3000));
    selectWord(target, QStringLiteral("Tomatoes"));
    QTest::keyClick(target.window->windowHandle(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(target.text().contains(QRegularExpression(QStringLiteral("([*_])\\1Tomatoes\\1\\1")))) << target.text().toStdString();
    // Takes the bold away again, so the italic step below starts from the body as written.
    target.controller->editorUndoManager()->undo();
    ASSERT_TRUE(target.text().endsWith(body));

    // Chosen from the menu while the window's title has the focus: still this window's editor.
    selectWord(target, QStringLiteral("beans"));
    s_noteWindow->titleTextField()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == s_noteWindow->titleTextField(); }, 3000));
    // Triggered directly, as a choice from the menu does, and not by key. The focus is in the
    // title, so the command has to find the editor through the window.
    item("italicMenu")->trigger();
    EXPECT_TRUE(target.text().contains(QRegularExpression(QStringLiteral("[*_]beans[*_]")))) << target.text().toStdString();
    EXPECT_TRUE(widgets().mainEditor()->textStorage()->string().endsWith(body));

    // With the settings window key the editors' commands act on no editor; the application's
    // own still answer.
    target = ready(false);
    s_delegate->openPreferences();
    QWidget *settings = s_delegate->prefsWindowController->window();
    makeKey(settings);
    // makeKey() and ready() report with EXPECT and go on. If anything has failed so far, the keys
    // below could go to a wrong window and prove nothing.
    ASSERT_FALSE(testing::Test::HasFailure());
    // Selects the eight letters of "Tomatoes", so that a bold command reaching this editor would
    // have something to change.
    widgets().mainEditor()->setSelectedRange(TextRange(int(widgets().mainEditor()->textStorage()->string().indexOf(u"Tomatoes")), 8));
    QSignalSpy quit(item("quirnelMenu.quit"), &QAction::triggered);
    // Bold and duplicate must do nothing here, while quit must still be heard once. That one count
    // also shows that keys do get through from the settings window.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_B, Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::Key_Q}) {
        QTest::keyClick(settings->windowHandle(), key.key(), key.keyboardModifiers());
        AppTestSupport::nextTurnsRan();
    }
    EXPECT_TRUE(widgets().mainEditor()->textStorage()->string().endsWith(body));
    EXPECT_TRUE(s_noteWindow->editorView()->textStorage()->string().endsWith(body));
    EXPECT_FALSE(QFileInfo::exists(pathOf("/Work/Budget Copy.md")));
    EXPECT_EQ(quit.count(), 1);
    // Closes the settings window and makes the main window key again.
    ready(false);
}
