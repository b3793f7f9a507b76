/*
 * Checks which Markdown syntax NotesTextProcessor::refreshConcealedSyntax hides or shows as the
 * selection, the focus and the hiding setting change. The fixture styles a small note, puts it in
 * a TextStorage and finds its code blocks; the tests then move the selection and read the hidden
 * and collapsed attributes back. The return value tells whether anything changed, and a delegate
 * counts the edits reported. A last test runs random edits and selections on two storages to show
 * that the refresh's shortcut ends with the same attributes as a full look.
 */
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <random>

namespace Key = AttributedStringKey;
using NTP = NotesTextProcessor;

namespace {

// Two headings, bold text, a fenced block and a last line with no newline give each kind of syntax
// its own paragraph, so a test can tell which one the caret affects.
const QString note = QStringLiteral("# One\n"
                                    "Some **bold** text\n"
                                    "## Two\n"
                                    "```\n"
                                    "code\n"
                                    "```\n"
                                    "last *line*");

class Counter : public TextStorage::Delegate {
public:
    void textStorageDidProcessEditing(TextStorage &, TextStorage::EditActions, TextRange, qsizetype) override {
        ++reports;
    }
    int reports = 0;
};

// The block ranges are found once, in SetUp, and stay right because no test on this fixture
// changes the characters. A test that edits the text would have to find them again.
class Refresh : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        UserDefaultsManagement::setCodeBlockHighlight(true);
        AttributedString text(note);
        NTP::highlight(text);
        storage.setAttributedString(text);
        // Set after the text is loaded, so that loading is not counted as a report.
        storage.setDelegate(&counter);
        blocks = CodeBlockDetector::shared().findCodeBlocks(storage.attributedString());
    }
    // The setting outlives a test, and one of the tests switches it off.
    void TearDown() override { UserDefaultsManagement::setHideMarkdownSyntax(true); }

    bool refresh(TextRange selection, bool focused = true) {
        return NTP::refreshConcealedSyntax(storage, selection, blocks, focused);
    }
    // Gives the first occurrence, or -1 when there is none, so a needle has to be in the note and
    // carry enough text to be unique: "**bold" and not "**".
    qsizetype at(const char *needle) const { return storage.string().indexOf(QString::fromUtf8(needle)); }
    // Looks only at the needle's first character, so "# One" asks about the hash and not about the
    // title.
    bool hidden(const char *needle) const {
        return storage.attributedString().attribute(Key::concealedSyntaxHidden, at(needle)).toBool();
    }
    bool collapsed(qsizetype index) const {
        return storage.attributedString().attribute(Key::collapsedCodeFence, index).toBool();
    }
    // Units whose attributes differ between two texts, as the paragraphs holding them.
    QList<TextRange> changedParagraphs(const AttributedString &before) const {
        QList<TextRange> paragraphs;
        const AttributedString &after = storage.attributedString();
        // Goes through both texts by the same index, so they must have equal length. Neighbouring
        // differences in one paragraph are reported once, and the result is in text order.
        for (qsizetype i = 0; i < after.length(); ++i) {
            if (after.attributes(i) == before.attributes(i))
                continue;
            const TextRange paragraph = after.paragraphRange(TextRange(i, 0));
            if (paragraphs.isEmpty() || paragraphs.last() != paragraph)
                paragraphs.append(paragraph);
        }
        return paragraphs;
    }

    TextStorage storage;
    Counter counter;
    QList<TextRange> blocks;
};

TEST_F(Refresh, CaretMovesBetweenHeadingsChangeThoseTwoParagraphs) {
    refresh(TextRange(at("One"), 0));
    EXPECT_FALSE(hidden("# One"));
    EXPECT_TRUE(hidden("## Two"));
    EXPECT_TRUE(hidden("**bold"));

    // A copy, taken so that the state before the refresh can be compared with the storage
    // afterwards.
    const AttributedString before = storage.attributedString();
    EXPECT_TRUE(refresh(TextRange(at("Two"), 0)));
    EXPECT_TRUE(hidden("# One"));
    EXPECT_FALSE(hidden("## Two"));
    const AttributedString &text = storage.attributedString();
    // The heading left behind and the heading entered are the only paragraphs that may differ. The
    // bold text between them has to keep its attributes.
    EXPECT_EQ(changedParagraphs(before),
              QList<TextRange>({text.paragraphRange(TextRange(0, 0)), text.paragraphRange(TextRange(at("Two"), 0))}));
    EXPECT_EQ(storage.attributedString().attribute(Key::foregroundColor, at("## Two")).value<QColor>(),
              NTP::syntaxColor());
}

TEST_F(Refresh, FencesShowWithTheCaretInOrRightAfterTheBlock) {
    const TextRange block = blocks.first();
    refresh(TextRange(0, 0));
    EXPECT_TRUE(collapsed(block.location));
    // A caret exactly at the block's end still counts as being in it, which opens the first and
    // the last fence together. One position further on they collapse again.
    EXPECT_TRUE(refresh(TextRange(block.upperBound(), 0)));
    EXPECT_FALSE(collapsed(block.location));
    EXPECT_FALSE(collapsed(block.upperBound() - 1));
    EXPECT_FALSE(storage.attributedString().attribute(Key::concealedSyntaxHidden, block.location).toBool());
    EXPECT_TRUE(refresh(TextRange(block.upperBound() + 1, 0)));
    EXPECT_TRUE(collapsed(block.location));
}

TEST_F(Refresh, ASelectionShowsEveryParagraphItSpans) {
    // The selection starts inside the first heading and ends just before the T of "Two". Touching
    // a paragraph is enough to show its syntax, also for the bold line in between, while the last
    // line stays hidden.
    refresh(TextRange(at("One"), at("Two") - at("One")));
    EXPECT_FALSE(hidden("# One"));
    EXPECT_FALSE(hidden("**bold"));
    EXPECT_FALSE(hidden("## Two"));
    EXPECT_TRUE(hidden("*line"));
}

TEST_F(Refresh, UnfocusedHidesAllAndTheSettingShowsAll) {
    refresh(TextRange(blocks.first().location + 5, 0));
    ASSERT_FALSE(collapsed(blocks.first().location));
    // The same position that has just opened the block, now without focus: the selection no longer
    // counts and everything is hidden.
    EXPECT_TRUE(refresh(TextRange(blocks.first().location + 5, 0), false));
    EXPECT_TRUE(collapsed(blocks.first().location));
    for (const char *syntax : {"# One", "**bold", "## Two", "*line"})
        EXPECT_TRUE(hidden(syntax)) << syntax;

    UserDefaultsManagement::setHideMarkdownSyntax(false);
    // With hiding switched off, syntax shows even without focus and away from the caret.
    EXPECT_TRUE(refresh(TextRange(0, 0), false));
    EXPECT_FALSE(collapsed(blocks.first().location));
    for (const char *syntax : {"# One", "**bold", "## Two", "*line"})
        EXPECT_FALSE(hidden(syntax)) << syntax;
}

TEST_F(Refresh, NothingToChangeOrASelectionPastTheTextWritesNothing) {
    refresh(TextRange(at("bold"), 0));
    // The first refresh may report an edit of its own, so the count starts after it.
    counter.reports = 0;
    EXPECT_FALSE(refresh(TextRange(at("bold") + 1, 0)));
    // One selection starts in the text and runs over its end, the other starts beyond it. The
    // second is also unfocused, which with a valid selection would hide the asterisks now showing,
    // so its false result comes from the range check.
    EXPECT_FALSE(refresh(TextRange(storage.length() - 1, 5)));
    EXPECT_FALSE(refresh(TextRange(storage.length() + 1, 0), false));
    EXPECT_EQ(counter.reports, 0);
}

// Away from the caret "## Title" takes no room: its title starts at the line's left edge.
TEST_F(Refresh, HiddenHashesTakeNoRoom) {
    refresh(TextRange(0, 0));
    const QTextBlock block = storage.document()->findBlock(int(at("## Two")));
    // Lays out the block's text separately with the formats the storage left on it. The width of
    // 1000 keeps it on one line.
    QTextLayout layout(block.text(), NTP::font());
    layout.setFormats(block.layout()->formats());
    layout.beginLayout();
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    // Position 3 is just after "## ", where the title begins. The check on the end of the line
    // makes sure that the title itself still has width.
    EXPECT_NEAR(layout.lineAt(0).cursorToX(3), 0, 0.5);
    EXPECT_GT(layout.lineAt(0).cursorToX(block.text().size()), 10);
}

// The refresh looks at only some runs when it can; it must end where a look at every run ends.
TEST(ConcealmentRefresh, LookingAtSomeRunsEndsAsLookingAtAll) {
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    UserDefaultsManagement::setCodeBlockHighlight(true);
    // A fixed seed repeats the same sequence on every run, so a step number in a failure can be
    // reached again.
    std::mt19937 rng(4105);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("## Head %1\nA **b** and `c` and *d*.\n```\nx%1\n```\n").arg(i);
    AttributedString styled(text);
    NTP::highlight(styled);
    TextStorage some;
    TextStorage all;
    some.setAttributedString(styled);
    all.setAttributedString(styled);
    const QStringList snippets = {"a", "\n", "**", "# ", "`", "```\n"};

    for (int step = 0; step < 300; ++step) {
        if (pick(0, 2) == 0) {
            // An edit restyled as the pipeline does it, in both; the restyle may show syntax
            // that the next refresh must hide again.
            const qsizetype at = pick(0, int(some.length()));
            const QString snippet = snippets.at(pick(0, int(snippets.size()) - 1));
            const bool caretThere = pick(0, 3) != 0;
            // Both storages get the same edit and the same restyling, so a later difference can
            // only come from the refresh.
            for (TextStorage *storage : {&some, &all}) {
                storage->replaceCharacters(TextRange(at, 0), snippet);
                const TextRange paragraph = storage->attributedString().paragraphRange(TextRange(at, snippet.size()));
                storage->beginEditing();
                // In three edits out of four the edited paragraph is passed as the one holding the
                // caret. The selection drawn further down is independent of it, so syntax shown
                // here often has to be hidden by the refresh.
                NTP::highlightMarkdown(storage->mutableAttributedString(), paragraph, std::nullopt,
                                       caretThere ? std::optional<TextRange>(paragraph) : std::nullopt);
                storage->endEditing();
            }
        }
        if (pick(0, 19) == 0)
            UserDefaultsManagement::setHideMarkdownSyntax(!UserDefaultsManagement::hideMarkdownSyntax());
        const qsizetype location = pick(0, int(some.length()));
        // Two times in three this is a bare caret. Otherwise up to 40 characters are selected, cut
        // to what is left: at 90 in a text of 100, at most 10.
        const TextRange selection(location, std::min<qsizetype>(pick(0, 2) ? 0 : pick(0, 40), some.length() - location));
        const bool focused = pick(0, 9) != 0;
        // One search serves both storages, because their texts are equal at every step.
        const QList<TextRange> blocks = CodeBlockDetector::shared().findCodeBlocks(some.attributedString());
        // Clearing this before each refresh makes the second storage go through all its runs,
        // while the first keeps what its last refresh recorded.
        all.concealment().known = false;
        const bool someChanged = NTP::refreshConcealedSyntax(some, selection, blocks, focused);
        const bool allChanged = NTP::refreshConcealedSyntax(all, selection, blocks, focused);
        // The return values must agree too, as a shortcut that reported a change wrongly could
        // still leave the right attributes.
        ASSERT_EQ(someChanged, allChanged) << "step " << step;
        ASSERT_TRUE(some.attributedString() == all.attributedString()) << "step " << step;
    }
    UserDefaultsManagement::setHideMarkdownSyntax(true);
}

} // namespace
