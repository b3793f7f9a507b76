/*
 * Drives a text storage through typed and programmatic edits and checks what the processor's
 * styling leaves on it: fonts, colours, fence marks and the note's cached code block ranges. The
 * storage reports to a recording delegate, which notes each report and then hands it to the
 * processor, so a test can see both the result and which ranges were touched. A test first loads a
 * note, then puts its content into the storage, then edits; the processor reaches that note
 * through a provider.
 */
#include "core/Business/Note.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/StringDigests.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>

using namespace NoteTestSupport;
namespace Key = AttributedStringKey;
using Action = TextStorage::EditAction;

// gtest finds this by argument-dependent lookup, so it stays outside the unnamed namespace;
// failures then print a range as (2, 3).
void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

struct Report {
    TextStorage::EditActions mask;
    TextRange range;
};

// Sees every report the processor gets, and the attribute edits its styling makes.
class Forwarder : public TextStorage::Delegate {
public:
    explicit Forwarder(TextStorageProcessor &processor) : m_processor(processor) {}
    void textStorageDidProcessEditing(TextStorage &storage, TextStorage::EditActions mask, TextRange range,
                                      qsizetype delta) override {
        // Recorded before the processor runs, so the report of a character edit stands ahead of
        // the reports its styling causes through this same delegate.
        reports.push_back(Report{mask, range});
        m_processor.textStorageDidProcessEditing(storage, mask, range, delta);
    }
    // The ranges the styling touched after the last character edit.
    QList<TextRange> restyled() const {
        QList<TextRange> ranges;
        for (const Report &report : reports) {
            // An exact match, not a flag test: a report that also carries a character edit is the
            // edit itself, not styling, and is left out.
            if (report.mask == TextStorage::EditActions(Action::editedAttributes))
                ranges.append(report.range);
        }
        return ranges;
    }
    std::vector<Report> reports;

private:
    TextStorageProcessor &m_processor;
};

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        folder = registeredFolder();
        // The lambda reads the member at each call, so a note made later by loadNote is picked up
        // without setting the provider again.
        processor.setNoteProvider([this] { return note; });
        storage.setDelegate(&forwarder);
    }

    // Replaces the note only; the storage keeps its old text until the test passes it
    // note->content().
    void loadNote(const QByteArray &markdown) {
        const QString path = folder->url.toLocalFile() + QStringLiteral("/note.md");
        writeFile(path, markdown);
        note = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        note->load(false);
    }
    // Edits through a cursor on the document. The selection from at to at + replacing is replaced
    // by the text, so an empty text deletes it and a replacing of 0 just inserts.
    void type(qsizetype at, const QString &text, qsizetype replacing = 0) {
        // Drops earlier reports, so restyled() speaks of this edit alone.
        forwarder.reports.clear();
        QTextCursor cursor(storage.document());
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + replacing), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    QFont fontAt(qsizetype i) const { return storage.attributedString().attribute(Key::font, i).value<QFont>(); }
    QColor colorAt(qsizetype i) const {
        return storage.attributedString().attribute(Key::foregroundColor, i).value<QColor>();
    }
    // Read from the highlighter's own style, so the tests hold whatever colour the theme gives
    // keywords.
    static QColor keywordColor() {
        return NotesTextProcessor::getHighlighter()->options().style.attributes(QStringLiteral("keyword"))
            .value(Key::foregroundColor)
            .value<QColor>();
    }

    std::shared_ptr<Project> folder;
    std::shared_ptr<Note> note;
    TextStorage storage;
    TextStorageProcessor processor;
    // Declared after the processor it refers to, and so destroyed before it.
    Forwarder forwarder{processor};
};

// Offset 2 is the T of the heading, just past "# ". Several tests rely on there being exactly one
// closed block.
const QByteArray fixture = "# Title\n\nFirst paragraph with **bold**.\nSecond *line*.\n\n"
                           "```python\ndef f():\n    return 1\n```\n\nAfter.\n";

TEST_F(Pipeline, AttributeEditsProcessNothing) {
    loadNote(fixture);
    storage.setAttributedString(note->content());
    forwarder.reports.clear();
    storage.addAttribute(Key::foregroundColor, QColor(Qt::green), TextRange(2, 3));
    // Styling in answer to the colour change would add attribute reports of its own, so a single
    // report shows there was none.
    ASSERT_EQ(forwarder.reports.size(), 1u);
    EXPECT_EQ(storage.attributedString().attribute(Key::foregroundColor, 3).value<QColor>(), QColor(Qt::green));
}

// What the styling changed is reported, and no more: the typed character here.
TEST_F(Pipeline, TypingRestylesItsParagraphOnly) {
    loadNote(fixture);
    storage.setAttributedString(note->content());
    const qsizetype at = storage.string().indexOf("paragraph");
    type(at, QStringLiteral("x"));
    const TextRange paragraph = storage.attributedString().paragraphRange(TextRange(at, 1));
    const QList<TextRange> restyled = forwarder.restyled();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(restyled.isEmpty());
    for (const TextRange &range : restyled)
        EXPECT_TRUE(paragraph.contains(range));
    EXPECT_TRUE(fontAt(storage.string().indexOf("bold")).bold());
}

// A load takes the note's styled copy as it is, unless the copy is stale.
TEST_F(Pipeline, LoadsTheStyledCopyWithoutStyling) {
    loadNote(fixture);
    note->cache();
    // A mark no styling would leave, to tell whether the copy was styled again.
    note->modifyContent([](AttributedString &text) { text.addAttribute(Key::kern, 7.0, TextRange(0, 1)); });
    // A hash equal to that of the content marks the styled copy as current, so the load must leave
    // the kern mark in place.
    note->setCacheHash(fnv1a(note->contentString()));
    storage.setAttributedString(note->content());
    EXPECT_EQ(storage.attributedString().attribute(Key::kern, 0).toDouble(), 7.0);

    // With no hash the copy counts as stale; styling it again removes the mark and makes the
    // heading bold.
    note->setCacheHash(std::nullopt);
    storage.setAttributedString(note->content());
    EXPECT_FALSE(storage.attributedString().attribute(Key::kern, 0).isValid());
    EXPECT_TRUE(fontAt(2).bold());
}

// An edit that keeps the length is restyled even while the note's stored copy still matches
// its hash (the save of the edit has not landed yet).
TEST_F(Pipeline, SameLengthEditsAreRestyled) {
    loadNote(fixture);
    note->cache();
    storage.setAttributedString(note->content());
    const qsizetype at = storage.string().indexOf("First");
    type(at, QStringLiteral("**Fi**"), 5);
    EXPECT_TRUE(fontAt(at + 2).bold());
    // Swaps the first asterisk for a letter, turning "**Fi**" into "F*Fi**": the text differs but
    // its length does not.
    type(at, QStringLiteral("F"), 1);
    EXPECT_FALSE(forwarder.restyled().isEmpty());
}

// An unclosed fence is no block, so the code keeps the plain colour until the closing fence is
// typed, and loses colour, font and fence mark again once that fence is deleted.
TEST_F(Pipeline, FencesOpenAndCloseBlocks) {
    loadNote("Text\n```python\ndef x():\n");
    storage.setAttributedString(note->content());
    const qsizetype x = storage.string().indexOf("def");
    EXPECT_EQ(colorAt(x), NotesTextProcessor::fontColor());
    EXPECT_TRUE(note->codeBlockRangesCache()->isEmpty());

    type(storage.length(), QStringLiteral("```"));
    ASSERT_EQ(note->codeBlockRangesCache()->size(), 1);
    // Copied, because the cache is empty by the time the last check needs the block's start.
    const TextRange block = note->codeBlockRangesCache()->first();
    EXPECT_EQ(colorAt(x), keywordColor());
    EXPECT_TRUE(storage.attributedString().attribute(Key::collapsedCodeFence, block.location).toBool());

    type(storage.length() - 3, QString(), 3);
    EXPECT_TRUE(note->codeBlockRangesCache()->isEmpty());
    EXPECT_EQ(colorAt(x), NotesTextProcessor::fontColor());
    EXPECT_EQ(fontAt(x), UserDefaultsManagement::noteFont());
    EXPECT_FALSE(storage.attributedString().attribute(Key::collapsedCodeFence, block.location).isValid());
}

// A key typed into a block highlights the block again (what a line means may depend on the lines
// around it), and no more: the paragraphs outside keep what they have.
TEST_F(Pipeline, TypingInABlockHighlightsThatBlock) {
    loadNote(fixture);
    storage.setAttributedString(note->content());
    // Colours no styling gives, on another line of the block and on a paragraph after it.
    const qsizetype def = storage.string().indexOf("def");
    storage.addAttribute(Key::foregroundColor, QColor(Qt::green), TextRange(def, 3));
    const qsizetype after = storage.string().indexOf("After");
    storage.addAttribute(Key::foregroundColor, QColor(Qt::green), TextRange(after, 5));
    // The 8 is the length of "return 1", so the key lands at the end of that line and makes it
    // "return 12".
    const qsizetype at = storage.string().indexOf("return 1") + 8;
    type(at, QStringLiteral("2"));
    EXPECT_EQ(colorAt(storage.string().indexOf("return")), keywordColor());
    EXPECT_EQ(colorAt(def), keywordColor());
    // The typed character moved this paragraph along by one, hence after + 1.
    EXPECT_EQ(colorAt(after + 1), QColor(Qt::green));
}

// Emptying the text leaves the cached ranges as they were, so they may reach past the end of the
// storage.
TEST_F(Pipeline, DeletingEverythingKeepsTheBlocks) {
    loadNote(fixture);
    storage.setAttributedString(note->content());
    const QList<TextRange> blocks = *note->codeBlockRangesCache();
    ASSERT_EQ(blocks.size(), 1);
    type(0, QString(), storage.length());
    EXPECT_EQ(storage.length(), 0);
    EXPECT_EQ(*note->codeBlockRangesCache(), blocks);
}

// Blocks found from the edit on agree with a scan of the whole text after every edit.
TEST_F(Pipeline, BlocksFollowRandomEditsAsAFullScanFindsThem) {
    loadNote("start\n```\ncode\n```\n");
    storage.setAttributedString(note->content());
    // A fixed seed, so a failing step can be reproduced.
    std::mt19937 rng(4107);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Single and double backticks are included because neighbouring inserts can join into a fence,
    // or break one. The upper bound of the pick below must follow the size of this list.
    const QStringList snippets = {"```", "```python\n", "\n", "\n```\n", "a", "`", "text\n", "``"};
    for (int step = 0; step < 600; ++step) {
        const qsizetype n = storage.length();
        const qsizetype at = pick(0, int(n));
        // About one step in four may delete, up to 12 characters, cut off at the end of the text:
        // with n = 20 and at = 15, a pick of 12 becomes 5.
        const qsizetype length = std::min<qsizetype>(pick(0, 3) == 0 ? pick(0, 12) : 0, n - at);
        storage.replaceCharacters(TextRange(at, length), pick(0, 3) == 0 ? QString() : snippets.at(pick(0, 7)));
        // An emptied text keeps its old blocks, which a full scan would not find, so it is
        // refilled before the comparison.
        if (storage.length() == 0)
            storage.replaceCharacters(TextRange(0, 0), QStringLiteral("```\nx\n```"));
        ASSERT_EQ(*note->codeBlockRangesCache(), CodeBlockDetector::shared().findCodeBlocks(storage.string()))
            << "step " << step << ": " << qPrintable(storage.string().toHtmlEscaped());
    }
}

} // namespace
