/*
 * Opens the app's alerts, sheets and dialogs from one table and compares how each ends under
 * Escape and under Return with the answers the table expects. A row supplies the action that opens
 * the dialog, a test that recognises it and, where needed, a step that fills its fields; pressIn
 * turns these and a key into one outcome string. The rows share a single main window and library
 * on disk, created once for the suite, so what one row changes is still there for the next. Row
 * order therefore matters, and leftover dialogs are closed after each key press.
 */
#include "app/AboutWindowController.h"
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/GitWork.h"
#include "app/Helpers/Alert.h"
#include "app/Helpers/FolderPanel.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/MasterPasswordViewController.h"
#include "app/Preferences/ProjectSettingsViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Git/RepositoryAction.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/OpenedUrls.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using AppTestSupport::waitUntil;

namespace {

// Every sheet, alert and dialog of the app answers the keyboard alike: Return takes the
// confirming button, which is the default one, and Escape cancels.
class SheetKeys : public ::testing::Test {
protected:
    // The secret store, the welcome setting and the notes are in place before start(), because the
    // window comes up over whatever exists at that moment. The small picture and its note serve
    // the image title row.
    static void SetUpTestSuite() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // QImage::save creates no directories, so the folder has to exist first.
        QDir().mkpath(SelectionLibrary::root() + QStringLiteral("/Work/i"));
        ASSERT_TRUE(image.save(SelectionLibrary::root() + QStringLiteral("/Work/i/red.png")));
        NoteTestSupport::writeFile(SelectionLibrary::root() + QStringLiteral("/Work/Picture.md"), "# Picture\n\n![](i/red.png)\n");
        // Ownership passes to the static pointer, since gtest makes a new fixture object for each
        // test; TearDownTestSuite deletes the window.
        s_window = SelectionLibrary::start().release();
    }
    // The git queue is drained first, so that no queued operation is still running while the
    // window is destroyed. The secret store is reset after the window has gone.
    static void TearDownTestSuite() {
        GitWork::gitQueue()->waitUntilAllOperationsAreFinished();
        delete s_window;
        s_window = nullptr;
        SecretStore::setShared(nullptr);
    }
    // Besides running after the test, this is called by hand after each key press in the table
    // loop, so it has to work any number of times and with nothing open.
    void TearDown() override {
        // Whatever a row left open goes, and the window is the user's again.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        }
        // Gives work that closing a dialog put off to the event loop its turn before the next
        // dialog opens.
        AppTestSupport::nextTurnsRan();
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static QWidget *window() { return s_window->window(); }

    // A note of its own, listed and selected, for a row that deletes.
    static std::shared_ptr<Note> throwaway() {
        // The folder is chosen first so that the new note belongs to what the list shows. The list
        // takes it up later, hence the wait before its row is looked up and selected. The row
        // calls this anew for each key, so a note that Escape spared is not needed again.
        SelectionLibrary::choose(*AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView(), {QStringLiteral("Work")});
        const auto note = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Throwaway"), QStringLiteral("Gone soon"));
        EXPECT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->getIndex(note).has_value(); }));
        AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->selectRowIndexes({*AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->getIndex(note)}, false);
        AppTestSupport::nextTurnsRan();
        return note;
    }

    // Opens a dialog with `open` and presses `key` where the user's typing goes in it. Answers
    // what ended it: the text of the message box button taken, else "accepted" or "rejected";
    // "open" when the key left it on screen.
    static QString pressIn(const std::function<bool(const QDialog &)> &is, const std::function<void()> &open, Qt::Key key,
                           const std::function<void(QDialog &)> &prepare) {
        // Some openers return only once their dialog has closed, so code after open() would come
        // too late to press a key. A timer does the work instead, as it also fires in the nested
        // event loop such a dialog runs.
        QString outcome;
        QPointer<QDialog> dialog;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Once a dialog is found, later ticks leave it alone. The QPointer becomes null if the
            // dialog is destroyed, and then the search would start again.
            if (dialog)
                return;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *candidate = qobject_cast<QDialog *>(top);
                // Other dialogs may be on screen as well: in the password problem row the prompt
                // is opened before the alert, and only the alert satisfies the row's test.
                if (!candidate || !candidate->isVisible() || !is(*candidate))
                    continue;
                dialog = candidate;
                // Connected before the key is pressed, because the key may end the dialog while
                // keyClick is still running.
                QObject::connect(candidate, &QDialog::finished, candidate, [&outcome, candidate](int result) {
                    auto *box = qobject_cast<QMessageBox *>(candidate);
                    // A message box is judged by its button, since its result code does not follow
                    // Accepted and Rejected. Escape counts as a click on the box's escape button,
                    // which is why a box with OK alone gives "OK" for both keys.
                    if (box && box->clickedButton())
                        outcome = box->clickedButton()->text();
                    else
                        outcome = result == QDialog::Accepted ? QStringLiteral("accepted") : QStringLiteral("rejected");
                });
                if (prepare)
                    prepare(*candidate);
                // In front, as on the desktop: the focus goes where the dialog puts it.
                candidate->activateWindow();
                // The wait is limited to a second and its result is not checked: the key is sent
                // even if the window never becomes active.
                waitUntil([candidate] { return QApplication::activeWindow() == candidate; }, 1000);
                // With no focused child the dialog itself gets the key. A key that a focused field
                // ignores travels up to the dialog, which handles Return and Escape.
                QWidget *typing = candidate->focusWidget() ? candidate->focusWidget() : candidate;
                QTest::keyClick(typing, key);
                // A key that ends nothing: the dialog goes, so that a waiting caller returns.
                QTimer::singleShot(500, candidate, [&outcome, candidate] {
                    // An outcome already set means that the key did end the dialog, and nothing is
                    // left to do.
                    if (outcome.isEmpty() && candidate->isVisible()) {
                        // The order counts: reject() emits finished, whose handler writes
                        // "rejected", and the next line replaces that with "open". Swapped, a key
                        // that did nothing would look like a cancel.
                        candidate->reject();
                        outcome = QStringLiteral("open");
                    }
                });
                return;
            }
        });
        // Started ahead of open(), which may block until the dialog is gone.
        poll.start(10);
        open();
        // Needed for openers that return at once, such as a posted alert; after a blocking one the
        // outcome is normally there already.
        waitUntil([&] { return !outcome.isEmpty(); }, 5000);
        return outcome.isEmpty() ? QStringLiteral("<none shown>") : outcome;
    }

    static inline MainWindowController *s_window = nullptr;
};

// Matches by object name. Two rows share "masterPasswordPrompt", so a prompt from an earlier press
// must be closed before the next search.
std::function<bool(const QDialog &)> named(const char *name) {
    return [name = QString::fromLatin1(name)](const QDialog &dialog) { return dialog.objectName() == name; };
}

// For message boxes recognised by their wording: the main text has to be equal, and the window
// title is not looked at.
std::function<bool(const QDialog &)> saying(const char *text) {
    return [text = QString::fromUtf8(text)](const QDialog &dialog) {
        const auto *box = qobject_cast<const QMessageBox *>(&dialog);
        return box && box->text() == text;
    };
}

} // namespace

// The git alert row needs a library root without a repository, so it stands before the commit
// message row, which creates one. Likewise the tag is renamed before the row that removes it.
TEST_F(SheetKeys, ReturnConfirmsAndEscapeCancelsInEveryDialog) {
    auto *main = &controller();
    AppDelegate delegate;
    AboutWindowController about;
    const OpenedUrls opened{{QStringLiteral("https"), QStringLiteral("http")}};
    // Declared outside the table so that the sheet outlives the call that presents it; the second
    // key's run replaces the first sheet.
    std::unique_ptr<ProjectSettingsViewController> folderSheet;
    const QString elsewhere = TestEnvironment::makeTempDir(QStringLiteral("elsewhere"));
    // Puts the same text into all line edits of the dialog, so a password and its repetition would
    // agree. Left empty, the encryption prompt answers OK with the password problem that has a row
    // of its own.
    const auto fill = [](const QString &text) {
        return [text](QDialog &dialog) {
            for (QLineEdit *field : dialog.findChildren<QLineEdit *>())
                field->setText(text);
        };
    };
    // Runs once for each key, so the repository is created only the first time. Asking for a
    // message is switched on because the row expects saveRevision to show the prompt.
    const auto setUpRepository = [] {
        const std::shared_ptr<Project> root = Storage::shared().getDefault();
        if (!root->hasRepository()) {
            EXPECT_EQ(root->gitDo(RepositoryAction::initCommit), std::nullopt);
        }
        UserDefaultsManagement::setAskCommitMessage(true);
    };

    // The first field only labels failures. An empty prepare is skipped, and the two expected
    // strings are either button texts or the words pressIn makes up.
    const struct {
        const char *dialog;
        std::function<bool(const QDialog &)> is;
        std::function<void()> open;
        std::function<void(QDialog &)> prepare;
        QString onReturn, onEscape;
    } rows[] = {
        // Alerts with one button: both keys take it.
        {"alert", saying("Move error"), [] { Alert::show(QMessageBox::Critical, window(), "Move error", "Gone"); }, {}, "OK", "OK"},
        {"posted alert", saying("Copy error"), [] { Alert::post(QMessageBox::Critical, window(), "Copy error", "Gone"); }, {}, "OK", "OK"},
        {"web publishing alert", saying("Web publishing error"), [main] { AppTestSupport::hostOf<EditorViewController>(*main).showAlert(QStringLiteral("Down")); }, {}, "OK", "OK"},
        {"upload error", named("uploadError"), [main] { AppTestSupport::hostOf<EditorViewController>(*main).uploadError(QStringLiteral("Refused")); }, {}, "OK", "OK"},
        {"git alert", saying("Repository not found"), [main] { AppTestSupport::hostOf<EditorViewController>(*main).saveRevision(); }, {}, "OK", "OK"},
        {"tag name alert", named("tagNameAlert"), [main] { AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView()->rename({}, QStringLiteral("#")); }, {}, "OK", "OK"},
        // Confirmations: Return takes the confirming button, Escape cancels.
        {"delete for good", named("removeForeverAlert"), [main] { AppTestSupport::hostOf<MainWindowHost>(*main).removeForever({throwaway()}); }, {},
         "Remove note(s)", "Cancel"},
        {"rename tags", named("renameTagsSheet"),
         [main] {
             // Two steps, because choose looks up its labels before it selects anything: the
             // errands row must already be in the sidebar from choosing Ideas alone.
             SelectionLibrary::choose(*AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView(), {QStringLiteral("Ideas")});
             SelectionLibrary::choose(*AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView(), {QStringLiteral("Ideas"), QStringLiteral("errands")});
             AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView()->renameTag(nullptr);
         },
         {}, "accepted", "rejected"},
        {"remove tags", named("removeTagsSheet"),
         [main] {
             SelectionLibrary::choose(*AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView(), {QStringLiteral("Ideas")});
             SelectionLibrary::choose(*AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView(), {QStringLiteral("Ideas"), QStringLiteral("errands")});
             AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView()->removeTags(static_cast<QAction *>(nullptr));
         },
         {}, "Remove", "Cancel"},
        {"remove folder", named("removeProjectSheet"),
         [main] {
             const QString path = SelectionLibrary::root() + QStringLiteral("/Doomed");
             // Escape leaves the folder in place for the second run, where mkpath succeeds on the
             // existing directory. It is made behind the app's back, so the sidebar needs time to
             // show it.
             QDir().mkpath(path);
             SidebarOutlineView &sidebar = *AppTestSupport::hostOf<MainWindowWidgets>(*main).sidebarView();
             waitUntil([&] { return SelectionLibrary::row(sidebar.sidebarModel(), QStringLiteral("Doomed")).isValid(); });
             SelectionLibrary::choose(sidebar, {QStringLiteral("Doomed")});
             sidebar.deleteSelected(nullptr);
         },
         {}, "Remove", "Cancel"},
        // The move of the notes after a change of library folder: the safe answer is the default.
        {"move the notes", saying("Move them?"),
         [&delegate, elsewhere] { delegate.promptToMoveDatabase(QUrl::fromLocalFile(elsewhere), QUrl::fromLocalFile(elsewhere + "/to"), QStringLiteral("Move them?")); },
         {}, "No", "No"},
        // Sheets and dialogs with fields: Return in a field confirms.
        {"master-password sheet", named("masterPasswordSheet"),
         [] {
             // Goes with the window.
             auto *sheet = new MasterPasswordViewController(window());
             sheet->setParent(window());
             sheet->present();
         },
         [](QDialog &sheet) {
             for (auto *field : sheet.findChildren<QLineEdit *>()) {
                 // Fields that show their text plainly are left as they are.
                 if (field->echoMode() == QLineEdit::Password)
                     field->setText(QStringLiteral("horse"));
             }
         },
         "accepted", "rejected"},
        {"master password prompt", named("masterPasswordPrompt"), [main] { AppTestSupport::hostOf<EditorViewController>(*main).masterPasswordPrompt(false, {}); }, fill("pw"),
         "accepted", "rejected"},
        {"encryption password prompt", named("masterPasswordPrompt"), [main] { AppTestSupport::hostOf<EditorViewController>(*main).masterPasswordPrompt(true, {}); }, fill("pw"),
         "accepted", "rejected"},
        {"password problem", named("passwordProblem"),
         [main] {
             AppTestSupport::hostOf<EditorViewController>(*main).masterPasswordPrompt(true, {});
             QDialog *prompt = nullptr;
             // The prompt opens without blocking, so it has to be found and visible before its
             // button can be clicked.
             waitUntil([&] { return (prompt = window()->findChild<QDialog *>(QStringLiteral("masterPasswordPrompt"))) && prompt->isVisible(); });
             // OK with the fields empty.
             prompt->findChild<QDialogButtonBox *>()->buttons().constFirst()->click();
         },
         {}, "OK", "OK"},
        {"creation date", named("creationDateSheet"),
         [main] {
             // The command acts on the key window's notes.
             window()->activateWindow();
             waitUntil([] { return QApplication::activeWindow() == window(); });
             AppTestSupport::hostOf<MainWindowWidgets>(*main).noteListView()->selectRowIndexes({0}, false);
             AppTestSupport::nextTurnsRan();
             AppTestSupport::hostOf<EditorViewController>(*main).changeCreationDate();
         },
         {}, "accepted", "rejected"},
        {"new folder", named("newProjectSheet"), [main] { AppTestSupport::hostOf<SidebarHost>(*main).createFolder(nullptr); }, {}, "accepted", "rejected"},
        {"commit message", named("commitMessagePrompt"),
         [main, setUpRepository] {
             // Called when the row opens rather than while the table is built, or the git alert
             // row would find a repository too.
             setUpRepository();
             AppTestSupport::hostOf<EditorViewController>(*main).saveRevision();
         },
         {}, "accepted", "rejected"},
        {"image title", named("imageTitleEditor"),
         [main] {
             EditTextView &editor = *AppTestSupport::hostOf<MainWindowWidgets>(*main).mainEditor();
             editor.fill(SelectionLibrary::note("/Work/Picture.md"), false, true);
             // U+FFFC is the character that stands for an embedded object in a text document, here
             // the picture. If the heading is shown as written, "# Picture" and two line breaks
             // put it at index 11.
             editor.openTitleEditor(editor.toPlainText().indexOf(QChar(0xFFFC)));
         },
         {}, "accepted", "rejected"},
        {"folder panel", [](const QDialog &dialog) { return qobject_cast<const QFileDialog *>(&dialog) != nullptr; },
         [elsewhere] { FolderPanel::chooseFolder(window(), elsewhere); }, {}, "accepted", "rejected"},
        {"folder settings", named("projectSettingsSheet"),
         [&folderSheet] {
             folderSheet = std::make_unique<ProjectSettingsViewController>(window());
             folderSheet->load(SelectionLibrary::folder("/Work"));
             folderSheet->present();
         },
         {}, "accepted", "accepted"},
        // A window with nothing to confirm: Escape closes it.
        {"about window", [&about](const QDialog &dialog) { return &dialog == about.window(); }, [&about] { about.showWindow(); },
         {}, "open", "rejected"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.dialog);
        // Escape goes first: cancelling keeps the tag or folder that Return then confirms away.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            const QString outcome = pressIn(row.is, row.open, key, row.prepare);
            // For the about window, Return gives "open", as the dialog had to be closed by the
            // timer, and Escape gives "rejected".
            EXPECT_EQ(outcome, key == Qt::Key_Return ? row.onReturn : row.onEscape)
                << row.dialog << (key == Qt::Key_Return ? ": Return" : ": Escape");
            // Closes what the press left behind, such as the prompt under the password problem, so
            // that the next search cannot pick up an old dialog.
            TearDown();
        }
    }
    // The setting would otherwise stay on for tests that run later in this process.
    UserDefaultsManagement::setAskCommitMessage(false);
    // None of the dialogs may have sent the user to a web page along the way.
    EXPECT_TRUE(opened.urls.isEmpty());
}
