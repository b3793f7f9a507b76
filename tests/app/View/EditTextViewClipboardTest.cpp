/*
 * Checks what the editor puts on the clipboard and what it makes of clipboard data, with real key
 * presses and menu actions. Each test shows one or more notes in the shared editor, loads the
 * clipboard through a copy, a cut or a hand-made QMimeData, pastes, and then compares the editor's
 * text, its attributes, or the files in the note's folder. Pasted attachments and saved notes
 * arrive after the command has returned, so those checks poll with waitUntil before they read.
 * Editor, text and clipboard are shared state, so each step works on what the previous one left
 * there.
 */
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "core/AttributedPasteboardPayload.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/PasteboardType.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

namespace Key = AttributedStringKey;
using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

QByteArray pngBytes(QColor color) {
    return MediaFixtures::png(QSize(24, 16), color);
}

// A folder that does not exist yet gives an empty list, so a wait can poll for the first file
// before anything has created the folder.
QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files);
}

class EditTextViewClipboardTest : public EditorTestSupport::EditorFixture {
protected:
    static QClipboard &clipboard() { return *QGuiApplication::clipboard(); }

    // Counts characters that carry the attribute, not runs of it: an attribute spread over three
    // characters counts as 3. The expected 1 for a checkbox or an image holds because each takes a
    // single character.
    static qsizetype count(const QString &key) {
        qsizetype found = 0;
        for (qsizetype i = 0; i < text().length(); ++i)
            if (text().attributedString().attribute(key, i).isValid())
                ++found;
        return found;
    }
    // The clipboard takes ownership, so data must come from new and must not be deleted by the
    // caller. The wait ends when the clipboard hands back the very same object. A failed assertion
    // leaves just this helper; the calling test goes on.
    static void setClipboard(QMimeData *data) {
        clipboard().setMimeData(data);
        ASSERT_TRUE(waitUntil([&] { return clipboard().mimeData() == data; }));
    }
};

} // namespace

TEST_F(EditTextViewClipboardTest, CaretCopyAndCutTakeTheParagraphAsMarkdown) {
    const auto note = noteWith(QStringLiteral("Plan.md"), "Plan\n- [ ] milk\n\nend\n");
    show(note);
    ASSERT_EQ(count(Key::todo), 1);
    // "Plan" and its line break fill 0 to 4, so 7 lies inside the task's paragraph. The range is
    // empty, which is what makes copy and cut take the whole paragraph.
    editor().setSelectedRange(TextRange(7, 0));
    QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard().text(), QStringLiteral("- [ ] milk")) << "a checkbox is its marker, without the line break";

    QTest::keyClick(&editor(), Qt::Key_X, Qt::ControlModifier);
    // The cut removes the paragraph together with its line break, although the clipboard text has
    // none. The blank line that follows moves up to offset 5.
    EXPECT_EQ(text().string(), QStringLiteral("Plan\n\nend\n"));
    EXPECT_EQ(clipboard().text(), QStringLiteral("- [ ] milk"));
    // Offset 5 is now the blank line. The task pasted there fills it, which is why the saved file
    // has no empty line left before "end".
    editor().setSelectedRange(TextRange(5, 0));
    QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(count(Key::todo), 1) << "the checkbox is back";
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note) == "Plan\n- [ ] milk\nend\n"; })) << onDisk(*note).toStdString();

    // The paste is one step of its own.
    note->undoManager().undo();
    EXPECT_EQ(text().string(), QStringLiteral("Plan\n\nend\n"));

    // The menu items reach the same commands.
    editor().setSelectedRange(TextRange(0, 0));
    trigger(QStringLiteral("copy:"));
    EXPECT_EQ(clipboard().text(), QStringLiteral("Plan"));
}

TEST_F(EditTextViewClipboardTest, ImagesAndTasksTravelBetweenNotes) {
    const auto from = EditorTestSupport::folder();
    QDir(from->url.toLocalFile()).mkpath(QStringLiteral("i"));
    const QByteArray picture = pngBytes(Qt::red);
    NoteTestSupport::writeFile(from->url.toLocalFile() + QStringLiteral("/i/pic.png"), picture);
    const auto a = noteWith(from, QStringLiteral("A.md"), "![](i/pic.png)\n- [x] done\n");
    show(a);
    // The image has to be an attachment before the selection below is made, since that selection
    // counts on the picture being the one character at 0.
    ASSERT_TRUE(waitUntil([] { return count(Key::attachmentUrl) == 1; }));

    // One selected image is its file.
    editor().setSelectedRange(TextRange(0, 1));
    trigger(QStringLiteral("copy:"));
    ASSERT_EQ(clipboard().mimeData()->urls().size(), 1);
    EXPECT_EQ(clipboard().mimeData()->urls().first().toLocalFile(), from->url.toLocalFile() + QStringLiteral("/i/pic.png"));
    // The comparison covers the full list of formats: any extra text or Markdown form beside the
    // file's URL would fail here.
    EXPECT_EQ(clipboard().mimeData()->formats(), QStringList{QStringLiteral("text/uri-list")});

    editor().selectAll();
    trigger(QStringLiteral("copy:"));
    EXPECT_EQ(clipboard().text(), QStringLiteral("![](i/pic.png)\n- [x] done\n")) << "other programs get Markdown";

    const auto b = noteWith(QStringLiteral("B.md"), "");
    show(b);
    trigger(QStringLiteral("paste:"));
    const QString bImages = b->project()->url.toLocalFile() + QStringLiteral("/i");
    ASSERT_TRUE(waitUntil([&] { return filesIn(bImages).size() == 1; }));
    // The name is read from the folder, which is sure to hold one file after the wait. Equal bytes
    // show that the picture was copied as it was and not encoded again.
    QFile copied(bImages + u'/' + filesIn(bImages).first());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), picture);
    // A done task carries the same key as an open one; the saved "[x]" further down shows that its
    // state came along too.
    EXPECT_EQ(count(Key::todo), 1);
    EXPECT_EQ(count(Key::attachmentUrl), 1);
    EXPECT_TRUE(waitUntil([&] { return onDisk(*b) == "![](i/pic.png)\n- [x] done\n"; })) << onDisk(*b).toStdString();
}

// The two forms hold different words, so the result tells which one was pasted: "styled" would
// mean that the damaged payload was accepted.
TEST_F(EditTextViewClipboardTest, OwnFormThatFailsItsCheckFallsBackToText) {
    const auto note = noteWith(QStringLiteral("Bad.md"), "");
    show(note);
    QByteArray payload = AttributedPasteboardPayload::encode(AttributedString(QStringLiteral("styled")));
    // Turns the version from a number into a string. If the encoder wrote this field differently,
    // replace() would change nothing, the payload would stay valid and the final comparison would
    // fail.
    payload.replace("\"version\":1", "\"version\":\"1\"");
    auto *data = new QMimeData;
    data->setData(PasteboardType::attributed, payload);
    data->setText(QStringLiteral("plain words"));
    setClipboard(data);
    trigger(QStringLiteral("paste:"));
    EXPECT_EQ(text().string(), QStringLiteral("plain words"));
}

TEST_F(EditTextViewClipboardTest, PasteConvertsTablesAndTrimsWhilePlainPasteKeepsTheText) {
    struct Case {
        const char *pasted;
        const char *paste;
    };
    // The first text is a drawn table that becomes a Markdown table without its last line break;
    // the second loses three leading spaces and three trailing line breaks.
    const Case cases[] = {
        {"┌───┬───┐\n│ a │ b │\n├───┼───┤\n│ 1 │ 2 │\n└───┴───┘\n", "| a | b |\n| --- | --- |\n| 1 | 2 |"},
        {"   indented words\n\n\n", "indented words"},
    };
    for (const Case &c : cases) {
        const auto note = noteWith(QStringLiteral("Paste.md"), "");
        show(note);
        auto *data = new QMimeData;
        data->setText(QString::fromUtf8(c.pasted));
        setClipboard(data);
        QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text().string(), QString::fromUtf8(c.paste)) << c.pasted;

        // With everything selected, the plain paste replaces the converted text, so the whole
        // content can be compared with the source, spaces and line breaks included.
        editor().selectAll();
        QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(text().string(), QString::fromUtf8(c.pasted)) << c.pasted;
    }

    // Without a note nothing happens.
    editor().clear();
    trigger(QStringLiteral("paste:"));
    EXPECT_TRUE(text().string().isEmpty());
}

TEST_F(EditTextViewClipboardTest, ImagesAndFilesPasteAsAttachments) {
    const auto note = noteWith(QStringLiteral("Files.md"), "");
    show(note);
    const QString folder = note->project()->url.toLocalFile();

    auto *image = new QMimeData;
    // Bare image data brings no file name, so the check counts the files in "i" and expects no
    // particular name.
    image->setData(QStringLiteral("image/png"), pngBytes(Qt::blue));
    setClipboard(image);
    trigger(QStringLiteral("paste:"));
    ASSERT_TRUE(waitUntil([&] { return filesIn(folder + QStringLiteral("/i")).size() == 1; }));
    EXPECT_EQ(count(Key::attachmentUrl), 1);

    // A file copied in the file browser: its path as text and its URL.
    const QString outside = TestEnvironment::makeTempDir() + QStringLiteral("/report.txt");
    NoteTestSupport::writeFile(outside, "figures\n");
    // Builds a new object on every call, because the clipboard owns the one it was given and
    // deletes it when the next one is set.
    const auto fileOnClipboard = [&] {
        auto *file = new QMimeData;
        file->setText(outside);
        file->setUrls({QUrl::fromLocalFile(outside)});
        setClipboard(file);
    };
    fileOnClipboard();
    editor().setSelectedRange(TextRange(text().length(), 0));
    trigger(QStringLiteral("paste:"));
    // The pasted image is still in the note, so the file makes the second attachment.
    ASSERT_TRUE(waitUntil([&] { return count(Key::attachmentUrl) == 2; }));
    EXPECT_EQ(filesIn(folder + QStringLiteral("/files")), QStringList{QStringLiteral("report.txt")});
    EXPECT_TRUE(waitUntil([&] { return onDisk(*note).contains("](files/report.txt)"); })) << onDisk(*note).toStdString();

    fileOnClipboard();
    const qsizetype end = text().length();
    editor().setSelectedRange(TextRange(end, 0));
    trigger(QStringLiteral("pasteAsPlainText:"));
    // The plain paste inserts the URL, starting with "file:", and not the path offered as text.
    // Reading from the old end leaves out the earlier attachments.
    EXPECT_EQ(text().string().mid(end), QUrl::fromLocalFile(outside).toString());
    // Still the one copy from the first paste: pasting as plain text stores no file.
    EXPECT_EQ(filesIn(folder + QStringLiteral("/files")).size(), 1);
}

TEST_F(EditTextViewClipboardTest, ScreenshotOfAPastedTable) {
    const auto note = noteWith(QStringLiteral("Table.md"), "Servers\n\n");
    show(note);
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8("+--------+--------+-------+\n"
                                    "| host   | region | load  |\n"
                                    "+--------+--------+-------+\n"
                                    "| alpha  | north  | 0.41  |\n"
                                    "| beta   | south  | 0.87  |\n"
                                    "+--------+--------+-------+\n"));
    setClipboard(data);
    editor().setSelectedRange(TextRange(text().length(), 0));
    QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
    // Cells lose the padding of the drawn table: "| beta   | south  |" turns into "| beta | south
    // |". The heading stays in front, so just the end is compared.
    EXPECT_TRUE(text().string().endsWith(QStringLiteral("| beta | south | 0.87 |")));
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    EditorTestSupport::shoot(*window().window(), QStringLiteral("paste-table"));
}
