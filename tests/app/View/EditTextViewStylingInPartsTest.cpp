#include "app/View/EditTextView.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QFileInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <limits>

using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

class EditTextViewStylingInParts : public EditorTestSupport::EditorFixture {
protected:
    void SetUp() override { m_defaultFrom = editor().stylesInPartsFrom; }
    void TearDown() override {
        editor().stylesInPartsFrom = m_defaultFrom;
        EditorFixture::TearDown();
    }

    // Every construct the styling knows, some across parts: setext headers, fenced blocks with
    // empty lines inside, hidden syntax, tasks, links, quotes and tables.
    static QByteArray longNote() {
        QByteArray text = "---\ntitle: Long\n---\n\n";
        for (int section = 0; section < 120; ++section) {
            const QByteArray n = QByteArray::number(section);
            text += "Section " + n + "\n=========\n\n";
            text += "Some **bold**, _italic_, `code`, ~~gone~~ and a [link](https://x.org/" + n + ") #tag" + n + "\n";
            text += "A second line with <a@b.org> and [[Wiki " + n + "]].\n\n";
            text += "- [ ] open task " + n + "\n- [x] done task\n1. numbered\n> a quote\n\n";
            text += "```python\ndef f(x):\n\n    return x * " + n + "\n```\n\n";
            text += "| a | b |\n|---|---|\n| 1 | 2 |\n\n## Heading " + n + "\n\n";
        }
        return text;
    }

    // Shows the note without letting events run, so nothing beyond the sight is styled yet.
    static void fillAtOnce(const std::shared_ptr<Note> &note, qsizetype partsFrom) {
        editor().stylesInPartsFrom = partsFrom;
        editor().fill(note, false, false);
    }

    qsizetype m_defaultFrom = 0;

    // What the document draws: each block's formats and block format, in text order.
    struct DrawnBlock {
        QList<QTextLayout::FormatRange> formats;
        QTextBlockFormat blockFormat;
        bool operator==(const DrawnBlock &) const = default;
    };
    static QList<DrawnBlock> drawn() {
        QList<DrawnBlock> blocks;
        for (QTextBlock block = editor().document()->begin(); block.isValid(); block = block.next())
            blocks.append(DrawnBlock{block.layout()->formats(), block.blockFormat()});
        return blocks;
    }
    // The first block drawn otherwise (-1: none).
    static qsizetype firstDrawnDifference(const QList<DrawnBlock> &shown, const QList<DrawnBlock> &expected) {
        if (shown.size() != expected.size())
            return std::min(shown.size(), expected.size());
        for (qsizetype n = 0; n < shown.size(); ++n) {
            if (!(shown[n] == expected[n]))
                return n;
        }
        return -1;
    }

    static void focusEditor() {
        editor().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
    }

    // Where the two texts first differ in a unit's attributes (-1: nowhere). Each note has
    // its own task attachments, alike in all their content keys.
    static qsizetype firstDifference(const AttributedString &shown, const AttributedString &expected) {
        for (qsizetype at = 0; at < shown.length(); ++at) {
            AttributedString::Attributes mine = shown.attributes(at);
            AttributedString::Attributes theirs = expected.attributes(at);
            mine.remove(AttributedStringKey::attachment);
            theirs.remove(AttributedStringKey::attachment);
            if (mine != theirs)
                return at;
        }
        return -1;
    }
};

TEST_F(EditTextViewStylingInParts, ALongNoteLooksAsIfStyledWholeEvenWhenTypedIntoAtOnce) {
    // Two empty lines in a row wherever there is one: parts end and begin inside such runs.
    QByteArray spaced = longNote();
    spaced.replace("\n\n", "\n\n\n");
    // A fence that opens in one part and closes many parts later.
    QByteArray longBlock = longNote();
    QByteArray code = "\n```js\n";
    for (int line = 0; line < 1500; ++line)
        code += "const total" + QByteArray::number(line) + " = price * 2; // **not bold** #notag\n\n";
    longBlock.insert(longBlock.indexOf("Section 30\n"), code + "```\n\n");
    struct Case {
        const char *name;
        bool typeAtOnce;
        QByteArray source;
    };
    for (const Case &c : {Case{"shown only", false, longNote()}, Case{"a key typed at once", true, longNote()},
                          Case{"two empty lines between paragraphs", false, spaced},
                          Case{"two empty lines, a key typed at once", true, spaced},
                          Case{"a code block over many parts", false, longBlock}}) {
        SCOPED_TRACE(c.name);
        const QByteArray &source = c.source;
        // The same key at the same place of each note: halfway, well out of sight.
        const auto typeHalfway = [&] {
            if (!c.typeAtOnce)
                return;
            const qsizetype at = text().string().indexOf(QStringLiteral("Some "), text().length() / 2) + 4;
            editor().setSelectedRange(TextRange(at, 0));
            QTest::keyClick(&editor(), Qt::Key_X);
            QTest::keyClick(&editor(), Qt::Key_Return);
            QTest::keyClick(&editor(), Qt::Key_NumberSign);
            QTest::keyClick(&editor(), Qt::Key_Space);
        };

        focusEditor();
        const std::shared_ptr<Note> whole = noteWith(QStringLiteral("Whole.md"), source);
        fillAtOnce(whole, std::numeric_limits<qsizetype>::max());
        ASSERT_FALSE(editor().isStylingInParts());
        typeHalfway();
        // What the events after a fill do (focus, caret) happens to both notes.
        ASSERT_TRUE(AppTestSupport::nextTurnsRan());
        const AttributedString expected = text().attributedString();
        const QList<DrawnBlock> expectedLook = drawn();
        const qsizetype steps = whole->undoManager().count();

        const std::shared_ptr<Note> parts = noteWith(QStringLiteral("Parts.md"), source);
        const QDateTime written = QFileInfo(parts->url().toLocalFile()).lastModified();
        fillAtOnce(parts, 4096);
        ASSERT_TRUE(editor().isStylingInParts());
        // The first paint: what is in sight is styled already.
        if (c.source == longNote() && !c.typeAtOnce)
            EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-long-note"));
        typeHalfway();
        ASSERT_TRUE(waitUntil([] { return !editor().isStylingInParts(); }));

        EXPECT_EQ(text().string(), expected.string());
        EXPECT_EQ(firstDifference(text().attributedString(), expected), -1);
        // Drawn as the whole styling draws it: no block left undrawn or drawn as it came.
        EXPECT_EQ(firstDrawnDifference(drawn(), expectedLook), -1);
        // Styling is no edit: no undo step of its own, nothing written.
        EXPECT_EQ(parts->undoManager().count(), steps);
        if (!c.typeAtOnce) {
            EXPECT_EQ(EditorFixture::onDisk(*parts), source);
            EXPECT_EQ(QFileInfo(parts->url().toLocalFile()).lastModified(), written);
        }
    }
}

TEST_F(EditTextViewStylingInParts, AnotherNoteShownMeanwhileEndsTheParts) {
    const std::shared_ptr<Note> first = noteWith(QStringLiteral("First.md"), longNote());
    fillAtOnce(first, 4096);
    ASSERT_TRUE(editor().isStylingInParts());
    const std::shared_ptr<Note> second = noteWith(QStringLiteral("Second.md"), "# Short\n\nText **bold**\n");
    editor().fill(second, false, false);
    EXPECT_FALSE(editor().isStylingInParts());
    EXPECT_EQ(text().string(), QStringLiteral("# Short\n\nText **bold**\n"));
    EXPECT_TRUE(text().attributedString().attribute(AttributedStringKey::concealedSyntaxFont, 0).isValid());
}

} // namespace
