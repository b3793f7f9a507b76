/*
 * Drives the renaming of a note through its title, first with a bare field set up over the main
 * window's editor and then with the title of a separate note window. The same path runs through
 * both: the typed text is cleaned, checked, and either moves the file on disk or raises an alert,
 * and the tests then look at the note's URL, the edit state and the focus. The fixtures work on
 * one shared library, so each test has to leave "Ideas/Garden.md" under that name for the next.
 * Two further tests stand apart from the library: one checks the name rules alone, the other the
 * click and pointer handling of the title bar.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/TitleBarView.h"
#include "app/View/TitleRename.h"
#include "app/View/TitleTextField.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/support/ModalAnswerers.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The path is joined by plain concatenation, so the argument must begin with a slash, as in
// "/Ideas/Garden.md".
QString pathOf(const char *relative) {
    return SelectionLibrary::root() + QString::fromUtf8(relative);
}

// The title field over the main window's editor, which shows "Ideas/Garden.md"; a button
// stands for the view that had the focus when the rename began.
class TitleTextFieldTest : public MainWindowSuite {
protected:
    // Leaves the field already in edit mode on the note. The order matters: the field needs its
    // host and the editor needs its note before editModeOn() is called.
    void SetUp() override {
        // A rename asks for its note to be selected once the watcher sees the file; an earlier
        // test's request must not pick another note.
        UserDataService::instance().setFocusOnImport(std::nullopt);
        host.resize(400, 80);
        auto *layout = new QVBoxLayout(&host);
        field = new TitleTextField(&host);
        before = new QLineEdit(&host);
        layout->addWidget(field);
        layout->addWidget(before);
        field->host = &AppTestSupport::hostOf<EditorViewController>(*s_window->viewController());
        host.show();
        host.activateWindow();
        // Window activation is asynchronous, and a widget reports hasFocus() only in the active
        // window, so the later focus checks depend on this wait.
        ASSERT_TRUE(AppTestSupport::waitUntil([&] { return QApplication::activeWindow() == &host; }));
        note = SelectionLibrary::note("/Ideas/Garden.md");
        ASSERT_TRUE(note);
        AppTestSupport::hostOf<MainWindowWidgets>(*s_window->viewController()).mainEditor()->note = note;
        // The button takes the focus before editing starts and is also named as the place to
        // return it to, so a finished rename can be recognised by where the focus ends up.
        before->setFocus();
        field->restoreResponder = before;
        field->editModeOn();
    }

    void TearDown() override {
        // A successful rename leaves its own request behind, so it is cleared here as well as in
        // SetUp.
        UserDataService::instance().setFocusOnImport(std::nullopt);
        // Back to its first name for the next test.
        if (note && note->url().toLocalFile() != pathOf("/Ideas/Garden.md")) {
            // The first name is freed before the note moves back onto it. If nothing is there, the
            // remove simply returns false.
            QFile::remove(pathOf("/Ideas/Garden.md"));
            note->move(QUrl::fromLocalFile(pathOf("/Ideas/Garden.md")));
        }
    }

    // Sets the whole text at once instead of pressing keys, so blanks and control characters reach
    // the field as given. Return then submits it.
    void type(const QString &text) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QWidget host;
    // The host widget owns both children, so these pointers are never deleted here. They stay null
    // in a fixture that skips this SetUp.
    TitleTextField *field = nullptr;
    QLineEdit *before = nullptr;
    std::shared_ptr<Note> note;
};

} // namespace

TEST(TitleRenameNames, CleanUpAndRefusedNames) {
    // Each row holds the raw text, what cleanName() must make of it, and whether that result is
    // valid. In "  Plan: a/b \t" the colon and slash drop out and the outer blanks go, giving
    // "Plan ab"; line breaks are kept and make the name invalid. The literal "a\x07" "b" is split
    // because a hex escape would otherwise take the b as another digit.
    const struct {
        const char *typed, *clean;
        bool valid;
    } cases[] = {
        {"  Plan: a/b \t", "Plan ab", true}, {"\nPlan\n", "\nPlan\n", false}, {"Plan", "Plan", true},
        {" :/ ", "", false},                 {".hidden", ".hidden", false},  {"a\x07" "b", "a\x07" "b", false},
    };
    for (const auto &c : cases) {
        const QString clean = TitleRename::cleanName(QString::fromUtf8(c.typed));
        EXPECT_EQ(clean, QString::fromUtf8(c.clean)) << c.typed;
        // Validity is asked of the cleaned text, not the typed one: " :/ " is refused because
        // nothing is left of it.
        EXPECT_EQ(TitleRename::isValidName(clean), c.valid) << c.typed;
    }
}

TEST_F(TitleTextFieldTest, ARenameMovesTheFileAndGivesTheFocusBack) {
    // The edited text is the file name without its extension; the ".md" comes back when the file
    // is moved.
    EXPECT_EQ(field->text(), QStringLiteral("Garden"));
    EXPECT_TRUE(field->isEditing());
    type(QStringLiteral("  Garden: plot/2 "));
    EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden plot2.md"));
    EXPECT_TRUE(QFile::exists(pathOf("/Ideas/Garden plot2.md")));
    EXPECT_FALSE(QFile::exists(pathOf("/Ideas/Garden.md")));
    // The request carries the new URL, since that is the file the watcher will report.
    EXPECT_EQ(UserDataService::instance().focusOnImport(), note->url());
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(TitleTextFieldTest, TheSameOrAnEmptyNameRenamesNothing) {
    // An empty name leaves the edit open, which is why the next name can be typed without calling
    // editModeOn() again.
    type(QString());
    EXPECT_TRUE(field->isEditing());
    type(QStringLiteral("Garden"));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden.md"));
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(TitleTextFieldTest, RefusedNamesAndFailedMovesKeepTheEditAndSayWhy) {
    AlertAnswerer answerer;
    // Three ways to be refused: nothing left after cleaning, a leading dot, and a control
    // character.
    for (const QString &typed : {QStringLiteral(" : "), QStringLiteral(".md"), QStringLiteral("a\u0001b")}) {
        field->editModeOn();
        type(typed);
        EXPECT_TRUE(field->isEditing()) << typed.toStdString();
        // This must stop the test, because takeLast() on an empty list is undefined.
        ASSERT_FALSE(answerer.texts.isEmpty());
        // The alert quotes the text as typed, not as cleaned, so the blanks in " : " survive
        // inside the quotes. Taking the text out also empties the list, which the count of one
        // further down relies on.
        EXPECT_EQ(answerer.texts.takeLast().trimmed(), QStringLiteral("\"%1\" is not a valid note name.").arg(typed));
    }
    EXPECT_TRUE(QFile::exists(pathOf("/Ideas/Garden.md")));

    // The file is gone from under the note: the move fails and the system says why.
    ASSERT_TRUE(QFile::rename(pathOf("/Ideas/Garden.md"), pathOf("/Ideas/Garden.away")));
    field->editModeOn();
    type(QStringLiteral("Yard"));
    // The file is put back before anything is checked, so a failing assertion cannot leave the
    // library without it.
    QFile::rename(pathOf("/Ideas/Garden.away"), pathOf("/Ideas/Garden.md"));
    EXPECT_TRUE(field->isEditing());
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("No such file"))) << answerer.texts.first().toStdString();
    EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden.md"));
    // The watcher saw the file go and come back: the library holds it again, and not its
    // name while it was away, before the next test takes the note.
    EXPECT_TRUE(AppTestSupport::waitUntil([] {
        return SelectionLibrary::note("/Ideas/Garden.md") && !SelectionLibrary::note("/Ideas/Garden.away");
    }));
}

TEST_F(TitleTextFieldTest, ANameTakenByAnotherFileIsRefusedUnlessItIsTheNotesOwn) {
    AlertAnswerer answerer;
    type(QStringLiteral("Seeds"));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first().trimmed(),
              QStringLiteral("Note with name \"Seeds\" already exists in selected directory."));
    // Unlike an invalid name, a taken one ends the edit, though the file stays where it was.
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden.md"));

    // Another file whose name differs only in case is another note here.
    const QString other = pathOf("/Ideas/garden.md");
    // This needs a case-sensitive file system; elsewhere, opening "garden.md" would open and
    // truncate the note's own file.
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# someone else's\n");
    file.close();
    const auto otherListed = [&] { return Storage::shared().getBy(QUrl::fromLocalFile(other)) != nullptr; };
    ASSERT_TRUE(AppTestSupport::waitUntil(otherListed));
    field->editModeOn();
    type(QStringLiteral("garden"));
    // The count runs over the whole test: one alert for "Seeds" and one for this name.
    EXPECT_EQ(answerer.texts.size(), 2);
    EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden.md"));
    QFile::remove(other);
    // The removed file must have left the storage too, or its old entry would still stand under
    // the name used in the next step.
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return !otherListed(); }));

    // Two names of one file, as on a case-insensitive disk: a change of case.
    ASSERT_EQ(::link(pathOf("/Ideas/Garden.md").toLocal8Bit().constData(), other.toLocal8Bit().constData()), 0);
    field->editModeOn();
    type(QStringLiteral("garden"));
    // Still two alerts: the name exists on disk, but it leads to the note's own file, so the
    // rename goes through.
    EXPECT_EQ(answerer.texts.size(), 2);
    EXPECT_EQ(note->url().toLocalFile(), other);
    EXPECT_FALSE(field->isEditing());
    // On POSIX, renaming one hard link onto another of the same file leaves both names in place,
    // so the old one is removed here. TearDown then moves the note back from "garden.md".
    QFile::remove(pathOf("/Ideas/Garden.md"));
}

TEST_F(TitleTextFieldTest, CtrlCCopiesTheFieldAndCtrlShiftCGoesOn) {
    field->editModeOff();
    field->setFocus();
    QApplication::clipboard()->clear();
    // Only two characters are selected, yet the whole text is expected on the clipboard, which
    // tells the field's own copy from the standard one of a line edit.
    field->setSelection(0, 2);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), field->text());

    // The event is built by hand so that its accepted flag can be read afterwards. An unaccepted
    // key press travels on to the parent widgets, and here none of them takes it.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(field, &shifted);
    EXPECT_FALSE(shifted.isAccepted());
}

namespace {
// Counts the double-click action in place of performing it, so the test window is not affected by
// it.
class CountingTitleBar : public TitleBarView {
public:
    int actions = 0;

protected:
    void performDoubleClickAction() override { ++actions; }
};
} // namespace

TEST(TitleBarViewTest, OnlyADoubleClickRunsTheActionAndThePointerIsReported) {
    CountingTitleBar bar;
    int entered = 0;
    int left = 0;
    bar.onMouseEnteredClosure = [&] { ++entered; };
    bar.onMouseExitedClosure = [&] { ++left; };
    bar.resize(300, 30);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QPoint at(20, 10);
    // The bar times its clicks on the clock, not by the events' stamps: a series ends only once
    // that much time has passed, and no second click came meanwhile.
    const auto endSeries = [] { AppTestSupport::idleFor(QApplication::doubleClickInterval() + 30); };

    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    endSeries();
    EXPECT_EQ(bar.actions, 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    endSeries();
    EXPECT_EQ(bar.actions, 1);
    // Three clicks in a row: the third is not a second double click.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    // Checked without waiting: the first two clicks raise the count from 1 to 2, and a third that
    // paired with the second would have made it 3.
    EXPECT_EQ(bar.actions, 2);

    // Real pointer movement over the shown window may already have been counted, so both counters
    // start afresh before the two hand-made events.
    entered = left = 0;
    const QPointF local(at);
    QEnterEvent enter(local, local, QPointF(bar.mapToGlobal(at)));
    QApplication::sendEvent(&bar, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

namespace {

// A note window over "Ideas/Garden.md": its title renames the note as the main window's does.
class NoteWindowTitle : public TitleTextFieldTest {
protected:
    // Does not call the base SetUp, so the bare field and its button are never created. Only the
    // note is shared with the base fixture, whose TearDown restores the file name.
    void SetUp() override {
        note = SelectionLibrary::note("/Ideas/Garden.md");
        ASSERT_TRUE(note);
        AppTestSupport::hostOf<EditorViewController>(*s_window->viewController()).openInNewWindow(note, std::nullopt, false);
        // The first entry in the list has to be the window just opened, so no other note window
        // may stand before it.
        window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window->window());
        ASSERT_TRUE(AppTestSupport::waitUntil([&] { return QApplication::focusWidget() == window->editorView(); }, 3000));
    }
    void TearDown() override {
        // The QPointer turns null if the window's controller has already been destroyed during the
        // test.
        if (window)
            window->window()->close();
        // Work queued by the close runs before the base TearDown moves the file back.
        AppTestSupport::nextTurnsRan();
        TitleTextFieldTest::TearDown();
    }

    // A double click on the title, as a person starts a rename there.
    TitleTextField &startRename() {
        TitleTextField &title = *window->titleTextField();
        QTest::mouseDClick(&title, Qt::LeftButton, {}, QPoint(10, title.height() / 2));
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(title.isEditing());
        return title;
    }
    // Sends real key presses, so the selection made first is what makes the new name replace the
    // old one.
    static void typeName(TitleTextField &title, const QString &name) {
        title.selectAll();
        QTest::keyClicks(&title, name);
        QTest::keyClick(&title, Qt::Key_Return);
    }

    QPointer<NoteViewController> window;
};

} // namespace

TEST_F(NoteWindowTitle, ADoubleClickTypingAndReturnRenameTheNote) {
    TitleTextField &title = *window->titleTextField();
    EXPECT_FALSE(title.isEditing());
    // Outside an edit the title shows the path down to the note; during one it shows only the file
    // name, so the same field is compared with two forms of text.
    EXPECT_EQ(title.text(), QStringLiteral("Quirnel \u203A Ideas \u203A Garden"));

    startRename();
    EXPECT_EQ(title.text(), QStringLiteral("Garden")) << "the file name is edited";
    EXPECT_EQ(QApplication::focusWidget(), &title);
    EditorTestSupport::shoot(*window->window(), QStringLiteral("note-window-title-rename"));

    typeName(title, QStringLiteral("Garden: plot/2"));
    EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden plot2.md"));
    EXPECT_TRUE(QFile::exists(pathOf("/Ideas/Garden plot2.md")));
    EXPECT_FALSE(title.isEditing());
    EXPECT_EQ(title.text(), QStringLiteral("Quirnel \u203A Ideas \u203A Garden plot2"));
    EXPECT_EQ(QApplication::focusWidget(), window->editorView()) << "the editor gets the focus back";
    EXPECT_EQ(window->editorView()->note, note);
}

TEST_F(NoteWindowTitle, ANoteWindowRefusesTheNamesTheMainWindowRefuses) {
    ViewController &main = *s_window->viewController();
    // The main window must show the same note before its title can be tried: the folder is chosen
    // first so that the list holds the note, then the note is selected and its editor waited for.
    SelectionLibrary::choose(*AppTestSupport::hostOf<MainWindowWidgets>(main).sidebarView(), {QStringLiteral("Ideas")});
    AppTestSupport::hostOf<MainWindowWidgets>(main).noteListView()->setSelected(note);
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(main).mainEditor()->note == note; }));
    const struct {
        const char *typed;
        const char *alert;
        // Invalid names keep the edit open for another try; the taken name closes it.
        bool stillEditing;
    } refused[] = {
        {" : ", "\" : \" is not a valid note name.", true},
        {".md", "\".md\" is not a valid note name.", true},
        {"a\x01" "b", "\"a\x01" "b\" is not a valid note name.", true},
        {"Seeds", "Note with name \"Seeds\" already exists in selected directory.", false},
    };
    // The same names through the main window's title and through the note window's.
    for (const bool inNoteWindow : {false, true}) {
        for (const auto &name : refused) {
            SCOPED_TRACE(std::string(inNoteWindow ? "note window: " : "main window: ") + name.typed);
            // A new answerer for each name, so the first text it holds belongs to this attempt.
            AlertAnswerer answerer;
            TitleTextField *title = nullptr;
            if (inNoteWindow) {
                QApplication::setActiveWindow(window->window());
                title = &startRename();
            } else {
                QApplication::setActiveWindow(s_window->window());
                AppTestSupport::hostOf<MainWindowHost>(main).renameMenu();
                title = AppTestSupport::hostOf<MainWindowWidgets>(main).titleTextField();
            }
            ASSERT_TRUE(title->isEditing());
            // A control character cannot be typed: it comes as pasted.
            title->setText(QString::fromUtf8(name.typed));
            QTest::keyClick(title, Qt::Key_Return);
            ASSERT_TRUE(AppTestSupport::waitUntil([&] { return !answerer.texts.isEmpty(); }, 3000));
            EXPECT_EQ(answerer.texts.first().trimmed(), QString::fromUtf8(name.alert));
            EXPECT_EQ(title->isEditing(), name.stillEditing);
            EXPECT_EQ(note->url().toLocalFile(), pathOf("/Ideas/Garden.md"));
            // Three of the four names leave the title in edit mode, so it is closed here before
            // the next attempt starts its own edit.
            title->editModeOff();
        }
    }
}
