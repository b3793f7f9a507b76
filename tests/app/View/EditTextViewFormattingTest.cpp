/*
 * Drives the editor through menu actions and key presses and checks Markdown editing from end to
 * end. A test shows a note with known source, sets a caret or selection, triggers a command by its
 * action name, then compares the text in memory, the selection, the undo count or the file on
 * disk. The file is polled with waitUntil because the save may land after the command returns.
 * Positions count characters of the shown text, where a task box or a picture takes one character
 * in place of its Markdown source.
 */
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

namespace Key = AttributedStringKey;
using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

class EditTextViewFormattingTest : public EditorTestSupport::EditorFixture {
protected:
    static qsizetype boxes(qsizetype value) {
        qsizetype count = 0;
        for (qsizetype i = 0; i < text().length(); ++i)
            if (text().attributedString().attribute(Key::todo, i) == QVariant(int(value)))
                ++count;
        return count;
    }
};

} // namespace

TEST_F(EditTextViewFormattingTest, MenuCommandsAreOneUndoStepEachAndSaved) {
    const auto note = noteWith(QStringLiteral("Plan.md"), "Plan\nmilk\neggs\nfirst\nsecond\ncall\nwise words\n");
    show(note);
    const auto lineAt = [](int line) {
        qsizetype at = 0;
        for (int i = 0; i < line; ++i)
            at = text().string().indexOf(QLatin1Char('\n'), at) + 1;
        return at;
    };
    // Leaves out the break after the last line, so a command does not reach the line below. With
    // the heading in place, select(1, 2) starts at 8 and has length 18 - 1 - 8 = 9.
    const auto select = [&](int first, int last) {
        const qsizetype start = lineAt(first);
        editor().setSelectedRange(TextRange(start, lineAt(last + 1) - 1 - start));
    };
    TextUndoStack &undo = note->undoManager();

    editor().setSelectedRange(TextRange(2, 0));
    trigger(QStringLiteral("format.h2"));
    EXPECT_EQ(undo.count(), 1);
    select(1, 2);
    trigger(QStringLiteral("insertList"));
    select(3, 4);
    trigger(QStringLiteral("insertOrderedList"));
    editor().setSelectedRange(TextRange(lineAt(5) + 1, 0));
    trigger(QStringLiteral("todo"));
    editor().setSelectedRange(TextRange(lineAt(6) + 1, 0));
    trigger(QStringLiteral("insertQuote"));
    // Five commands have run, so a command that recorded its marker and its styling separately
    // would push this above five.
    EXPECT_EQ(undo.count(), 5);

    // The comparison uses the file, since in the editor the task marker is a box character and
    // only the saved source spells it out.
    const QByteArray expected = "## Plan\n- milk\n- eggs\n1. first\n2. second\n- [ ] call\n> wise words\n";
    EXPECT_EQ(boxes(0), 1) << "the task shows as a checkbox";
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == expected; })) << onDisk(*note).toStdString();
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    EditorTestSupport::shoot(*window().window(), QStringLiteral("formatting"));

    // One undo takes back the quote alone.
    undo.undo();
    EXPECT_TRUE(text().string().endsWith(QStringLiteral("\nwise words\n")));
    EXPECT_TRUE(text().string().startsWith(QStringLiteral("## Plan\n- milk")));
}

TEST_F(EditTextViewFormattingTest, InlineCommandsAndHeadingLevelsFromTheMenu) {
    const auto note = noteWith(QStringLiteral("Inline.md"), "say word here\n");
    show(note);
    // Location 4 and length 4 cover the word alone. Bold adds two underscores on both sides, and
    // the selection grows to length 8 to include them.
    editor().setSelectedRange(TextRange(4, 4));
    QTest::keyClick(&editor(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(text().string(), QStringLiteral("say __word__ here\n"));
    EXPECT_EQ(editor().selectedRange(), TextRange(4, 8));
    trigger(QStringLiteral("format.h3"));
    EXPECT_TRUE(text().string().startsWith(QStringLiteral("### say __word__ here")));
    // The same level a second time takes the heading off again and leaves the bold markers alone.
    trigger(QStringLiteral("format.h3"));
    EXPECT_EQ(text().string(), QStringLiteral("say __word__ here\n"));

    // An item without a level gives the deepest heading.
    QAction unnamed;
    unnamed.setObjectName(QStringLiteral("format.h"));
    editor().headerMenu(&unnamed);
    EXPECT_TRUE(text().string().startsWith(QStringLiteral("###### ")));

    const qsizetype steps = note->undoManager().count();
    trigger(QStringLiteral("underlineMenu"));
    EXPECT_EQ(note->undoManager().count(), steps) << "underline changes nothing";
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == text().string().toUtf8(); }));
}

TEST_F(EditTextViewFormattingTest, ReturnAndTabContinueAndIndentListsOneStepEach) {
    const auto note = noteWith(QStringLiteral("Keys.md"), "- [ ] buy milk\n");
    show(note);
    ASSERT_EQ(boxes(0), 1);
    // The caret goes just before the final line break, at the end of the item.
    editor().setSelectedRange(TextRange(text().length() - 1, 0));
    const qsizetype before = note->undoManager().count();
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_EQ(boxes(0), 2) << "a task continues with an open box";
    EXPECT_EQ(note->undoManager().count(), before + 1);
    QTest::keyClick(&editor(), Qt::Key_Tab);
    EXPECT_EQ(text().string().mid(text().string().indexOf(QLatin1Char('\n')) + 1, 1), QStringLiteral("\t"));
    QTest::keyClick(&editor(), Qt::Key_Backtab);
    QTest::keyClicks(&editor(), QStringLiteral("eggs"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    // The three open boxes are milk, eggs and the empty item that the last Return started.
    EXPECT_EQ(boxes(0), 3);
    // The empty item ends the list.
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_EQ(boxes(0), 2);
    // The ended item loses its marker but keeps its line, hence the two breaks at the end.
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == "- [ ] buy milk\n- [ ] eggs\n\n"; })) << onDisk(*note).toStdString();

    // A pre-edit and a view that is not editable leave Return to the editor.
    editor().setReadOnly(true);
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_EQ(boxes(0), 2);
    editor().setReadOnly(false);
}

TEST_F(EditTextViewFormattingTest, AnImageInARewrittenParagraphStaysShownAndLinked) {
    const auto in = EditorTestSupport::folder();
    // QImage::save does not create folders, so the picture's folder has to exist first.
    QDir(in->url.toLocalFile()).mkpath(QStringLiteral("i"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = in->url.toLocalFile() + QStringLiteral("/i/dot.png");
    ASSERT_TRUE(picture.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for the last check: rewriting the paragraph must leave the picture file byte for byte
    // as it was.
    const QByteArray bytes = file.readAll();
    const auto note = noteWith(in, QStringLiteral("Picture.md"), "look ![](i/dot.png) here\n");
    show(note);
    const qsizetype at = text().string().indexOf(QChar::ObjectReplacementCharacter);
    ASSERT_GE(at, 0);
    editor().setSelectedRange(TextRange(1, 0));
    trigger(QStringLiteral("insertList"));
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == "- look ![](i/dot.png) here\n"; })) << onDisk(*note).toStdString();
    // Back to the plain paragraph, so the task command is tested on the same start as the list
    // command.
    note->undoManager().undo();
    editor().setSelectedRange(TextRange(1, 0));
    trigger(QStringLiteral("todo"));
    // The task box may be a replacement character too and stands before the picture, so the last
    // one is looked up here.
    const qsizetype image = text().string().lastIndexOf(QChar::ObjectReplacementCharacter);
    ASSERT_GE(image, 0);
    EXPECT_TRUE(text().attributedString().attribute(Key::attachment, image).value<TextAttachmentRef>());
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == "- [ ] look ![](i/dot.png) here\n"; })) << onDisk(*note).toStdString();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
}

TEST_F(EditTextViewFormattingTest, LinesMoveAsABlockAndKeepTheCaretOffset) {
    const auto note = noteWith(QStringLiteral("Lines.md"), "one\ntwo\nsix\n");
    show(note);
    // Position 6 is offset 2 in the line that starts at 4. After the move that line starts at 8,
    // so the caret belongs at 10; two moves up bring the line to 0 and the caret to 2.
    editor().setSelectedRange(TextRange(6, 0));
    trigger(QStringLiteral("moveSelectedLinesDown"));
    EXPECT_EQ(text().string(), QStringLiteral("one\nsix\ntwo\n"));
    EXPECT_EQ(editor().selectedRange(), TextRange(10, 0));
    trigger(QStringLiteral("moveSelectedLinesUp"));
    trigger(QStringLiteral("moveSelectedLinesUp"));
    EXPECT_EQ(text().string(), QStringLiteral("two\none\nsix\n"));
    EXPECT_EQ(editor().selectedRange(), TextRange(2, 0));
    trigger(QStringLiteral("moveSelectedLinesUp"));
    EXPECT_EQ(text().string(), QStringLiteral("two\none\nsix\n")) << "the first line stays";

    // Without a final line break the moved line becomes the last one; the length stays.
    const auto open = noteWith(QStringLiteral("Open.md"), "a\nbb\ncc");
    show(open);
    editor().setSelectedRange(TextRange(3, 0));
    trigger(QStringLiteral("moveSelectedLinesDown"));
    EXPECT_EQ(text().string(), QStringLiteral("a\ncc\nbb"));

    // A selection over two lines moves as one block and stays selected.
    editor().setSelectedRange(TextRange(0, 4));
    trigger(QStringLiteral("moveSelectedLinesDown"));
    EXPECT_EQ(text().string(), QStringLiteral("bb\na\ncc"));
    // The block of four characters, a, a break and cc, moves behind bb and its break, so its start
    // goes from 0 to 3.
    EXPECT_EQ(editor().selectedRange(), TextRange(3, 4));
    EXPECT_TRUE(waitUntil([&] { return onDisk(*open) == "bb\na\ncc"; }));
}

TEST_F(EditTextViewFormattingTest, ClearingCompletedTodosIsOneNamedStep) {
    const auto note = noteWith(QStringLiteral("Todos.md"), "- [x] done\n- [ ] open\n- [x] a - [x] b\nend\n");
    show(note);
    // One ticked box is in the first line and two share the third.
    ASSERT_EQ(boxes(1), 3);
    const qsizetype before = note->undoManager().count();
    trigger(QStringLiteral("clearCompletedTodos"));
    EXPECT_EQ(boxes(1), 0);
    EXPECT_EQ(boxes(0), 1);
    EXPECT_EQ(text().string().count(QLatin1Char('\n')), 2) << "a line with two ticked boxes goes once";
    EXPECT_EQ(note->undoManager().count(), before + 1);
    EXPECT_EQ(note->undoManager().undoText(), QStringLiteral("Remove TODO Lines"));
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == "- [ ] open\nend\n"; })) << onDisk(*note).toStdString();
    note->undoManager().undo();
    EXPECT_EQ(boxes(1), 3);
}
