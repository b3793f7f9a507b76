/*
 * Drives the main window's editor through fills, keys, clicks and focus changes, and checks what
 * it shows, what it hands to the note and what it repaints. A typical test makes a note, passes it
 * to the editor with fill(), moves the focus or the caret, then reads back the text storage, the
 * note or a neighbouring widget. The user settings, the search field and the note storage are
 * state that outlasts a single call, so SetUp puts the first two into a known condition and some
 * tests tidy up at their end. Results that arrive in a later turn of the event loop are polled
 * with waitUntil; where nothing may happen, idleFor gives it time to happen before the check.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowRequests.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NamedColors.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"
#include "core/TextStorageHighlighter.h"
#include "core/TextUndoStack.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QDialog>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>

namespace Key = AttributedStringKey;
using AppTestSupport::idleFor;
using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;
using AppTestSupport::nextTurnsRan;

namespace {

// The helpers are static and look the widgets up on each call, so lambdas can use them without
// capturing the fixture and no widget pointer is kept between calls.
class EditTextViewTest : public EditorTestSupport::MainWindowFixture {
protected:
    static QLabel &label() { return *AppTestSupport::hostOf<EditorViewController>(controller()).nonSelectedLabel(); }
    static TextStorage &text() { return *editor().textStorage(); }

    // Walks the attribute runs over the whole text. Runs without a highlight may be reported with
    // an invalid value, so a run counts only when its value is valid.
    static bool anyHighlight() {
        bool found = false;
        text().attributedString().enumerateAttribute(Key::highlight, TextRange(0, text().length()),
                                                     [&](const QVariant &value, TextRange, bool &) {
                                                         // Keeps an earlier hit: a later run without a
                                                         // highlight must not reset the result.
                                                         found = found || value.isValid();
                                                     });
        return found;
    }
    // An absent attribute gives an invalid QVariant, which converts to false, so unmarked text and
    // text marked false both count as shown.
    static bool isHidden(qsizetype at) {
        return text().attributedString().attribute(Key::concealedSyntaxHidden, at).toBool();
    }
    static void placeCaret(qsizetype at) { editor().setSelectedRange(TextRange(at, 0)); }
    // The reason matters: the editor restores the note's saved selection on keyboard focus but not
    // on a click. A failed ASSERT leaves only this helper, so the calling test still runs on after
    // it.
    static void focusEditor(Qt::FocusReason reason) {
        editor().setFocus(reason);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
    }
    // Takes the focus off the editor, so that a following focusEditor is a real focus change and
    // not a call on a widget that already has it.
    static void focusSearch() {
        AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField(); }));
    }
    static QByteArray longText() {
        QByteArray text;
        for (int line = 0; line < 300; ++line)
            text += "Line " + QByteArray::number(line) + " of a note long enough to scroll.\n";
        return text;
    }

    // Whether the editor's whole viewport was repainted while `action` ran.
    static bool repaintsWholeView(const std::function<void()> &action) {
        // Notes whether any paint came at all and whether one covered the full viewport. The two
        // are kept apart because a small repaint is a valid answer, while no paint means the
        // action did nothing visible.
        struct Watcher : QObject {
            QRect whole;
            bool painted = false;
            bool sawWhole = false;
            bool eventFilter(QObject *, QEvent *event) override {
                if (event->type() != QEvent::Paint)
                    return false;
                painted = true;
                // The size is compared with the event's own rectangle, so a repaint of one line or
                // one block does not count as a whole one.
                if (static_cast<QPaintEvent *>(event)->rect() == whole)
                    sawWhole = true;
                // Returning false lets the event go on to the viewport, so watching does not stop
                // the drawing.
                return false;
            }
        } watcher;
        // What waits to be drawn is drawn now, before the watch: the action's updates come in one
        // paint of their own.
        editor().viewport()->repaint();
        // Taken just before the action, so a viewport resized by an earlier test or by a scroll
        // bar is measured at its present size.
        watcher.whole = editor().viewport()->rect();
        editor().viewport()->installEventFilter(&watcher);
        action();
        // Updates asked for by the action are drawn in a later turn, so the answer is known only
        // after the first paint. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(waitUntil([&] { return watcher.painted; })) << "the caret's move draws something";
        editor().viewport()->removeEventFilter(&watcher);
        return watcher.sawWhole;
    }

    // The settings are global and a test may leave text in the search field, so both are set again
    // before each test. The focus starts in the search field, away from the editor, so no caret or
    // hidden syntax depends on where the last test ended.
    void SetUp() override {
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setSearchHighlight(true);
        AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->clear();
        focusSearch();
    }
};

} // namespace

// Takes the editor through its states in turn: no note, a plain note, a locked one, a plain one
// locked by hand, and none again. Each step starts from the one before, so the label and the
// editable flag must change both ways.
TEST_F(EditTextViewTest, ShowsANoteAsEditableTextALockedOneAsLockedAndNoneAsEmpty) {
    // Before any note: empty, read-only, "None Selected".
    EXPECT_EQ(label().text(), QStringLiteral("None Selected"));
    EXPECT_TRUE(label().isVisible());
    EXPECT_FALSE(editor().isEditable());

    const auto plain = noteWith(QStringLiteral("Plain.md"), "# Plan\n\nBuy **milk**.\n");
    editor().fill(plain, false, false);
    EXPECT_EQ(text().string(), QStringLiteral("# Plan\n\nBuy **milk**.\n"));
    EXPECT_EQ(editor().note, plain);
    EXPECT_TRUE(editor().isEditable());
    EXPECT_FALSE(label().isVisible());
    EXPECT_EQ(UserDefaultsManagement::lastSelectedURL(), plain->url());
    // Styled by the pipeline.
    EXPECT_TRUE(text().attributedString().attribute(Key::font, 2).isValid());
    // Compares addresses: the controller must hand out the note's own undo stack, not a copy or
    // one that belongs to the window.
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).editorUndoManager(), &plain->undoManager());

    const auto locked = noteWith(QStringLiteral("Secret.etp"), "sealed bytes");
    // The content is not a real archive, so this makes sure the note is still treated as encrypted
    // before the locked look is tested.
    ASSERT_EQ(locked->container(), NoteContainer::encryptedTextPack);
    editor().fill(locked, false, false);
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(editor().isEditable());
    EXPECT_EQ(label().text(), QStringLiteral("Locked"));
    EXPECT_TRUE(label().isVisible());
    // Being read-only is not enough here: a locked editor must not take the focus at all.
    EXPECT_EQ(editor().focusPolicy(), Qt::NoFocus);
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-locked"));

    editor().fill(plain, false, false);
    // Locking empties the view but keeps the note attached, unlike clear() below, which drops it.
    editor().lockEncryptedView();
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(editor().isEditable());
    EXPECT_EQ(editor().note, plain);
    EXPECT_EQ(label().text(), QStringLiteral("Locked"));

    // A different title first, so the check after clear() proves that the title was set back and
    // had not simply stayed right.
    window().window()->setWindowTitle(QStringLiteral("Something else"));
    editor().clear();
    EXPECT_EQ(editor().note, nullptr);
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(editor().isEditable());
    EXPECT_EQ(label().text(), QStringLiteral("None Selected"));
    EXPECT_TRUE(label().isVisible());
    EXPECT_EQ(window().window()->windowTitle(), AppDelegate::appTitle());
}

// The danger is data loss: if an unread note could be typed into, a save could put the typed text
// in place of content that was never loaded. The test therefore checks the folder on disk as well
// as the view.
TEST_F(EditTextViewTest, AnUnreadableNoteIsShownEmptyAndCannotBeTypedInto) {
    // A bundle without its text file.
    const auto in = EditorTestSupport::folder();
    const QString bundle = in->url.toLocalFile() + QStringLiteral("/Broken.textbundle");
    NoteTestSupport::writeFile(bundle + QStringLiteral("/info.json"), R"({"version": 2, "type": "net.daringfireball.markdown"})");
    const auto broken = std::make_shared<Note>(QUrl::fromLocalFile(bundle), in);

    // Must exist before fill(), as the message is written while the note is being loaded.
    StandardOutputCapture output;
    editor().fill(broken, false, false);
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(editor().isEditable());
    EXPECT_TRUE(output.text().contains(QStringLiteral("could not be read"))) << output.text().toStdString();

    // The editor still takes the focus in this state, so the keys do reach it and are refused
    // because it is read-only.
    focusEditor(Qt::TabFocusReason);
    QTest::keyClicks(&editor(), QStringLiteral("typed"));
    // Gives a save started by the keys time to reach the disk, so the folder listing below would
    // show it.
    idleFor(100);
    EXPECT_TRUE(text().isEmpty());
    EXPECT_EQ(QDir(bundle).entryList(QDir::Files), QStringList{QStringLiteral("info.json")});
}

// When the search field completes a word, the completed part is selected. Only the part before
// that selection is what the user typed, and only that is marked in the note.
TEST_F(EditTextViewTest, MarksTheSearchTextOnlyWhenAskedAndWithoutTheCompletionTail) {
    const auto note = noteWith(QStringLiteral("Shopping.md"), "abc and abcdef, milk and more milk\n");
    struct Case {
        const char *name;
        QString search;
        bool highlight;
        std::optional<TextRange> completion;
        QList<TextRange> marked;
    };
    // Positions in the text: "abc" at 0, "abcdef" at 8, "milk" at 16 and 30. In the last case the
    // field holds "abcdef" with "def" selected from 3, so the search is "abc" and marks 3
    // characters at 0 and at 8, the second inside the longer word.
    const QList<Case> cases = {
        {"not asked", QStringLiteral("milk"), false, {}, {}},
        {"asked", QStringLiteral("milk"), true, {}, {TextRange(16, 4), TextRange(30, 4)}},
        {"empty search", QString(), true, {}, {}},
        {"completion tail selected", QStringLiteral("abcdef"), true, TextRange(3, 3), {TextRange(0, 3), TextRange(8, 3)}},
    };
    // The same note is filled again for each case, so marks left from the case before would show
    // up as extra ranges.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(c.search);
        if (c.completion)
            AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setSelection(int(c.completion->location), int(c.completion->length));
        // The field's text and selection must be in place before this call, since the marks are
        // made during the fill.
        editor().fill(note, c.highlight, false);
        QList<TextRange> marked;
        text().attributedString().enumerateAttribute(Key::highlight, TextRange(0, text().length()),
                                                     [&](const QVariant &value, TextRange run, bool &) {
                                                         if (value.isValid())
                                                             marked.append(run);
                                                     });
        EXPECT_EQ(marked, c.marked);
    }
}

// The limit is location plus length: 10 + 5 = 15 fits the text of 15 characters exactly and is
// applied, while in the text of 14 it is refused as a whole, not shortened, and the caret stays at
// 0.
TEST_F(EditTextViewTest, ASavedRangeAppliesOnlyWhenItFitsTheText) {
    for (const auto &[content, applies] : {std::pair{QByteArray("fifteen charsXY"), true},
                                           std::pair{QByteArray("fourteen chars"), false}}) {
        SCOPED_TRACE(content.toStdString());
        const auto note = noteWith(QStringLiteral("Range.md"), content);
        editor().fill(note, false, false);
        placeCaret(0);
        // Set after the caret is placed, so that moving the caret cannot replace the range under
        // test.
        note->setSelectedRange(TextRange(10, 5));
        editor().loadSelectedRange(false);
        EXPECT_EQ(editor().selectedRange(), applies ? TextRange(10, 5) : TextRange(0, 0));
    }
}

// Filling the same note again keeps what was remembered for the return from the preview; filling
// another note drops it, since a line or a scroll position of one note means nothing in the next.
TEST_F(EditTextViewTest, PreviewStateAndThePendingSourceLine) {
    const auto first = noteWith(QStringLiteral("First.md"), "# First\n");
    const auto second = noteWith(QStringLiteral("Second.md"), "# Second\n");
    editor().fill(first, false, false);
    editor().pendingPreviewSourceLine = 12;
    editor().editorScrollPositionBeforePreview = QPointF(0, 40);
    editor().fill(first, false, false);
    EXPECT_EQ(editor().pendingPreviewSourceLine, 12);
    editor().fill(second, false, false);
    EXPECT_EQ(editor().pendingPreviewSourceLine, std::nullopt);
    EXPECT_EQ(editor().editorScrollPositionBeforePreview, std::nullopt);

    // Toggling writes the note's own state; changing it leaves the note alone.
    editor().togglePreviewState();
    EXPECT_TRUE(editor().isPreviewEnabled());
    EXPECT_TRUE(second->previewState());
    // In preview the editor keeps the note but holds no text and refuses edits, so an empty text
    // storage here does not mean an empty note.
    editor().fill(second, false, false);
    EXPECT_TRUE(text().isEmpty());
    EXPECT_EQ(editor().note, second);
    EXPECT_FALSE(editor().isEditable());
    editor().disablePreviewEditorAndNote();
    EXPECT_FALSE(second->previewState());
    // Switches the editor alone: the note's state, set to false just above, must stay false.
    editor().changePreviewState(true);
    EXPECT_FALSE(second->previewState());
    // Leaves the editor out of preview, as a fill in preview shows no text.
    editor().changePreviewState(false);
}

// The character count takes in spaces and line breaks: "Hello  world" with its two spaces and its
// break is 13, "one two three four" with its break is 19, together 32. The double space does not
// make an extra word, so there are 6.
TEST_F(EditTextViewTest, TheCountersFollowTheShownNote) {
    ViewController &main = controller();
    QLabel &counter = *AppTestSupport::hostOf<MainWindowWidgets>(main).counterLabel();
    // Polls, since a count may reach the label after the call that asked for it. A match gives an
    // empty string; otherwise the label's own text comes back for the failure message.
    const auto shows = [&](const QString &expected) {
        return waitUntil([&] { return counter.text() == expected; }) ? QString() : counter.text();
    };
    const auto note = noteWith(QStringLiteral("Counted.md"), "Hello  world\none two three four\n");
    editor().fill(note, false, false);
    EXPECT_EQ(shows(QStringLiteral("W: 6 | C: 32")), QString());

    // A selection counts only what it covers; an empty one counts the whole note.
    focusEditor(Qt::OtherFocusReason);
    // Position 13 is the start of the second line, and 13 characters from there are "one two
    // three".
    editor().setSelectedRange(TextRange(13, 13));
    EXPECT_EQ(shows(QStringLiteral("W: 3 | C: 13")), QString());
    EXPECT_EQ(note->getSelectedRange(), std::optional(TextRange(13, 13)));
    editor().setSelectedRange(TextRange(2, 0));
    EXPECT_EQ(shows(QStringLiteral("W: 6 | C: 32")), QString());

    // Of quick requests the last one is shown; a range that does not fit the text, or cuts a
    // character in two, shows nothing.
    for (int length = 1; length <= 5; ++length)
        AppTestSupport::hostOf<MainWindowHost>(main).updateCounters(note, TextRange(0, length));
    EXPECT_EQ(shows(QStringLiteral("W: 1 | C: 5")), QString());
    // 30 + 10 is past the 32 characters of the text, so the label is emptied and does not keep the
    // last count.
    AppTestSupport::hostOf<MainWindowHost>(main).updateCounters(note, TextRange(30, 10));
    EXPECT_EQ(shows(QString()), QString());
    // The thumb and its skin tone are two code points in four UTF-16 units, but one character to
    // the reader. The note thus counts a, space, thumb, space, b and the line break: 6 characters,
    // though the string is 9 units long.
    const auto emoji = noteWith(QStringLiteral("Emoji.md"), "a \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD b\n");
    editor().fill(emoji, false, false);
    EXPECT_EQ(shows(QStringLiteral("W: 3 | C: 6")), QString());
    // Units 0 to 2 are "a", the space and the first half of a surrogate pair, so the range ends
    // inside the emoji.
    AppTestSupport::hostOf<MainWindowHost>(main).updateCounters(emoji, TextRange(0, 3));
    EXPECT_EQ(shows(QString()), QString());
    // Units 2 to 5 are the whole emoji, which counts as one word and one character.
    AppTestSupport::hostOf<MainWindowHost>(main).updateCounters(emoji, TextRange(2, 4));
    EXPECT_EQ(shows(QStringLiteral("W: 1 | C: 1")), QString());

    editor().clear();
    EXPECT_EQ(shows(QString()), QString());
}

TEST_F(EditTextViewTest, CountersScreenshot) {
    ViewController &main = controller();
    const auto in = NoteTestSupport::registeredFolder();
    QList<std::shared_ptr<Note>> notes;
    for (const char *name : {"Groceries.md", "Garden plans.md", "Reading list.md"})
        notes.append(noteWith(in, QString::fromLatin1(name), "# Garden plans\n\nTomatoes along the south fence, beans by the shed.\n"));
    Storage::shared().add(notes);
    AppTestSupport::hostOf<SearchHost>(main).buildSearchQuery();
    AppTestSupport::hostOf<MainWindowRequests>(main).updateTable();
    // If the note is not in the list the first row is selected instead; the wait for the selected
    // note further down then fails unless that row is the right one.
    AppTestSupport::hostOf<MainWindowWidgets>(main).noteListView()->selectRowIndexes({AppTestSupport::hostOf<MainWindowWidgets>(main).noteListView()->getIndex(notes.at(1)).value_or(0)}, false);
    focusEditor(Qt::OtherFocusReason);
    // The heading takes 14 characters and two line breaks follow, so 16 is the "T" of "Tomatoes";
    // 24 characters from there are "Tomatoes along the south", 4 words.
    editor().setSelectedRange(TextRange(16, 24));
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(main).counterLabel()->text() == QStringLiteral("W: 4 | C: 24"); })) << AppTestSupport::hostOf<MainWindowWidgets>(main).counterLabel()->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(main).noteListView()->getSelectedNote() == notes.at(1); }));
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(AppTestSupport::hostOf<EditorViewController>(main).view()->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/counters.png")));
}

// The editor lends its queue to the pipeline: a note's pictures are decoded and shown.
TEST_F(EditTextViewTest, InlinePicturesAreDecodedOnTheEditorsQueue) {
    const auto in = EditorTestSupport::folder();
    QDir(in->url.toLocalFile()).mkpath(QStringLiteral("i"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(in->url.toLocalFile() + QStringLiteral("/i/dot.png")));
    editor().fill(noteWith(in, QStringLiteral("Picture.md"), "Look:\n![](i/dot.png)\n"), false, false);
    // In the text storage the whole picture link is replaced by one object replacement character,
    // which carries the attachment. Positions after it therefore differ from those in the Markdown
    // source.
    const qsizetype at = text().string().indexOf(QChar::ObjectReplacementCharacter);
    ASSERT_GE(at, 0);
    // The reference shares the attachment with the text, so the picture decoded later appears
    // through this same variable.
    const auto attachment = text().attributedString().attribute(Key::attachment, at).value<TextAttachmentRef>();
    ASSERT_TRUE(attachment);
    // The fill returns before the picture is decoded, so the image is waited for.
    EXPECT_TRUE(waitUntil([&] { return !attachment->image.isNull(); }));
    EXPECT_EQ(attachment->bounds.size(), QSizeF(120, 80));
}

// Opening decodes the pictures near the sight only; one far below gets its room from the file's
// header at once and its picture when it is scrolled to.
TEST_F(EditTextViewTest, APictureFarBelowIsDecodedWhenScrolledTo) {
    const auto in = EditorTestSupport::folder();
    QDir(in->url.toLocalFile()).mkpath(QStringLiteral("i"));
    // Different sizes, so that a mix-up of the two attachments would show in their bounds.
    for (const auto &[name, size] : {std::pair{"near", QSize(120, 80)}, std::pair{"far", QSize(90, 140)}}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(in->url.toLocalFile() + QStringLiteral("/i/%1.png").arg(QLatin1String(name))));
    }
    // 3000 lines between the two pictures put the second one well outside what is in sight when
    // the note opens.
    QByteArray body = "Look:\n![](i/near.png)\n\n";
    for (int line = 0; line < 3000; ++line)
        body += "A line of the long middle, " + QByteArray::number(line) + ".\n";
    body += "\n![](i/far.png)\nEnd\n";
    editor().fill(noteWith(in, QStringLiteral("Pictures.md"), body), false, false);
    const auto attachmentAt = [&](qsizetype at) {
        return text().attributedString().attribute(Key::attachment, at).value<TextAttachmentRef>();
    };
    const qsizetype farAt = text().string().lastIndexOf(QChar::ObjectReplacementCharacter);
    const auto near = attachmentAt(text().string().indexOf(QChar::ObjectReplacementCharacter));
    const auto far = attachmentAt(farAt);
    ASSERT_TRUE(near && far && near != far);
    EXPECT_TRUE(waitUntil([&] { return !near->image.isNull(); }));
    EXPECT_TRUE(far->roomReserved);
    // The size is known while the image is still missing, and it is the same after decoding, so
    // the text around the picture does not jump when it is scrolled to.
    EXPECT_EQ(far->bounds.size(), QSizeF(90, 140));
    // The near picture is already decoded here; the extra time would let the far one follow if it
    // had been queued too.
    idleFor(100);
    EXPECT_TRUE(far->image.isNull());

    editor().setSelectedRange(TextRange(farAt, 0));
    editor().ensureCursorVisible();
    EXPECT_TRUE(waitUntil([&] { return !far->image.isNull(); }));
    // The room was only a placeholder; once the picture is in, the mark for it must be gone.
    EXPECT_FALSE(far->roomReserved);
    EXPECT_EQ(far->bounds.size(), QSizeF(90, 140));
}

TEST_F(EditTextViewTest, AMarkdownNoteKeepsItsOwnColours) {
    const auto note = noteWith(QStringLiteral("Colours.md"), "text\n");
    editor().fill(note, false, false);
    const QColor before = editor().palette().color(QPalette::Text);
    // Red differs from any sensible text colour, so a change that got through could not go
    // unnoticed.
    editor().setEditorTextColor(Qt::red);
    EXPECT_EQ(editor().palette().color(QPalette::Text), before);
}

// Three ways into the editor: by keyboard, which restores the saved range and scrolls to it after
// a short delay; by click, which sets its own caret and must not scroll; and with the one-time
// flag, which restores the range but leaves the scroll position.
TEST_F(EditTextViewTest, FocusByKeyboardBringsBackTheSavedSelectionAClickKeepsItsCaret) {
    const auto note = noteWith(QStringLiteral("Long.md"), longText());
    editor().fill(note, false, false);
    const qsizetype far = text().string().indexOf(QStringLiteral("Line 250"));
    // Set while the focus is elsewhere, as a caret moved in the focused editor would overwrite it.
    note->setSelectedRange(TextRange(far, 4));

    // By keyboard: the saved range, scrolled to a moment later.
    editor().verticalScrollBar()->setValue(0);
    QTest::keyClick(AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(), Qt::Key_Tab);
    // Tab from the list may lead to another widget first; then the editor is focused directly with
    // the same reason.
    if (QApplication::focusWidget() != &editor())
        focusEditor(Qt::TabFocusReason);
    EXPECT_EQ(editor().selectedRange(), TextRange(far, 4));
    EXPECT_EQ(editor().verticalScrollBar()->value(), 0) << "not yet";
    ASSERT_TRUE(waitUntil([] { return editor().verticalScrollBar()->value() > 0; }));
    const QRect caret = editor().cursorRect();
    EXPECT_TRUE(editor().viewport()->rect().contains(caret.center()));

    // A click: its own caret, no scrolling.
    focusSearch();
    editor().verticalScrollBar()->setValue(0);
    const QPoint second = editor().cursorRect(QTextCursor(text().document()->findBlockByNumber(1))).center();
    QTest::mouseClick(editor().viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(QApplication::focusWidget(), &editor());
    EXPECT_LT(editor().selectedRange().location, 80);
    // Longer than the editor's delay before it scrolls to the caret.
    idleFor(150);
    EXPECT_EQ(editor().verticalScrollBar()->value(), 0);
    // The note keeps the caret moved in the focused editor.
    const TextRange clicked = editor().selectedRange();
    EXPECT_EQ(editor().note->getSelectedRange(), std::optional(clicked));

    // Once, the scroll position stays as it is.
    focusSearch();
    editor().verticalScrollBar()->setValue(30);
    // Holds for one focus only: the editor sets it back to false itself, which the last check of
    // this test confirms.
    editor().preserveScrollPositionOnNextFocus = true;
    focusEditor(Qt::TabFocusReason);
    EXPECT_EQ(editor().selectedRange(), clicked);
    idleFor(150);
    EXPECT_EQ(editor().verticalScrollBar()->value(), 30);
    EXPECT_FALSE(editor().preserveScrollPositionOnNextFocus);
}

// The highlight shows where the search matched and has no use once the user works in the text, so
// it goes whichever way the focus comes.
TEST_F(EditTextViewTest, EveryFocusRemovesTheSearchHighlightALockedNoteTakesNone) {
    const auto note = noteWith(QStringLiteral("Milk.md"), "milk and milk\n");
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(QStringLiteral("milk"));
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        // The note has to be filled while the editor is without the focus, or there would be no
        // new focus to remove the highlight.
        focusSearch();
        editor().fill(note, true, false);
        ASSERT_TRUE(anyHighlight());
        focusEditor(reason);
        EXPECT_FALSE(anyHighlight()) << reason;
    }

    const auto locked = noteWith(QStringLiteral("Locked.etp"), "sealed");
    focusSearch();
    editor().fill(locked, false, false);
    // A range that fits even an empty text, so that a missing saved selection cannot be the reason
    // why the focus stays out.
    locked->setSelectedRange(TextRange(0, 0));
    QTest::keyClick(AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &editor());
    QTest::mouseClick(editor().viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_NE(QApplication::focusWidget(), &editor());
    // The click asks for the note's password; the prompt goes again unanswered.
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    if (auto *prompt = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        prompt->reject();
    // Offscreen, a closed sheet leaves no window active.
    QWidget *window = editor().window();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
}

// Position 5 is the first asterisk of "**bold**". Caret 8 stands in the same paragraph, which
// shows its markers; caret 25 stands in "Other line", which hides them.
TEST_F(EditTextViewTest, HiddenSyntaxFollowsTheCaretAndTheFocus) {
    const auto note = noteWith(QStringLiteral("Syntax.md"), "Some **bold** words\n\nOther line\n");
    editor().fill(note, false, false);
    focusEditor(Qt::TabFocusReason);
    placeCaret(25);
    EXPECT_TRUE(isHidden(5)) << "behind the caret";
    placeCaret(8);
    EXPECT_FALSE(isHidden(5)) << "in the caret's paragraph";
    placeCaret(25);
    EXPECT_TRUE(isHidden(5));
    placeCaret(8);
    // The caret stays at 8, so only the loss of the focus can hide the markers again.
    focusSearch();
    EXPECT_TRUE(isHidden(5)) << "without the focus";
}

// Hidden markers are styled to take no room, and a typed character usually takes over the look of
// the one before it. Without special care, text typed after a hidden marker would be hidden as
// well.
TEST_F(EditTextViewTest, TypingAfterHiddenSyntaxTakesItsKeptLookWithoutTheConcealmentKeys) {
    const auto note = noteWith(QStringLiteral("Typing.md"), "**bold**\n\nnext\n");
    editor().fill(note, false, false);
    focusEditor(Qt::TabFocusReason);
    // Leaving the paragraph hides its markers and coming back shows them, so the caret reaches
    // position 8, right after the closing asterisks, by way of a real change.
    placeCaret(12);
    placeCaret(8);
    const AttributedString &styled = text().attributedString();
    // Position 7 is the last asterisk. Its real font is kept under this key while the marker is
    // concealed, and typing must continue in that font.
    const QVariant kept = styled.attribute(Key::concealedSyntaxFont, 7);
    ASSERT_TRUE(kept.isValid());
    const AttributedString::Attributes typing = editor().typingAttributes();
    EXPECT_EQ(typing.value(Key::font), kept);
    EXPECT_EQ(typing.value(Key::foregroundColor).value<QColor>(), NamedColors::color(QStringLiteral("mainText")));
    for (const QString &key : {Key::concealedSyntaxFont, Key::concealedSyntaxHidden, Key::collapsedCodeFence})
        EXPECT_FALSE(typing.contains(key)) << key.toStdString();

    QTest::keyClicks(&editor(), QStringLiteral("x"));
    ASSERT_EQ(text().string().mid(8, 1), QStringLiteral("x"));
    // Looks at the stored text too, since clean typing attributes do not help if the styling after
    // the key puts the concealment on the new character.
    EXPECT_FALSE(text().attributedString().attribute(Key::concealedSyntaxFont, 8).isValid());
    EXPECT_FALSE(text().attributedString().attribute(Key::concealedSyntaxHidden, 8).isValid());
}

// Going in or out of a block changes how the whole block is drawn, so a full repaint is right
// there. Within plain text or within the block it would only cost time at every caret move.
TEST_F(EditTextViewTest, ACodeBlockRepaintsTheViewOnlyWhenTheCaretEntersOrLeavesIt) {
    const auto note = noteWith(QStringLiteral("Code.md"), "plain words here\n\n```\nlet a = 1\nlet b = 2\n```\n\nafter\n");
    editor().fill(note, false, false);
    focusEditor(Qt::TabFocusReason);
    const qsizetype inBlock = text().string().indexOf(QStringLiteral("a = 1"));
    const qsizetype alsoInBlock = text().string().indexOf(QStringLiteral("b = 2"));
    // Each step below starts from where the one before left the caret, so their order is part of
    // the test.
    placeCaret(2);
    EXPECT_FALSE(repaintsWholeView([] { placeCaret(4); })) << "within plain text";
    EXPECT_TRUE(repaintsWholeView([&] { placeCaret(inBlock); })) << "into the block";
    EXPECT_FALSE(repaintsWholeView([&] { placeCaret(alsoInBlock); })) << "within the block";
    EXPECT_TRUE(repaintsWholeView([] { placeCaret(2); })) << "out of the block";
}

// Each step of a fill (the text, its styling, its paragraph looks) changes the blocks; measuring
// the caret at each one laid its block and a page above it out again, most of a long note in all.
// The caret is measured once they are all in.
TEST_F(EditTextViewTest, AFillMeasuresTheCaretOnceItsTextAndLooksAreIn) {
    const auto note = noteWith(QStringLiteral("Long.md"), "# A heading with *emphasis* and `code`\n" + longText());
    auto *layout = qobject_cast<LayoutManager *>(editor().document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    // The count only grows while the application runs, so the cost of a fill is the difference
    // between two readings.
    const qsizetype before = layout->blockLayoutCount();
    editor().fill(note, false, false);
    ASSERT_GT(editor().document()->blockCount(), 300);
    // The note has over 300 blocks, so the limit is about 150 layouts. One pass over the whole
    // note would already break it.
    EXPECT_LT(layout->blockLayoutCount() - before, editor().document()->blockCount() / 2);
}

// The block is highlighted again at every key, and its fences hidden and shown again around it:
// only what ends up looking different is laid out and drawn.
TEST_F(EditTextViewTest, AKeyInACodeBlockLaysOutItsOwnLineAndTheFencesOnlyWhenTheyChange) {
    const auto note = noteWith(QStringLiteral("Long code.md"),
                               "before\n\n```\nlet a = 1\nlet b = 2\nlet c = 3\nlet d = 4\nlet e = 5\nlet f = 6\n```\n\nafter\n");
    editor().fill(note, false, false);
    focusEditor(Qt::TabFocusReason);
    // In the last code line, so the closing fence is the very next line and the other code lines
    // lie above the edit.
    placeCaret(text().string().indexOf(QStringLiteral("f = 6")));
    auto *layout = qobject_cast<LayoutManager *>(editor().document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    // One key first, so the count starts from an edit's own styling, not the load's.
    QTest::keyClicks(&editor(), QStringLiteral("x"));
    // Counted once what is in sight is drawn and so laid out.
    qsizetype laidOut = 0;
    EXPECT_FALSE(repaintsWholeView([&] {
        // Read inside the action, because the helper first repaints the view and so lays out what
        // was still waiting; that work must not count for the key.
        laidOut = layout->blockLayoutCount();
        QTest::keyClicks(&editor(), QStringLiteral("x"));
    })) << "a key in the block";
    ASSERT_TRUE(text().string().contains(QStringLiteral("xxf = 6")));
    // The edited line and the closing fence below it, not the block's other lines.
    EXPECT_LE(layout->blockLayoutCount() - laidOut, 3);

    // A new line after the closing fence takes the caret out of the block: its fences collapse.
    const QTextBlock opening = editor().document()->findBlock(int(text().string().indexOf(QStringLiteral("```"))));
    // Reads the formats laid over the block for display, which is where the collapse is set; the
    // text itself keeps its fence.
    const auto collapsed = [&] {
        const QList<QTextLayout::FormatRange> formats = opening.layout()->formats();
        return std::any_of(formats.cbegin(), formats.cend(), [](const QTextLayout::FormatRange &range) {
            return range.format.boolProperty(TextStorageHighlighter::collapsedCodeFenceProperty);
        });
    };
    EXPECT_FALSE(collapsed());
    // The last "```" is the closing fence, and 3 further on is the end of its line.
    placeCaret(text().string().lastIndexOf(QStringLiteral("```")) + 3);
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_TRUE(collapsed());
}

// A second empty line in a row is drawn low, except while the caret stands on it.
TEST_F(EditTextViewTest, EmptyLinesUnderTheCaretAreLaidOutAgain) {
    editor().fill(noteWith(QStringLiteral("Gaps.md"), "top\n\n\n\nend\n"), false, false);
    focusEditor(Qt::TabFocusReason);
    placeCaret(0);
    // The editor lays the note out again once its margins follow the window.
    ASSERT_TRUE(nextTurnsRan());
    // The lines are "top", three empty ones and "end", counted from 0, so number 2 is the second
    // empty line in a row.
    const QTextBlock blank = editor().document()->findBlockByNumber(2);
    const auto height = [&] { return editor().document()->documentLayout()->blockBoundingRect(blank).height(); };
    // Measured with the caret on the first line, as the low height to compare with.
    const qreal collapsed = height();

    placeCaret(blank.position());
    EXPECT_GT(height(), collapsed) << "under the caret";
    placeCaret(0);
    EXPECT_EQ(height(), collapsed) << "left behind";
}

// The undo stack belongs to the note and not to the editor, so switching notes neither loses steps
// nor mixes them. Changes the editor makes itself, such as loading or styling, must not appear as
// steps the user could undo.
TEST_F(EditTextViewTest, EachNoteKeepsItsOwnUndoHistoryWithoutStyling) {
    const auto a = noteWith(QStringLiteral("A.md"), "# Alpha\n");
    const auto b = noteWith(QStringLiteral("B.md"), "# Beta\n");
    editor().fill(a, true, false);
    editor().fill(b, true, false);
    // Loads, styling and concealment are no steps.
    EXPECT_EQ(a->undoManager().count(), 0);
    EXPECT_EQ(b->undoManager().count(), 0);

    editor().fill(a, false, false);
    focusEditor(Qt::TabFocusReason);
    // Before the final line break, so the typed words join the heading's line.
    placeCaret(text().length() - 1);
    // A copy, not a reference, so it keeps the styling as it was before the typing.
    const AttributedString styledBefore = text().attributedString();
    QTest::keyClicks(&editor(), QStringLiteral(" **one**"));
    EXPECT_EQ(text().string(), QStringLiteral("# Alpha **one**\n"));
    // Eight keys make one step, as typing in a row is merged; a single undo below therefore
    // removes all of it.
    EXPECT_EQ(a->undoManager().count(), 1);
    // The window's controller saves each edit; here the editor is asked to.
    editor().save();
    // Waits until the note holds the new text, since filling A again later is expected to show it.
    ASSERT_TRUE(waitUntil([&] { return a->contentString() == QStringLiteral("# Alpha **one**\n"); }));

    editor().fill(b, false, false);
    focusEditor(Qt::TabFocusReason);
    placeCaret(text().length() - 1);
    QTest::keyClicks(&editor(), QStringLiteral(" two"));
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).editorUndoManager(), &b->undoManager());

    // Back to A: its own step, not B's; the keys reach it.
    editor().fill(a, false, false);
    EXPECT_EQ(text().string(), QStringLiteral("# Alpha **one**\n"));
    focusEditor(Qt::TabFocusReason);
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text().string(), QStringLiteral("# Alpha\n"));
    EXPECT_EQ(text().attributedString(), styledBefore) << "the styling comes back with the text";
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text().string(), QStringLiteral("# Alpha **one**\n"));
    // Position 8 is the first asterisk of "**one**", so redo brings back the concealment data
    // along with the text.
    EXPECT_TRUE(text().attributedString().attribute(Key::concealedSyntaxFont, 8).isValid());
    // One step, with the index still after it: undoing and redoing in A did not touch B.
    EXPECT_EQ(b->undoManager().count(), 1);
    EXPECT_EQ(b->undoManager().index(), 1);
}

// The signal means that the user changed the text, so undo counts as well, while a fill, the focus
// and a caret move do not.
TEST_F(EditTextViewTest, UserEditsAreReportedLoadsAndStylingAreNot) {
    const auto note = noteWith(QStringLiteral("Edits.md"), "start\n");
    int edits = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&editor(), &EditTextView::textDidChange, [&] { ++edits; });
    editor().fill(note, true, false);
    focusEditor(Qt::TabFocusReason);
    placeCaret(5);
    EXPECT_EQ(edits, 0);
    QTest::keyClicks(&editor(), QStringLiteral("ed"));
    EXPECT_EQ(edits, 2);
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    // Undoing reports one change, whatever number of letters it takes back.
    EXPECT_EQ(edits, 3);
    // The lambda writes to a local variable by reference, and the editor goes on after this test,
    // so the connection has to end here.
    QObject::disconnect(counting);
}

// A checkable action switches its state before it emits triggered, so the editor reads the new
// state from the item and stores that, rather than flipping the setting itself.
TEST_F(EditTextViewTest, TheSpellingItemStoresItsNewStateAndSwitchesChecking) {
    QAction item(QStringLiteral("Check Spelling While Typing"));
    item.setCheckable(true);
    const bool before = editor().isTextCheckingEnabled(EditTextView::TextChecking::continuousSpellChecking);
    // Checking has to be off at the start like the unchecked item, or the first trigger would
    // change nothing and prove nothing.
    ASSERT_FALSE(before);
    QObject::connect(&item, &QAction::triggered, [&] { editor().toggleContinuousSpellChecking(&item); });
    item.trigger();
    EXPECT_TRUE(UserDefaultsManagement::continuousSpellChecking());
    EXPECT_TRUE(editor().isTextCheckingEnabled(EditTextView::TextChecking::continuousSpellChecking));
    item.trigger();
    EXPECT_FALSE(UserDefaultsManagement::continuousSpellChecking());
    EXPECT_FALSE(editor().isTextCheckingEnabled(EditTextView::TextChecking::continuousSpellChecking));
}

TEST_F(EditTextViewTest, Screenshot) {
    // Chosen in the list, as a user opens a note.
    const auto in = NoteTestSupport::registeredFolder();
    const auto note = noteWith(in, QStringLiteral("Garden.md"),
                               "# Garden plan\n\nThis spring the **tomatoes** go by the *south* wall.\n\n"
                               "## To do\n\n- Dig the beds\n- Order `seed` catalogue\n\n"
                               "```python\nprint(\"water daily\")\n```\n\n> Patience is a garden tool.\n");
    // An initializer list whose two notes live as long as this variable, so it can be walked again
    // for the clean-up.
    const auto others = {noteWith(in, QStringLiteral("Books.md"), "# Books\n\nTo read this winter.\n"),
                         noteWith(in, QStringLiteral("Trip.md"), "# Trip\n\nTrain at nine.\n")};
    Storage::shared().add(note);
    for (const auto &other : others)
        Storage::shared().add(other);
    AppTestSupport::hostOf<SearchHost>(controller()).buildSearchQuery();
    AppTestSupport::hostOf<MainWindowRequests>(controller()).updateTable();
    // The table is filled in a later turn, and a note can be selected only once it has a row.
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->getIndex(note).has_value(); })) << AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->countNotes();
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->setSelected(note);
    ASSERT_TRUE(waitUntil([&] { return editor().note == note; }));
    focusEditor(Qt::TabFocusReason);
    // The second word of the first body paragraph, so that paragraph shows its asterisks in the
    // picture while the rest of the note has its syntax hidden.
    placeCaret(20);
    ASSERT_TRUE(waitUntil([] { return editor().viewport()->rect().contains(editor().cursorRect()); }));
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor"));

    // The storage is shared by the whole program, so the selection is dropped first and then the
    // notes are taken out, to leave the list as other tests expect it.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView()->selectRowIndexes({}, false);
    Storage::shared().removeBy({note});
    for (const auto &other : others)
        Storage::shared().removeBy({other});
    AppTestSupport::hostOf<MainWindowRequests>(controller()).updateTable();
}
