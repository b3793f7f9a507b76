/*
 * Drives the find bar through menu items, keys and clicks, and checks matches, status text,
 * replacing, undo and the margin the bar takes. Other tests use the same main window for focus in
 * note windows, the centred text column, the switch to dark and the activity record. Tests begin
 * by showing a note with the caret at 0, since stepping starts from the caret. Find marks are read
 * from the view's extra selections, apart from the note's own attributes. TearDown hides the bar,
 * closes note windows and makes the main window active again before the next test.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/AppearancePalette.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/TitleTextField.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorFindBar.h"
#include "app/View/EditorScrollView.h"
#include "app/View/EditorView.h"
#include "app/View/LayoutManager.h"
#include "app/View/SearchTextField.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "core/UserDataService.h"
#include "platform/PrivateTempFolder.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

// Tells find marks from other extra selections. It must be the property the editor sets on its
// marks, or marked() returns nothing.
constexpr int findMarkProperty = QTextFormat::UserProperty + 41;

class EditorFindBarTest : public EditorTestSupport::MainWindowFixture {
protected:
    void TearDown() override {
        // Action 11 hides the bar, which also gives back the top margin. It comes before the field
        // is cleared.
        editor().performTextFinderAction(11);
        bar().searchField->clear();
        editor().setReadOnly(false);
        // The loop runs over a copy, because closing a window may change the list itself. A
        // controller that is already gone gives a null cast and is passed over.
        for (const QPointer<EditorViewController> &controller : QList(AppDelegate::noteWindows))
            if (auto *window = qobject_cast<NoteViewController *>(controller.data()))
                window->window()->close();
        // Closing may finish later, in the event loop. A window still visible here could take the
        // focus in the next test, and openWindow counts on its own window being the first in the
        // list.
        EXPECT_TRUE(waitUntil([] {
            return std::none_of(AppDelegate::noteWindows.cbegin(), AppDelegate::noteWindows.cend(),
                                [](const QPointer<EditorViewController> &open) {
                                    auto *window = qobject_cast<NoteViewController *>(open.data());
                                    return window && window->window()->isVisible();
                                });
        }));
        QApplication::setActiveWindow(window().window());
        EXPECT_TRUE(waitUntil([] { return QApplication::activeWindow() == window().window(); }));
        MainWindowFixture::TearDown();
    }

    static EditorFindBar &bar() { return *editor().editorScrollView()->findBar(); }
    static TextStorage &text() { return *editor().textStorage(); }

    // An ASSERT that fails in here leaves this function but not the calling test, which then goes
    // on to its own checks.
    static void show(const std::shared_ptr<Note> &note) {
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
        editor().setSelectedRange(TextRange(0, 0));
    }
    static void trigger(const QString &item) {
        // The item is looked up by object name, also inside submenus. A missing one fails the
        // assertion and returns before the pointer is used.
        QAction *action = window().window()->menuBar()->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
    }
    // The texts under the find marks.
    static QStringList marked(const EditTextView &view = editor()) {
        // The texts come in the order of the extra selections. Selections without the property are
        // left out.
        QStringList texts;
        for (const QTextEdit::ExtraSelection &selection : view.extraSelections())
            if (selection.format.hasProperty(findMarkProperty))
                texts.append(selection.cursor.selectedText());
        return texts;
    }
    // A note window over a note of `text`, made the active window.
    static NoteViewController *openWindow(const QByteArray &text) {
        editorController().openInNewWindow(noteWith(QStringLiteral("Own.md"), text), std::nullopt, false);
        // Takes the first window in the list, so no other note window may be open. A controller of
        // another type gives a null pointer, which the tests assert against.
        auto *note = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
        if (!note)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(note->window()));
        QApplication::setActiveWindow(note->window());
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == note->window(); }));
        return note;
    }
    static QString status() { return bar().statusLabel->text(); }
    static QString selected() { return editor().textCursor().selectedText(); }
    static QByteArray onDisk(const Note &note) {
        QFile file(note.url().toLocalFile());
        // A file that cannot be opened reads as empty, so a wait for certain text simply keeps
        // polling.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(EditorFindBarTest, MarksMatchesWhileTypingAndStepsThroughThem) {
    // The term "ab" occurs at 0, 3, 8, 17 and 26: in several spellings, on three lines and once
    // inside a word. The last line holds characters that a regular expression would treat as
    // syntax.
    show(noteWith(QStringLiteral("Find.md"), "ab AB x\nAb then xaby\nlast aB (*[ here\n"));
    trigger(QStringLiteral("findMenu.find"));
    ASSERT_TRUE(editor().isFindBarVisible());
    EXPECT_TRUE(bar().searchField->hasFocus());
    QTest::keyClicks(bar().searchField, QStringLiteral("ab"));
    EXPECT_EQ(marked(), (QStringList{"ab", "AB", "Ab", "ab", "aB"}));

    // The first step selects the match at 0 and the second the one at 3, hence "2 of 5" and the
    // range (3, 2). Three clicks more reach the fifth, and Return then wraps to the first.
    trigger(QStringLiteral("findMenu.next"));
    trigger(QStringLiteral("findMenu.next"));
    EXPECT_EQ(status(), QStringLiteral("2 of 5"));
    EXPECT_EQ(editor().selectedRange(), TextRange(3, 2));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(bar().nextButton, Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("5 of 5"));
    QTest::keyClick(bar().searchField, Qt::Key_Return);
    EXPECT_EQ(status(), QStringLiteral("1 of 5")) << "wraps after the last";

    // A changed term has no current match: Previous from the start goes to the last.
    QTest::keyClick(bar().searchField, Qt::Key_Backspace);
    QTest::keyClicks(bar().searchField, QStringLiteral("b"));
    editor().setSelectedRange(TextRange(0, 0));
    trigger(QStringLiteral("findMenu.prev"));
    EXPECT_EQ(status(), QStringLiteral("5 of 5"));
    EXPECT_EQ(selected(), QStringLiteral("aB"));

    // A term without matches and an empty term look the same to the user: no marks and "Not
    // found".
    for (const QString &term : {QStringLiteral("zz"), QString()}) {
        bar().searchField->setText(term);
        EXPECT_EQ(status(), QStringLiteral("Not found")) << term.toStdString();
        EXPECT_TRUE(marked().isEmpty());
    }
    bar().searchField->setText(QStringLiteral("(*["));
    EXPECT_EQ(marked(), QStringList{QStringLiteral("(*[")}) << "found as plain text";

    // Use Selection for Find, then Esc hides the bar and clears the marks.
    editor().setSelectedRange(TextRange(8, 4));
    trigger(QStringLiteral("findMenu.selectionToFind"));
    EXPECT_EQ(bar().searchField->text(), QStringLiteral("Ab t"));
    // The term is also kept in the shared user data, not just in the field of this bar.
    EXPECT_EQ(UserDataService::instance().findString(), QStringLiteral("Ab t"));
    EXPECT_EQ(marked().size(), 1);
    QTest::keyClick(bar().searchField, Qt::Key_Escape);
    EXPECT_FALSE(editor().isFindBarVisible());
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_TRUE(editor().hasFocus());
}

TEST_F(EditorFindBarTest, ReplaceAndReplaceAllAreOneUndoStepEachAndMarksStayOutOfTheNote) {
    const auto note = noteWith(QStringLiteral("Replace.md"), "one cat, two Cat\nthree CAT\n");
    show(note);
    TextUndoStack &undo = note->undoManager();
    trigger(QStringLiteral("findMenu.findAndReplace"));
    ASSERT_TRUE(bar().replaceRow->isVisible());
    // Undo steps are compared with this count, so whatever loading the note put on the stack does
    // not matter.
    const int before = undo.count();
    QTest::keyClicks(bar().searchField, QStringLiteral("cat"));
    ASSERT_EQ(marked().size(), 3);
    EXPECT_EQ(undo.count(), before) << "marking is no edit";

    QTest::keyClicks(bar().replaceField, QStringLiteral("dog"));
    // Next makes the first match the current one, which Replace then acts on. Two matches remain
    // afterwards and the first of them becomes current, so the status reads "1 of 2".
    QTest::mouseClick(bar().nextButton, Qt::LeftButton);
    QTest::mouseClick(bar().replaceButton, Qt::LeftButton);
    EXPECT_EQ(text().string(), QStringLiteral("one dog, two Cat\nthree CAT\n"));
    EXPECT_EQ(status(), QStringLiteral("1 of 2")) << "on to the next match";
    EXPECT_EQ(undo.count(), before + 1);
    undo.undo();
    EXPECT_EQ(text().string(), QStringLiteral("one cat, two Cat\nthree CAT\n"));

    QTest::mouseClick(bar().replaceAllButton, Qt::LeftButton);
    EXPECT_EQ(text().string(), QStringLiteral("one dog, two dog\nthree dog\n"));
    EXPECT_EQ(status(), QStringLiteral("Not found"));
    // The single replace was undone before, so its step must have given way to this one: the count
    // is before + 1, not before + 2.
    EXPECT_EQ(undo.count(), before + 1) << "one step for all";
    undo.undo();
    EXPECT_EQ(text().string(), QStringLiteral("one cat, two Cat\nthree CAT\n"));
    EXPECT_EQ(marked().size(), 3) << "the marks follow the text back";

    // The marks never reach the note's file or its attributes.
    editor().save();
    // The search term is still set during the save, so marks are on screen while the file must
    // hold the plain text.
    ASSERT_TRUE(waitUntil([&] { return onDisk(*note) == "one cat, two Cat\nthree CAT\n"; }));
    // Position 4 is the "c" of the first "cat", a marked character. A background attribute there
    // would mean that marks had been written into the note.
    EXPECT_FALSE(text().attributedString().attribute(AttributedStringKey::backgroundColor, 4).isValid());

    // No replace row while the text cannot be edited.
    trigger(QStringLiteral("findMenu.find"));
    // Plain find hides the replace row first, so the last check shows that the read-only state
    // keeps it hidden, not that it was never opened.
    EXPECT_FALSE(bar().replaceRow->isVisible());
    editor().setReadOnly(true);
    trigger(QStringLiteral("findMenu.findAndReplace"));
    EXPECT_FALSE(bar().replaceRow->isVisible());
}

TEST_F(EditorFindBarTest, TheBarTakesTheTopMarginAndGivesItBackOnce) {
    show(noteWith(QStringLiteral("Margin.md"), "text\n"));
    EditorScrollView &frame = *editor().editorScrollView();
    const int top = editor().contentTopInset();
    // Hiding a bar that was not shown must change nothing: no margin has been kept, so there is
    // none to give back.
    frame.setFindBarVisible(false);
    EXPECT_EQ(editor().contentTopInset(), top) << "hidden without being shown";
    EXPECT_FALSE(frame.contentInsetBeforeFind);

    editor().performTextFinderAction(1);
    EXPECT_EQ(editor().contentTopInset(), EditorScrollView::findBarInset);
    // A second action while the bar is up must not keep the margin again. With a margin of 10, the
    // second call would otherwise store the bar's inset and hiding would leave the text too low.
    editor().performTextFinderAction(12);
    EXPECT_EQ(frame.contentInsetBeforeFind, std::optional<double>(top)) << "the first kept margin stays";
    EXPECT_LE(bar().height(), EditorScrollView::findBarInset);
    // The cursor stands at the start of the document and its rectangle is in viewport coordinates,
    // so it is mapped to the frame before it is compared with the bar.
    const QPoint firstLine = editor().cursorRect(QTextCursor(text().document())).topLeft();
    EXPECT_GT(editor().viewport()->mapTo(&frame, firstLine).y(), bar().geometry().bottom())
        << "the first line shows below the bar";
    editor().performTextFinderAction(11);
    EXPECT_EQ(editor().contentTopInset(), top);
    EXPECT_FALSE(frame.contentInsetBeforeFind);
    editor().performTextFinderAction(99);
    EXPECT_FALSE(editor().isFindBarVisible()) << "other tags do nothing";
}

TEST_F(EditorFindBarTest, APressInTheMarginFocusesThatWindowsEditor) {
    show(noteWith(QStringLiteral("Main.md"), "main\n"));
    NoteViewController *note = openWindow("own\n");
    ASSERT_NE(note, nullptr);
    // The focus is first put elsewhere in the same window, so the check below can tell that the
    // press moved it.
    note->titleTextField()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == note->titleTextField(); }));

    // The strip above the text belongs to no text: the press falls through to the area behind.
    QTest::mouseClick(note->editorView(), Qt::LeftButton, {}, QPoint(note->editorView()->width() / 2, 3));
    EXPECT_EQ(QApplication::focusWidget(), note->editorView());
    EXPECT_FALSE(editor().hasFocus() && QApplication::focusWidget() == &editor());

    // The same press in the main window. It must reach that window's editor although a note window
    // is still open, again starting from another field.
    QApplication::setActiveWindow(window().window());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window().window(); }));
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setFocus();
    QTest::mouseClick(&editor(), Qt::LeftButton, {}, QPoint(editor().width() / 2, 3));
    EXPECT_EQ(QApplication::focusWidget(), &editor());
}

TEST_F(EditorFindBarTest, TheFindKeysWorkInANoteWindow) {
    show(noteWith(QStringLiteral("Main.md"), "main\n"));
    NoteViewController *note = openWindow("own words\n");
    ASSERT_NE(note, nullptr);
    note->editorView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == note->editorView(); }));

    // The key goes to the note window's editor, and the bar must open there while the main
    // window's bar stays hidden.
    QTest::keyClick(note->editorView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(note->editorView()->isFindBarVisible());
    EXPECT_FALSE(editor().isFindBarVisible());
    EditorFindBar &own = *note->editorView()->editorScrollView()->findBar();
    QTest::keyClicks(own.searchField, QStringLiteral("words"));
    // Ctrl+G works while the search field has the focus: it selects the match in the text of the
    // same window.
    QTest::keyClick(own.searchField, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(own.statusLabel->text(), QStringLiteral("1 of 1"));
    EXPECT_EQ(note->editorView()->textCursor().selectedText(), QStringLiteral("words"));
}

TEST_F(EditorFindBarTest, TheTextColumnIsCentredOrKeepsTheMargin) {
    struct Case {
        double lineWidth;
        int width;
        double inset;
    };
    // The expected inset is half of the space left beside the text, but at least the margin of 20.
    // For line width 600, width 1000 gives 200, width 620 gives 10 and so 20, and width 641 gives
    // 20.5, with the half kept. A window narrower than the line gives the margin too.
    const Case cases[] = {{1000, 1000, 20}, {1000, 300, 20}, {600, 1000, 200}, {600, 620, 20}, {600, 641, 20.5}};
    // A view of its own, without a window. Its storage is set up before configure and before the
    // layout is asked for anything.
    EditTextView view;
    view.initTextStorage();
    view.configure();
    UserDefaultsManagement::setMarginSize(20);
    for (const Case &c : cases) {
        UserDefaultsManagement::setLineWidth(c.lineWidth);
        view.resize(c.width, 400);
        view.updateTextContainerInset();
        EXPECT_EQ(view.getInsetWidth(), c.inset) << c.lineWidth << " at " << c.width;
        EXPECT_EQ(view.layoutManager()->textContainerInset().width(), c.inset);
    }
    // The line width is a shared setting that outlives this view, so the 600 of the last cases is
    // not left in place.
    UserDefaultsManagement::setLineWidth(1000);
    // Inset 10 from the top, the first line 7 points above it.
    EXPECT_EQ(view.layoutManager()->textContainerInset().height(), 10);
    EXPECT_EQ(view.layoutManager()->textTop(), 3);
}

TEST_F(EditorFindBarTest, SwitchingToDarkRestylesTheShownNote) {
    const auto note = noteWith(QStringLiteral("Code.md"), "Code\n\n```cpp\nint main() { return 0; }\n```\n");
    show(note);
    const qsizetype at = text().string().indexOf(QStringLiteral("int"));
    const QVariant light = text().attributedString().attribute(AttributedStringKey::foregroundColor, at);
    // The folder is made here so that its removal can be seen after the switch.
    ASSERT_TRUE(PrivateTempFolder::subfolder(QStringLiteral("wkPreview")));
    const QString page = *PrivateTempFolder::path() + QStringLiteral("/wkPreview");
    ASSERT_TRUE(QDir(page).exists());

    QApplication::setPalette(AppearancePalette::dark());
    // Two things must have happened: the dark flag is set and the code has been coloured anew.
    // Waiting for the flag alone could read the old colour.
    EXPECT_TRUE(waitUntil([&] {
        return UserDataService::instance().isDark()
            && text().attributedString().attribute(AttributedStringKey::foregroundColor, at) != light;
    }));
    // Checked again one by one, so that after a timeout the report says which part is missing.
    EXPECT_TRUE(UserDataService::instance().isDark());
    EXPECT_FALSE(QDir(page).exists()) << "the next page is built anew";
    const QVariant dark = text().attributedString().attribute(AttributedStringKey::foregroundColor, at);
    EXPECT_NE(dark, light) << "the code block takes the dark theme";
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-dark"));

    // The palette belongs to the whole application, so going back tests the other direction and
    // also leaves light colours for the tests that follow.
    QApplication::setPalette(AppearancePalette::light());
    EXPECT_TRUE(waitUntil([&] {
        return !UserDataService::instance().isDark()
            && text().attributedString().attribute(AttributedStringKey::foregroundColor, at) == light;
    }));
    EXPECT_FALSE(UserDataService::instance().isDark());
    EXPECT_EQ(text().attributedString().attribute(AttributedStringKey::foregroundColor, at), light);
}

TEST_F(EditorFindBarTest, TheActivityRecordIsTheLastLoadedNotes) {
    const auto last = noteWith(QStringLiteral("Third.md"), "third\n");
    show(noteWith(QStringLiteral("First.md"), "first\n"));
    // Three notes are loaded, the last two directly after each other. The record is published with
    // a delay, and it must name the third note and not one that was passed on the way.
    editor().fill(noteWith(QStringLiteral("Second.md"), "second\n"), false, false);
    editor().fill(last, false, false);
    EXPECT_FALSE(editor().userActivity()) << "published 0.1 s after the load";
    ASSERT_TRUE(waitUntil([] { return editor().userActivity().has_value(); }));
    const EditTextView::UserActivity activity = *editor().userActivity();
    EXPECT_EQ(activity.type, QStringLiteral("es.quirn.handoff-open-note"));
    EXPECT_EQ(activity.title, QStringLiteral("Open note"));
    EXPECT_EQ(activity.userInfo.value(QStringLiteral("note-file-name")).toString(), last->name());

    QVariantMap info;
    editor().setFocus();
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
    editor().setSelectedRange(TextRange(3, 0));
    // The map is filled in place. With the focus in the editor, the position is the caret's, as
    // text.
    editor().updateUserActivityState(info);
    EXPECT_EQ(info.value(QStringLiteral("position")).toString(), QStringLiteral("3"));
    EXPECT_EQ(info.value(QStringLiteral("state")).toString(), QStringLiteral("editor"));
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setFocus();
    // The focus is in the search field and the preview is on by the second call, and the position
    // is then "-1" instead of the caret's.
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != &editor(); }));
    editor().changePreviewState(true);
    editor().updateUserActivityState(info);
    EXPECT_EQ(info.value(QStringLiteral("position")).toString(), QStringLiteral("-1"));
    EXPECT_EQ(info.value(QStringLiteral("state")).toString(), QStringLiteral("preview"));
    editor().changePreviewState(false);
}

TEST_F(EditorFindBarTest, Screenshot) {
    // "apple" occurs 3 times in the sentence and twice in each of the 6 lines, in either case: 3 +
    // 12 = 15, the total in the status below.
    QString body = QStringLiteral("# Shopping\n\nApples, a basket of apples and an apple pie.\n\n");
    for (int i = 0; i < 6; ++i)
        body += QStringLiteral("Line %1 mentions apples twice: APPLES.\n").arg(i);
    show(noteWith(QStringLiteral("Shot.md"), body.toUtf8()));
    trigger(QStringLiteral("findMenu.findAndReplace"));
    QTest::keyClicks(bar().searchField, QStringLiteral("apple"));
    trigger(QStringLiteral("findMenu.next"));
    trigger(QStringLiteral("findMenu.next"));
    EXPECT_TRUE(waitUntil([] { return status() == QStringLiteral("2 of 15"); })) << status().toStdString();
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-find"));
}
