/*
 * Drives the note editor with simulated keys and checks the text, the selection, the completion
 * list, the opened links, the files on disk and the sidebar's tags. One window and one note
 * library serve the whole suite, so the fixture resets settings before each test and clears the
 * editor after it. A typical test loads a note with show(), sets the caret or selection, sends
 * keys and compares the result. Completion lists, tag scans, image removal and saving finish on
 * later event-loop turns, so those checks poll with waitUntil(); where nothing should happen, a
 * short idleFor() gives a wrong result time to show.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace Key = AttributedStringKey;
using AppTestSupport::idleFor;
using AppTestSupport::waitUntil;
using AppTestSupport::nextTurnsRan;
using SelectionLibrary::root;

// Receives what the editor hands to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Urls in the order they were opened. SetUp() empties the list, and so does each case of the
    // link test, so that first() belongs to the case at hand.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by the name given in SetUpTestSuite(), so renaming it means
    // changing the string "open" there too; the compiler would not notice a mismatch.
    void open(const QUrl &url) { urls.append(url); }
};

namespace {

// The notes with pictures and the pictures, as the library starts with them.
void writePictures() {
    SelectionLibrary::writeNotes({
        {"/Pictures/Photo.md", "look ![](i/dot.png) here\n"},
        {"/Pictures/Shared.md", "one ![](i/shared.png)\n"},
        {"/Pictures/Other.md", "two ![](i/shared.png)\n"},
    });
    // QImage::save() creates no folders, so the folder has to exist before the two pictures are
    // written.
    QDir().mkpath(root() + QStringLiteral("/Pictures/i"));
    // A QImage starts with undefined pixels; the fill gives both files defined content.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(root() + QStringLiteral("/Pictures/i/dot.png"));
    image.save(root() + QStringLiteral("/Pictures/i/shared.png"));
}

// The completion tests depend on these exact titles and tags: typing "#wo" has to find Work and
// world but not other, and "[[Meet" has to leave Meeting notes as the one longer title. Adding a
// note with a similar title or tag here changes those expected lists.
void writeLibrary() {
    SelectionLibrary::writeNotes({
        {"/Planning.md", "# Planning\n\nThe plan. #Work\n"},
        {"/Meeting notes.md", "# Meeting notes\n\nAgenda. #world\n"},
        {"/Meet.md", "# Meet\n\nShort.\n"},
        {"/Somewhere.md", "# Somewhere\n\nFar. #other\n"},
        {"/Typing/Scratch.md", "Scratch\n"},
        {"/Typing/Second.md", "Second\n"},
        {"/Typing/Tasks.md", "- [ ] #idea\n"},
        {"/Typing/Window.md", "Window\n"},
    });
    writePictures();
}

// Shared fixture: the window and the url receiver live as long as the suite, while settings,
// recorded urls and the run number are refreshed for each test. The static helpers look the editor
// and its text up through the window on each call and keep no pointer of their own.
class EditTextViewTyping : public ::testing::Test {
protected:
    // The notes are on disk before the window starts, so the library is there to be read from the
    // beginning.
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        writeLibrary();
        // The raw pointer takes over ownership here; TearDownTestSuite() deletes it.
        s_window = SelectionLibrary::start().release();
        QApplication::setActiveWindow(s_window->window());
        s_opened = new OpenedUrls;
        // With a handler registered, a link of one of these schemes lands in s_opened instead of
        // starting a program. The javascript scheme is included so that a script link, if it were
        // opened, would be recorded and fail the test that expects nothing.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), s_opened, "open");
    }
    static void TearDownTestSuite() {
        // The schemes are released before their receiver is deleted, so none is left pointing at a
        // dead object.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        delete s_opened;
        delete s_window;
    }
    // Sets each option that some test changes, so a test may switch one off and leave it that way
    // without affecting the next.
    void SetUp() override {
        UserDefaultsManagement::setAutocloseBrackets(true);
        UserDefaultsManagement::setInlineTags(true);
        UserDefaultsManagement::setIndentUsing(0);
        UserDefaultsManagement::setNaming(SettingsFilesNaming::uuid);
        UserDefaultsManagement::setFirstLineAsTitle(false);
        // A short pause before the tag scan keeps the waiting tests quick, yet the checks made
        // directly after typing still come before the scan.
        editor().tagsScanInterval = 60;
        s_opened->urls.clear();
        // Nothing resets this count, not even the end of the suite, so tags and file names built
        // from it stay unique when the tests are repeated in one process.
        ++s_runs;
    }
    // Closes an open completion list first, then empties the editor, and puts the naming options
    // back so that nothing running between tests renames a file.
    void TearDown() override {
        if (QCompleter *completer = editor().completer())
            completer->popup()->hide();
        editor().clear();
        UserDefaultsManagement::setNaming(SettingsFilesNaming::uuid);
        UserDefaultsManagement::setFirstLineAsTitle(false);
        // A note window that closed may have kept the activation.
        QApplication::setActiveWindow(s_window->window());
        // Activation arrives through the event loop. Without this wait the next show() could look
        // for the focus widget while another window is still the active one.
        EXPECT_TRUE(waitUntil([] { return QApplication::activeWindow() == s_window->window(); }));
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static EditTextView &editor() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor(); }
    static TextStorage &text() { return *editor().textStorage(); }
    static QString string() { return text().string(); }

    // Lets tests pass plain literals; the path is read as UTF-8 and handed to the QString
    // overload.
    static std::shared_ptr<Note> show(const char *relative, const QByteArray &content = {}) {
        return show(QString::fromUtf8(relative), content);
    }
    // Loads the note at a path relative to the library root, focuses the editor and, if content is
    // given, replaces the whole text with it. Left out, content is a null QByteArray and the note
    // keeps its own text; an empty literal is not null and would empty the note. An unknown path
    // records a failure and returns nullptr, so callers that use the note check it first.
    static std::shared_ptr<Note> show(const QString &relative, const QByteArray &content = {}) {
        const std::shared_ptr<Note> note = Storage::shared().getBy(QUrl::fromLocalFile(root() + relative));
        EXPECT_TRUE(note) << relative.toStdString();
        if (!note)
            return nullptr;
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        // Key events are meant for a focused editor, and focus may come only on a later turn, so
        // callers get control back once it is there.
        EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
        // The text as an edit of its own, so nothing races the note's file.
        if (!content.isNull())
            editor().insertText(AttributedString(QString::fromUtf8(content)), TextRange(0, text().length()));
        return note;
    }
    // A caret is a selection of length 0, counted in QString's UTF-16 units; a checkbox or picture
    // therefore counts as one.
    static void caret(qsizetype at) { editor().setSelectedRange(TextRange(at, 0)); }
    // A completer can exist with its list hidden. Both that and a missing completer give nullptr,
    // so a null result means that no list is on screen.
    static QAbstractItemView *popup() {
        QCompleter *completer = editor().completer();
        return completer && completer->popup()->isVisible() ? completer->popup() : nullptr;
    }
    // Reads the rows in the order the list shows them; without a visible list the result is empty,
    // which makes it usable inside a waitUntil() condition.
    static QStringList offered() {
        QStringList rows;
        if (QAbstractItemView *list = popup())
            for (int row = 0; row < list->model()->rowCount(); ++row)
                rows.append(list->model()->index(row, 0).data().toString());
        return rows;
    }
    // Picks a row as a user would: it makes the row current, then sends Return to the list, not to
    // the editor. It returns false if no list is open or no row has exactly this text, so callers
    // can assert on it.
    static bool choose(const QString &candidate) {
        QAbstractItemView *list = popup();
        if (!list)
            return false;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data().toString() != candidate)
                continue;
            // Return accepts the current row, so the row has to be set before the key is sent.
            list->setCurrentIndex(list->model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Return);
            return true;
        }
        return false;
    }
    static QStringList sidebarTags() { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView()->getAllTags(); }
    // A tag of this test's run alone: the notes keep what earlier runs typed.
    static QString runTag(const char *name) { return QString::fromUtf8(name) + QString::number(s_runs); }

    static inline MainWindowController *s_window = nullptr;
    static inline OpenedUrls *s_opened = nullptr;
    static inline int s_runs = 0;
};

} // namespace

// The first check shows that a third backtick adds just itself, with no pair behind it. The table
// then covers brackets and quotes: a closing character typed in front of the same character moves
// the caret, and a selection is wrapped.
TEST_F(EditTextViewTyping, BackticksAndBracketsAsTyped) {
    show("/Typing/Scratch.md", "``");
    caret(2);
    QTest::keyClicks(&editor(), QStringLiteral("`"));
    EXPECT_EQ(string(), QStringLiteral("```"));

    const struct {
        const char *name;
        QString text;
        // The caret's place decides between pairing and stepping over. In the text "x" with its
        // quotes, position 2 lies before the closing quote, so a typed quote moves to 3 and adds
        // nothing; after a bare x at position 1 no quote follows, so two are added and the caret
        // lands between them at 2.
        TextRange selection;
        QString typed;
        QString expected;
        // For a wrapped selection the same letters stay selected, moved by the opening bracket:
        // abc at 0 with length 3 becomes 1 with length 3.
        TextRange after;
    } cases[] = {
        {"opening pairs", QStringLiteral("ab"), TextRange(1, 0), QStringLiteral("("), QStringLiteral("a()b"), TextRange(2, 0)},
        {"closing moves over", QStringLiteral("f()"), TextRange(2, 0), QStringLiteral(")"), QStringLiteral("f()"), TextRange(3, 0)},
        {"quote moves over a quote", QStringLiteral("\"x\""), TextRange(2, 0), QStringLiteral("\""), QStringLiteral("\"x\""), TextRange(3, 0)},
        {"quote pairs elsewhere", QStringLiteral("x"), TextRange(1, 0), QStringLiteral("\""), QStringLiteral("x\"\""), TextRange(2, 0)},
        {"selection wrapped", QStringLiteral("abc"), TextRange(0, 3), QStringLiteral("["), QStringLiteral("[abc]"), TextRange(1, 3)},
    };
    for (const auto &c : cases) {
        show("/Typing/Scratch.md", c.text.toUtf8());
        editor().setSelectedRange(c.selection);
        QTest::keyClicks(&editor(), c.typed);
        EXPECT_EQ(string(), c.expected) << c.name;
        EXPECT_EQ(editor().selectedRange(), c.after) << c.name;
    }
    // The pair is one typing step.
    show("/Typing/Scratch.md", "ab");
    caret(1);
    QTest::keyClicks(&editor(), QStringLiteral("("));
    // A single undo has to take away both brackets; if they were two steps, one would remain.
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(string(), QStringLiteral("ab"));

    // No restore is needed here, since SetUp() turns the option on again.
    UserDefaultsManagement::setAutocloseBrackets(false);
    show("/Typing/Scratch.md", "ab");
    caret(1);
    QTest::keyClicks(&editor(), QStringLiteral("("));
    EXPECT_EQ(string(), QStringLiteral("a(b"));
}

// A language chosen after a fence puts the closing fence below; typing the fence there steps over it.
TEST_F(EditTextViewTyping, TypedClosingFenceOverTheOneBelow) {
    // The lower fence is dropped only when the typed one closes an open block and the next line is
    // itself a fence. In the first case the third backtick at 21 completes the line, the newline
    // and fence below (4 characters) go, and the caret ends at 22, the end of the text. With no
    // block open, or with the block already closed by an earlier pair, the typed fence opens a new
    // block and the one below stays.
    const struct {
        const char *name;
        QByteArray content;
        qsizetype caret;
        QString expected;
        qsizetype after;
    } cases[] = {
        {"closes the open block", "```python\nprint(1)\n``\n```", 21, QStringLiteral("```python\nprint(1)\n```"), 22},
        {"indented, text after", "  ```\nx\n  ``\n  ```\nend", 12, QStringLiteral("  ```\nx\n  ```\nend"), 13},
        {"no block open", "``\n```", 2, QStringLiteral("```\n```"), 3},
        {"next line is no fence", "```\nx\n``\ny", 8, QStringLiteral("```\nx\n```\ny"), 9},
        {"block already closed", "```\nx\n```\n``\n```", 12, QStringLiteral("```\nx\n```\n```\n```"), 13},
    };
    for (const auto &c : cases) {
        show("/Typing/Scratch.md", c.content);
        caret(c.caret);
        QTest::keyClicks(&editor(), QStringLiteral("`"));
        EXPECT_EQ(string(), c.expected) << c.name;
        EXPECT_EQ(editor().selectedRange(), TextRange(c.after, 0)) << c.name;
    }
    show("/Typing/Scratch.md", "```\nx\n``\n```");
    caret(8);
    QTest::keyClicks(&editor(), QStringLiteral("`"));
    // Undo has to bring back the removed lower fence together with the state before the typed
    // backtick, in one press.
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(string(), QStringLiteral("```\nx\n``\n```"));
}

// A task typed at a line's start shows as its checkbox at once; the file keeps the marker.
TEST_F(EditTextViewTyping, TypedTaskMarkerBecomesItsCheckbox) {
    // The object replacement character stands in the text for the checkbox, so the five characters
    // of "- [ ]" shrink to one and later positions move back by 4.
    const QChar box(0xFFFC);
    const struct {
        const char *name;
        QByteArray content;
        QString typed;
        QString expected;
    } cases[] = {
        {"open task", "Scratch\n", QStringLiteral("- [ ] milk"), QStringLiteral("Scratch\n") + box + QStringLiteral(" milk")},
        {"indented done task", "Scratch\n", QStringLiteral("  - [x] eggs"), QStringLiteral("Scratch\n  ") + box + QStringLiteral(" eggs")},
        {"inside a line", "Scratch ", QStringLiteral("- [ ] no"), QStringLiteral("Scratch - [ ] no")},
        {"inside code", "```\n\n```\n", QStringLiteral("- [ ] no"), QStringLiteral("```\n- [ ] no\n```\n")},
    };
    for (const auto &c : cases) {
        show("/Typing/Scratch.md", c.content);
        // Position 4 is the empty line between the two fences ("```" and its newline take 0 to 3);
        // the other cases type at the end of the text.
        caret(c.content.startsWith("```") ? 4 : text().length());
        ASSERT_TRUE(nextTurnsRan());
        QTest::keyClicks(&editor(), c.typed);
        EXPECT_EQ(string(), c.expected) << c.name;
    }
    show("/Typing/Scratch.md", "Scratch\n");
    caret(text().length());
    QTest::keyClicks(&editor(), QStringLiteral("- [ ] milk"));
    // "Scratch" and its newline fill positions 0 to 7, so the checkbox sits at 8.
    ASSERT_TRUE(text().attributedString().attribute(Key::todo, 8).isValid());
    // Reads the file anew on each poll, because saving follows the typing with a delay. A file
    // that cannot be opened gives an empty string, which counts as not yet saved.
    const auto saved = [] {
        QFile file(root() + QStringLiteral("/Typing/Scratch.md"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return saved() == QStringLiteral("Scratch\n- [ ] milk"); })) << saved().toStdString();
}

TEST_F(EditTextViewTyping, KeysWithoutANoteAndShiftedArrows) {
    // With the editor cleared no note is loaded, and the keys that follow must leave the text
    // empty.
    editor().clear();
    QTest::keyClicks(&editor(), QStringLiteral("abc"));
    EXPECT_EQ(string(), QString());

    show("/Typing/Scratch.md", "abc");
    caret(0);
    // Each shifted arrow extends the same selection, so two presses from 0 end with length 2, not
    // with a caret at 2.
    QTest::keyClick(&editor(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&editor(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectedRange(), TextRange(0, 2));
}

TEST_F(EditTextViewTyping, TabIndentsWithSpacesInTheCodeFont) {
    // The value 2 makes Tab insert four spaces, while 0, the value SetUp() sets, inserts a tab
    // character.
    UserDefaultsManagement::setIndentUsing(2);
    show("/Typing/Scratch.md", "plain\n");
    caret(0);
    QTest::keyClick(&editor(), Qt::Key_Tab);
    EXPECT_EQ(string(), QStringLiteral("    plain\n"));

    UserDefaultsManagement::setIndentUsing(0);
    show("/Typing/Scratch.md", "plain\n");
    caret(0);
    QTest::keyClick(&editor(), Qt::Key_Tab);
    EXPECT_EQ(string(), QStringLiteral("\tplain\n"));
}

TEST_F(EditTextViewTyping, CtrlOOpensOnlyWhatAClickWould) {
    // A window shortcut on the same keys only runs where no link stands.
    int shortcutRuns = 0;
    // The action lives on the stack and is taken off the window at the end of the test, so later
    // tests get Ctrl+O without it.
    QAction shortcut;
    shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    s_window->window()->addAction(&shortcut);
    // The lambda holds the counter by reference. This is valid because the counter is declared
    // before the action and so outlives it.
    QObject::connect(&shortcut, &QAction::triggered, [&] { ++shortcutRuns; });

    const QString folder = root() + QStringLiteral("/Typing");
    const struct {
        const char *name;
        // The caret lies inside the link in each link case: in the mail text the address starts at
        // 9 and the caret is at 12, and in the bracketed links 2 falls within the label. A mail
        // address gains the mailto: prefix, and a file link opens the folder holding the file, not
        // the file itself.
        QByteArray content;
        qsizetype caret; // -1: the end
        QString opened;  // empty: nothing
        // True where the key is left to the window's own action. The script link sets it to false
        // and opens nothing: the editor takes the key but hands no url on.
        bool viaShortcut;
    } cases[] = {
        {"web link at the end", "see https://example.com/a", -1, QStringLiteral("https://example.com/a"), false},
        {"e-mail address", "write to me@example.org today", 12, QStringLiteral("mailto:me@example.org"), false},
        {"file link revealed", "[doc](file://" + folder.toUtf8() + "/Second.md) x", 2,
         QUrl::fromLocalFile(folder).toString(), false},
        {"script link", "[run](javascript:alert(1)) x", 2, QString(), false},
        {"no link", "plain words", 3, QString(), true},
    };
    for (const auto &c : cases) {
        s_opened->urls.clear();
        shortcutRuns = 0;
        show("/Typing/Scratch.md", c.content);
        caret(c.caret < 0 ? text().length() : c.caret);
        QTest::keyClick(&editor(), Qt::Key_O, Qt::ControlModifier);
        // An expected url can be waited for; an absent one cannot, so that branch lets the event
        // loop run briefly before the list is checked.
        if (!c.opened.isEmpty())
            EXPECT_TRUE(waitUntil([] { return !s_opened->urls.isEmpty(); })) << c.name;
        else
            idleFor(50);
        EXPECT_EQ(s_opened->urls.isEmpty() ? QString() : s_opened->urls.first().toString(), c.opened) << c.name;
        EXPECT_EQ(shortcutRuns, c.viaShortcut ? 1 : 0) << c.name;
        // Opening a link must not edit the note, and neither may a shortcut that passes through.
        EXPECT_EQ(string(), QString::fromUtf8(c.content)) << c.name;
    }
    s_window->window()->removeAction(&shortcut);
}

TEST_F(EditTextViewTyping, ReplacedImageFileGoesOnlyWhenNothingLinksIt) {
    // The notes read again as first written: an earlier run emptied one of them. The watcher's
    // later look at the writes finds nothing newer.
    writePictures();
    // The picture files were just rewritten too, so each note has to match its file again before
    // the links between them are tested.
    for (const char *relative : {"/Pictures/Photo.md", "/Pictures/Shared.md", "/Pictures/Other.md"}) {
        const auto pictured = SelectionLibrary::note(relative);
        ASSERT_TRUE(pictured) << relative;
        pictured->forceReload();
        if (const auto modified = pictured->getFileModifiedDate())
            pictured->setModifiedLocalAt(*modified);
    }
    const QString dot = root() + QStringLiteral("/Pictures/i/dot.png");
    QFile original(dot);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Kept to compare with the file that undo writes back later.
    const QByteArray bytes = original.readAll();
    original.close();
    // Gives the picture's position, or -1 while it is not in the text yet. It is asked again after
    // each edit, because a list marker or a moved line shifts it.
    const auto image = [] { return string().indexOf(QChar::ObjectReplacementCharacter); };

    // Rewritten or replaced by itself, the image stays linked and its file stays.
    show("/Pictures/Photo.md");
    ASSERT_TRUE(waitUntil([&] { return image() >= 0; }));
    editor().setSelectedRange(TextRange(0, 4));
    editor().insertList();
    // A file that goes, goes on the zero-time step after the edit.
    idleFor(50);
    EXPECT_TRUE(QFileInfo::exists(dot));
    const qsizetype at = image();
    // Replaces exactly the one character that stands for the picture with a new attachment for the
    // same file. The old link goes and an equal one arrives in one edit, so the file still has a
    // link afterwards.
    editor().insertText(makeAttachmentString(QUrl::fromLocalFile(dot), QString(), QStringLiteral("i/dot.png")), TextRange(at, 1));
    idleFor(50);
    EXPECT_TRUE(QFileInfo::exists(dot));
    editor().setSelectedRange(TextRange(image(), 0));
    // Moving a line takes it out and puts it back elsewhere; the picture on it must not count as
    // deleted in between.
    editor().moveSelectedLinesDown();
    idleFor(50);
    EXPECT_TRUE(QFileInfo::exists(dot));

    // Deleted, it goes; undo writes it back from the bytes the deleted text kept.
    editor().selectAll();
    QTest::keyClick(&editor(), Qt::Key_Backspace);
    // Photo.md is the only note of this library that links dot.png, so with its text gone nothing
    // refers to the file.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(dot); }));
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(dot); }));
    QFile back(dot);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Byte equality shows that the original file content returns, not a picture encoded a second
    // time.
    EXPECT_EQ(back.readAll(), bytes);

    // Another note links the same file: it stays.
    show("/Pictures/Shared.md");
    ASSERT_TRUE(waitUntil([&] { return image() >= 0; }));
    editor().selectAll();
    QTest::keyClick(&editor(), Qt::Key_Backspace);
    // Other.md still links shared.png. The pause gives a wrong removal time to happen before the
    // check.
    idleFor(50);
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("/Pictures/i/shared.png")));
}

TEST_F(EditTextViewTyping, TypedTextTakesNoTagOrTaskMarks) {
    // Loaded without content, so the test works on the task and tag read from the note's own file.
    const auto note = show("/Typing/Tasks.md");
    ASSERT_TRUE(waitUntil([] { return text().attributedString().attribute(Key::todo, 0).isValid(); }));
    caret(string().indexOf(QLatin1Char('\n')));
    // Puts the marks of the neighbouring tag and task on the text about to be typed; the keys must
    // drop both.
    editor().setTypingAttributes({{Key::tag, QStringLiteral("idea")}, {Key::todo, 0}});
    QTest::keyClicks(&editor(), QStringLiteral(" x"));
    // The match starts at the space, so adding 1 points at the typed x. With the checkbox as one
    // character the line is 7 long, the space lands at 7 and the x at 8.
    const qsizetype typed = string().indexOf(QStringLiteral(" x")) + 1;
    EXPECT_FALSE(text().attributedString().attribute(Key::tag, typed).isValid());
    EXPECT_FALSE(text().attributedString().attribute(Key::todo, typed).isValid());
    // Every change drops the cached look and queues the note for the tag scan.
    EXPECT_FALSE(note->cacheHash().has_value());
    // Checked directly after the keys, with no waiting in between, because a finished scan empties
    // the queue.
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowHost>(controller()).tagsScanQueue().contains(note));
}

TEST_F(EditTextViewTyping, CompletesWikiLinksFromNoteTitles) {
    show("/Typing/Scratch.md", "Scratch\n");
    caret(text().length());
    QTest::keyClicks(&editor(), QStringLiteral("[["));
    // The list opens on a step queued after the change, so it cannot be expected as soon as the
    // keys are sent.
    ASSERT_TRUE(waitUntil([] { return popup() != nullptr; }));
    const QStringList all = offered();
    EXPECT_TRUE(all.contains(QStringLiteral("Planning")) && all.contains(QStringLiteral("Meet"))) << all.join(u',').toStdString();
    // QString's own comparison is used here, so the order is case-sensitive, with capitals before
    // small letters.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(popup()->currentIndex().row(), 0);
    s_window->window()->repaint();
    {
        const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        QPixmap shot = s_window->window()->grab();
        QPainter painter(&shot);
        // The list is a window of its own and missing from the main window's picture. The
        // difference of the two global origins tells where to paint it in.
        const QPoint at = popup()->mapToGlobal(QPoint()) - s_window->window()->mapToGlobal(QPoint());
        painter.drawPixmap(at, popup()->grab());
        // The painter has to let go of the pixmap before it is saved.
        painter.end();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/completion.png")));
    }

    // The keys go to the editor while the list stays open, and the list narrows behind them. Meet
    // is a title too, but once it is typed in full only the longer title remains on offer.
    QTest::keyClicks(&editor(), QStringLiteral("Meet"));
    EXPECT_TRUE(waitUntil([] { return offered() == QStringList{QStringLiteral("Meeting notes")}; }))
        << offered().join(u',').toStdString();

    // Escape and a click leave the typed text as it is; Escape only closes the list.
    QTest::keyClick(popup(), Qt::Key_Escape);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &editor());
    // Asking for completion directly opens the list at once, so no wait stands between this call
    // and the check.
    editor().complete();
    ASSERT_NE(popup(), nullptr);
    // Item views receive mouse events on their viewport, so the click is sent there, at the middle
    // of the first row.
    QTest::mouseClick(popup()->viewport(), Qt::LeftButton, {}, popup()->visualRect(popup()->model()->index(0, 0)).center());
    idleFor(50);
    EXPECT_EQ(string(), QStringLiteral("Scratch\n[[Meet]]"));

    // Before an existing "]]" the choice leaves one pair and the caret after it.
    show("/Typing/Scratch.md", "[[]] tail");
    caret(2);
    QTest::keyClicks(&editor(), QStringLiteral("Plan"));
    ASSERT_TRUE(waitUntil([] { return popup() != nullptr; }));
    ASSERT_TRUE(choose(QStringLiteral("Planning")));
    EXPECT_EQ(string(), QStringLiteral("[[Planning]] tail"));
    // Two brackets, the eight letters of Planning and two more brackets make 12, so the caret
    // stands right behind the closing pair.
    EXPECT_EQ(editor().selectedRange(), TextRange(12, 0));

    // The wiki-link command opens the list too.
    show("/Typing/Scratch.md", "x ");
    caret(2);
    editor().wikiLinks();
    EXPECT_TRUE(waitUntil([] { return popup() != nullptr; }));
}

TEST_F(EditTextViewTyping, CompletesTagsAndCodeLanguages) {
    show("/Typing/Scratch.md", "Scratch\n");
    caret(text().length());
    QTest::keyClicks(&editor(), QStringLiteral("#wo"));
    ASSERT_TRUE(waitUntil([] { return popup() != nullptr; }));
    // The letters match without regard to case, and each tag is offered in its own spelling.
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Work"), QStringLiteral("world")}));
    ASSERT_TRUE(choose(QStringLiteral("world")));
    EXPECT_EQ(string(), QStringLiteral("Scratch\n#world "));
    // A # directly after a letter starts no tag, so the same letters that opened the list before
    // must not open it now.
    QTest::keyClicks(&editor(), QStringLiteral("a#wo"));
    // The list would open on the step queued after the change.
    idleFor(50);
    EXPECT_EQ(popup(), nullptr);

    // Ids beginning with the letters come first.
    show("/Typing/Scratch.md", "```sc");
    caret(5);
    // Filled by completions() with its choice of row; this test looks only at the order of the
    // ids.
    int selected = -1;
    const QStringList languages = editor().completions(editor().rangeForUserCompletion(), selected).value_or(QStringList());
    ASSERT_FALSE(languages.isEmpty());
    // Finds where the ids that start with "sc" end. From there on each id must contain the letters
    // without starting with them, which proves that the two groups are not mixed. If all ids start
    // with them, the remaining range is empty and the check holds.
    const auto firstContaining = std::find_if(languages.begin(), languages.end(), [](const QString &id) {
        return !id.startsWith(QStringLiteral("sc"), Qt::CaseInsensitive);
    });
    EXPECT_TRUE(std::all_of(firstContaining, languages.end(), [](const QString &id) {
        return id.contains(QStringLiteral("sc"), Qt::CaseInsensitive) && !id.startsWith(QStringLiteral("sc"), Qt::CaseInsensitive);
    }));

    const struct {
        const char *name;
        QByteArray content;
        QString expected;
        // "```python" is 9 characters and its newline makes 10, so the caret waits at the start of
        // the block's first line. A missing closing fence is added, while one that already exists
        // is used as it is.
        qsizetype caret;
    } fences[] = {
        {"unclosed fence", "``", QStringLiteral("```python\n\n```"), 10},
        {"closed on the next line", "``\n```", QStringLiteral("```python\n\n```"), 10},
        {"existing block", "``\nprint(1)\n```\n", QStringLiteral("```python\nprint(1)\n```\n"), 10},
    };
    for (const auto &c : fences) {
        show("/Typing/Scratch.md", c.content);
        caret(2);
        QTest::keyClicks(&editor(), QStringLiteral("`"));
        ASSERT_TRUE(waitUntil([] { return popup() != nullptr; })) << c.name;
        // The first row is an empty entry, so no language is preselected.
        EXPECT_EQ(offered().value(0), QString()) << c.name;
        ASSERT_TRUE(choose(QStringLiteral("python"))) << c.name;
        EXPECT_EQ(string(), c.expected) << c.name;
        EXPECT_EQ(editor().selectedRange(), TextRange(c.caret, 0)) << c.name;
    }
}

// Keys typed fast arrive together, before the list has followed them: the Return takes the
// language typed, not the row the list showed for its first letter.
TEST_F(EditTextViewTyping, AReturnTypedAheadOfTheListTakesWhatWasTyped) {
    show("/Typing/Scratch.md", "Scratch\n");
    caret(text().length());
    QTest::keyClicks(&editor(), QStringLiteral("```p"));
    ASSERT_TRUE(waitUntil([] { return popup() != nullptr; }));
    // Makes sure that python is not the first row yet. If it were, a Return that took the old row
    // would pass unnoticed.
    ASSERT_NE(offered().value(0), QStringLiteral("python"));
    // The keys go to the open list with no wait before the Return, so the list has no turn in
    // which to follow them.
    QTest::keyClicks(popup(), QStringLiteral("ython"));
    QTest::keyClick(popup(), Qt::Key_Return);
    EXPECT_EQ(string(), QStringLiteral("Scratch\n```python\n\n```"));
}

TEST_F(EditTextViewTyping, AltEscapeOffersTheNotesWordsOnce) {
    show("/Typing/Scratch.md", "alpha alphabet al");
    caret(text().length());
    QTest::keyClick(&editor(), Qt::Key_Escape, Qt::AltModifier);
    // Unlike the lists that open while typing, this one has to be there as soon as the key
    // returns.
    ASSERT_NE(popup(), nullptr);
    // The unfinished "al" at the caret is a word of the note as well, but it is not offered as its
    // own completion.
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("alpha"), QStringLiteral("alphabet")}));
    ASSERT_TRUE(choose(QStringLiteral("alphabet")));
    EXPECT_EQ(string(), QStringLiteral("alpha alphabet alphabet"));
    // Word completion must not stick: the next "[[" has to bring note titles again.
    QTest::keyClicks(&editor(), QStringLiteral(" [["));
    ASSERT_TRUE(waitUntil([] { return popup() != nullptr; }));
    EXPECT_TRUE(offered().contains(QStringLiteral("Planning")));
}

TEST_F(EditTextViewTyping, TagScanAfterThePauseAndAutomaticRenaming) {
    // Notes of this run's own: one leaves the library, the other is renamed.
    const QString run = QString::number(s_runs);
    const QString secondPath = QStringLiteral("/Typing/Second ") + run + QStringLiteral(".md");
    const QString renamedTitle = QStringLiteral("Renamed ") + run;
    const QString renamedPath = QStringLiteral("/Typing/") + renamedTitle + QStringLiteral(".md");
    NoteTestSupport::writeFile(root() + secondPath, "Second\n");
    NoteTestSupport::writeFile(root() + renamedPath, renamedTitle.toUtf8() + '\n');
    // The files are written behind the application's back, so the test waits until the library has
    // found both.
    ASSERT_TRUE(waitUntil([&] {
        return Storage::shared().getBy(QUrl::fromLocalFile(root() + secondPath))
            && Storage::shared().getBy(QUrl::fromLocalFile(root() + renamedPath));
    }));

    const QString ponder = runTag("ponder");
    show(secondPath, "Second\n");
    caret(text().length());
    QTest::keyClicks(&editor(), u'#' + ponder + u' ');
    // Directly after typing the pause has not run out, so the sidebar cannot know the tag yet.
    EXPECT_FALSE(sidebarTags().contains(ponder));
    EXPECT_TRUE(waitUntil([&] { return sidebarTags().contains(ponder); }));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowHost>(controller()).tagsScanQueue().isEmpty());

    editor().selectAll();
    // Typing over the whole text removes the only use of this run's tag, so the next scan has to
    // take it out of the sidebar.
    QTest::keyClicks(&editor(), QStringLiteral("Second"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !sidebarTags().contains(ponder); }));

    // Without a sidebar the notes wait for a later scan.
    const QPointer<SidebarOutlineView> sidebar = AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView();
    // An ASSERT that fails leaves the test at once; the guard then still gives the sidebar back
    // for the tests that follow. On the normal path it merely sets the same sidebar a second time.
    const auto restore = qScopeGuard([&] { AppTestSupport::hostOf<MainWindowWidgets>(controller()).setSidebarView(sidebar); });
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).setSidebarView(nullptr);
    const QString later = runTag("later");
    QTest::keyClicks(&editor(), u'#' + later + u' ');
    // A timer that exists but is no longer active has fired, so the scan had its chance and the
    // note must still be queued.
    ASSERT_TRUE(waitUntil([] { return editor().tagsTimer && !editor().tagsTimer->isActive(); }));
    const auto second = Storage::shared().getBy(QUrl::fromLocalFile(root() + secondPath));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowHost>(controller()).tagsScanQueue().contains(second));
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).setSidebarView(sidebar);
    // A further edit starts the pause again, and the scan that follows picks up the tag left
    // waiting.
    QTest::keyClicks(&editor(), QStringLiteral("x"));
    EXPECT_TRUE(waitUntil([&] { return sidebarTags().contains(later); }));

    // A note that left the library meanwhile is skipped.
    const QString gone = runTag("gone");
    QTest::keyClicks(&editor(), QStringLiteral(" #") + gone + u' ');
    // The note leaves while its scan is still pending. The queue has to empty all the same,
    // without the tag reaching the sidebar.
    Storage::shared().removeNotes({second});
    EXPECT_TRUE(waitUntil([] { return !editor().tagsTimer->isActive() && AppTestSupport::hostOf<MainWindowHost>(controller()).tagsScanQueue().isEmpty(); }));
    EXPECT_FALSE(sidebarTags().contains(gone));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowHost>(controller()).tagsScanQueue().isEmpty());

    // With automatic renaming the file follows the first line, once the list took the new title.
    UserDefaultsManagement::setNaming(SettingsFilesNaming::autoRename);
    UserDefaultsManagement::setFirstLineAsTitle(true);
    const auto renamed = show(renamedPath, renamedTitle.toUtf8() + '\n');
    ASSERT_TRUE(renamed);
    caret(0);
    // Typed at the very start, this changes the first line and with it the title: "Renamed 7"
    // would become "Fresh Renamed 7".
    QTest::keyClicks(&editor(), QStringLiteral("Fresh "));
    const QString freshTitle = QStringLiteral("Fresh ") + renamedTitle;
    ASSERT_TRUE(waitUntil([&] { return renamed->title() == freshTitle; }));
    caret(text().length());
    // One more edit after the title has changed; the file is then expected under the new name.
    QTest::keyClicks(&editor(), QStringLiteral("x"));
    const QString fresh = root() + QStringLiteral("/Typing/") + freshTitle + QStringLiteral(".md");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(fresh); }));
    // The note object has to follow its file, or later saves would go to the old path.
    EXPECT_EQ(renamed->url().toLocalFile(), fresh);
    // The title field shows the note's folders before its title.
    ASSERT_TRUE(AppTestSupport::hostOf<EditorViewController>(controller()).titleField());
    EXPECT_TRUE(AppTestSupport::hostOf<EditorViewController>(controller()).titleField()->text().endsWith(freshTitle)) << AppTestSupport::hostOf<EditorViewController>(controller()).titleField()->text().toStdString();
}

TEST_F(EditTextViewTyping, TheLaterTimerScansTheNotesOfBothEditors) {
    AppTestSupport::hostOf<EditorViewController>(controller()).openInNewWindow(SelectionLibrary::note("/Typing/Window.md"), std::nullopt, false);
    ASSERT_FALSE(AppDelegate::noteWindows.isEmpty());
    auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.last().data());
    ASSERT_TRUE(window && window->editorView());
    EditTextView &other = *window->editorView();
    // An hour in milliseconds, so this editor's own timer cannot fire during the test and its note
    // can only be scanned through the main editor's timer.
    other.tagsScanInterval = 60 * 60 * 1000;
    other.setSelectedRange(TextRange(other.textStorage()->length(), 0));
    const QString first = runTag("first");
    const QString second = runTag("second");
    QTest::keyClicks(&other, QStringLiteral(" #") + first + u' ');

    show("/Typing/Scratch.md");
    caret(text().length());
    QTest::keyClicks(&editor(), QStringLiteral(" #") + second + u' ');
    EXPECT_TRUE(waitUntil([&] { return sidebarTags().contains(second); }));
    // Needs no wait of its own: the scan that brought the second tag works through the queue both
    // editors share, so the first must be there too.
    EXPECT_TRUE(sidebarTags().contains(first));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowHost>(controller()).tagsScanQueue().isEmpty());
    // Closing may delete the window or just hide it. The QPointer turns null on deletion, so the
    // wait below accepts either.
    const QPointer<QWidget> shown = window->window();
    shown->close();
    EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
}

#include "EditTextViewTypingTest.moc"
