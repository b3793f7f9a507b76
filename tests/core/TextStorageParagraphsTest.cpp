/*
 * Checks the paragraph styles and search marks that a TextStorage keeps on its text. The indent
 * tests load a text, ask for paragraph styles and compare two places: the paragraphStyle attribute
 * in the attributed string and the block format in the QTextDocument. The search tests mark hits
 * with highlightKeyword, or bring marks in by other ways, and expect removeHighlight to clear
 * them. Changes are made inside beginEditing and an end call where grouping matters, and a
 * delegate counts what the storage reports.
 */
#include "core/AttributedBox.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/StringMeasuring.h"
#include "core/ParagraphStyle.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>

#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace Key = AttributedStringKey;

namespace {

// Counts finished edits and ignores what they were, so a test can tell no report from one or
// several.
class Recorder : public TextStorage::Delegate {
public:
    void textStorageDidProcessEditing(TextStorage &, TextStorage::EditActions, TextRange, qsizetype) override {
        ++reports;
    }
    int reports = 0;
};

// Measured with the same font and tab stops as the note, so a marker with a tab, such as "\t- ",
// is as wide here as in the expected indent.
double widthOf(const QString &text) {
    return widthOfString(text, UserDefaultsManagement::noteFont(), TextStorage::getTabStops());
}

// Where the attribute is missing this gives a default ParagraphStyle, so tests for a missing style
// ask isValid on the attribute itself.
ParagraphStyle styleAt(const TextStorage &storage, qsizetype index) {
    return storage.attributedString().attribute(Key::paragraphStyle, index).value<ParagraphStyle>();
}

struct IndentCase {
    const char *name;
    QString text;
    QString marker; // whose width is the head indent; empty for none
};

class HangingIndent : public ::testing::TestWithParam<IndentCase> {};

// The second paragraph, "next", has no marker and must keep an indent of 0, which shows that the
// width is worked out per paragraph.
TEST_P(HangingIndent, FollowsTheMarker) {
    TextStorage storage;
    storage.setAttributedString(AttributedString(GetParam().text + QStringLiteral("\nnext")));
    storage.updateParagraphStyle();
    const double expected = GetParam().marker.isEmpty() ? 0 : widthOf(GetParam().marker);
    const ParagraphStyle style = styleAt(storage, 0);
    EXPECT_DOUBLE_EQ(style.headIndent, expected);
    EXPECT_EQ(style.tabStops, TextStorage::getTabStops());
    EXPECT_DOUBLE_EQ(style.lineSpacing, UserDefaultsManagement::editorLineSpacing());
    EXPECT_DOUBLE_EQ(styleAt(storage, storage.string().indexOf("next")).headIndent, 0);

    const QTextBlockFormat block = storage.document()->firstBlock().blockFormat();
    EXPECT_DOUBLE_EQ(block.leftMargin(), expected);
    // The negative text indent takes the left margin back on the first line, so the marker starts
    // at 0 and only wrapped lines begin under the item's text.
    EXPECT_DOUBLE_EQ(block.textIndent(), -expected);
    EXPECT_EQ(block.tabPositions().size(), 25);
    // Styling must not become a step that the user could undo.
    EXPECT_EQ(storage.document()->availableUndoSteps(), 0);
}

// The name of a case becomes part of the test's name, so it must be unique and hold no spaces. A
// marker counts only with a space after it: "-item", "1.item" and a lone "-" get no indent. Spaces
// around a number belong to the measured width, yet after 18 of them "12. " is no longer taken for
// a marker. An em space and a non-Latin digit work like their plain forms.
INSTANTIATE_TEST_SUITE_P(TextStorage, HangingIndent,
                         ::testing::Values(IndentCase{"Dash", "- item", "- "},
                                           IndentCase{"IndentedStar", "    * item", "    * "},
                                           IndentCase{"Quote", "> quote", "> "},
                                           IndentCase{"Numbered", "12. item", "12. "},
                                           IndentCase{"NumberedWithSpaces", "  3.  item", "  3.  "},
                                           IndentCase{"NumberPastTheReach", QString(18, u' ') + "12. item", ""},
                                           IndentCase{"DashWithoutSpace", "-item", ""},
                                           IndentCase{"NumberWithoutSpace", "1.item", ""},
                                           IndentCase{"LoneDash", "-", ""},
                                           IndentCase{"NumberAfterAWideSpace", QStringLiteral("\u20033. item"), QStringLiteral("\u20033. ")},
                                           IndentCase{"OtherDigits", QStringLiteral("\u0663. item"), QStringLiteral("\u0663. ")},
                                           IndentCase{"TabbedDash", "\t- item", "\t- "},
                                           IndentCase{"Plain", "text", ""},
                                           IndentCase{"SpacesThenText", "   text", ""}),
                         [](const ::testing::TestParamInfo<IndentCase> &info) { return std::string(info.param.name); });

TEST(HangingIndent, TaskLinesWrapUnderTheirText) {
    TextStorage storage;
    AttributedString text = AttributedBox::getCleanUnchecked();
    text.append(AttributedString(QStringLiteral(" buy milk\nplain")));
    storage.setAttributedString(text);
    // The range is one character inside the first paragraph, yet the style must cover the whole of
    // it: index 0 and index 5 are both checked below.
    storage.updateParagraphStyle(TextRange(3, 1));
    const double box = text.attribute(Key::attachment, 0).value<TextAttachmentRef>()->bounds.width();
    const ParagraphStyle task = styleAt(storage, 0);
    EXPECT_EQ(styleAt(storage, 5), task);
    // The box is an attachment with a width of its own, so it is added to the width of the space
    // after it. No tab stops are passed, as a task style has none.
    EXPECT_DOUBLE_EQ(task.headIndent, widthOfString(QStringLiteral(" "), UserDefaultsManagement::noteFont()) + box);
    EXPECT_TRUE(task.tabStops.isEmpty());
    EXPECT_FALSE(task.alignment);
    EXPECT_DOUBLE_EQ(storage.document()->firstBlock().blockFormat().leftMargin(), task.headIndent);
    EXPECT_TRUE(storage.document()->firstBlock().blockFormat().tabPositions().isEmpty());
    // Only the paragraphs of the range.
    EXPECT_FALSE(storage.attributedString().attribute(Key::paragraphStyle, storage.string().indexOf("plain")).isValid());
}

// Styling an empty storage must simply return. An empty range inside a text must leave no trace
// either: no report, no attribute and an untouched block format.
TEST(HangingIndent, NothingForAnEmptyRangeOrText) {
    TextStorage storage;
    Recorder recorder;
    storage.setDelegate(&recorder);
    storage.updateParagraphStyle();
    storage.setAttributedString(AttributedString(QStringLiteral("- item")));
    // Loading the text is an edit of its own, so the count starts again from here.
    recorder.reports = 0;
    storage.updateParagraphStyle(TextRange(2, 0));
    EXPECT_EQ(recorder.reports, 0);
    EXPECT_FALSE(storage.attributedString().attribute(Key::paragraphStyle, 0).isValid());
    EXPECT_EQ(storage.document()->firstBlock().blockFormat(), QTextBlockFormat());
}

// Groups nest, and the way the inner one ends must not decide for the outer one: the block format
// for "- " has to arrive once the outer group ends with endEditing.
TEST(HangingIndent, PresentationEditsAreDrawnAndStylesOfTheirGroupStillFollowed) {
    TextStorage storage;
    storage.setAttributedString(AttributedString(QStringLiteral("- item\nnext")));
    // A presentation group inside one that styles paragraphs does not speak for the outer edits.
    storage.beginEditing();
    storage.updateParagraphStyle();
    storage.beginEditing();
    storage.mutableAttributedString().addAttribute(Key::foregroundColor, QColor(Qt::red), TextRange(0, 1));
    storage.endPresentationEditing();
    storage.endEditing();
    EXPECT_DOUBLE_EQ(storage.document()->firstBlock().blockFormat().leftMargin(), widthOf(QStringLiteral("- ")));

    storage.beginEditing();
    // Offset 7 is the start of "next", after the seven characters of "- item" and its line break.
    // This group has no outer one, so ending it must draw the colour in the last block.
    storage.mutableAttributedString().addAttribute(Key::foregroundColor, QColor(Qt::blue), TextRange(7, 4));
    storage.endPresentationEditing();
    const QList<QTextLayout::FormatRange> drawn = storage.document()->lastBlock().layout()->formats();
    EXPECT_TRUE(std::any_of(drawn.cbegin(), drawn.cend(), [](const QTextLayout::FormatRange &range) {
        return range.format.foreground().color() == QColor(Qt::blue);
    }));
}

// The colour on "next" is set before the styling call and must still be drawn, while the first
// block gets its margin and tab stops without being drawn again.
TEST(HangingIndent, StylesOfDrawnTextWriteBlockFormatsAndDrawOnlyTheEditsBeforeThem) {
    TextStorage storage;
    Recorder recorder;
    storage.setDelegate(&recorder);
    storage.setAttributedString(AttributedString(QStringLiteral("- item\nnext"), {{Key::font, QFont()}}));
    // Stands for what a second drawing of the first block would bring back.
    storage.document()->firstBlock().layout()->clearFormats();
    recorder.reports = 0;
    storage.beginEditing();
    storage.mutableAttributedString().addAttribute(Key::foregroundColor, QColor(Qt::red), TextRange(7, 4));
    storage.updateParagraphStyleOfDrawnText(TextRange(0, storage.length()));
    storage.endEditing();

    // The colour and the styles were set in one group, so the delegate hears of them once.
    EXPECT_EQ(recorder.reports, 1);
    const QTextBlockFormat first = storage.document()->firstBlock().blockFormat();
    EXPECT_DOUBLE_EQ(first.leftMargin(), widthOf(QStringLiteral("- ")));
    EXPECT_EQ(first.tabPositions(), TextStorage::getTabStops());
    EXPECT_EQ(storage.document()->lastBlock().blockFormat().tabPositions(), TextStorage::getTabStops());
    // The formats cleared above are still gone, which proves that the first block was not drawn a
    // second time.
    EXPECT_TRUE(storage.document()->firstBlock().layout()->formats().isEmpty());
    const QList<QTextLayout::FormatRange> drawn = storage.document()->lastBlock().layout()->formats();
    EXPECT_TRUE(std::any_of(drawn.cbegin(), drawn.cend(), [](const QTextLayout::FormatRange &range) {
        return range.format.foreground().color() == QColor(Qt::red);
    }));
}
// The search is passed on as typed, with its quotes, and the marked ranges are offsets into the
// text.
struct SearchCase {
    const char *name;
    QString text;
    QString search;
    QList<TextRange> marked;
};

class SearchHighlight : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchHighlight, MarksTheHitsAndGivesTheBackgroundsBack) {
    UserDefaultsManagement::setSearchHighlight(true);
    TextStorage storage;
    AttributedString text(GetParam().text);
    // Gives the first character a background of its own. In the cases where a hit starts at 0, the
    // mark covers it and removal has to bring it back.
    text.addAttribute(Key::backgroundColor, QColor(Qt::cyan), TextRange(0, 1));
    storage.setAttributedString(text);

    storage.highlightKeyword(GetParam().search);
    QList<TextRange> marked;
    // Rebuilds ranges from single characters: an index right after the last range makes it longer,
    // another one starts a new range. Two hits that touch would come out as one, so the cases keep
    // theirs apart.
    for (qsizetype i = 0; i < storage.length(); ++i) {
        if (!storage.attributedString().attribute(Key::highlight, i).isValid())
            continue;
        if (!marked.isEmpty() && marked.last().upperBound() == i)
            ++marked.last().length;
        else
            marked.append(TextRange(i, 1));
    }
    EXPECT_EQ(marked, GetParam().marked);
    for (const TextRange &hit : GetParam().marked)
        EXPECT_EQ(storage.attributedString().attribute(Key::backgroundColor, hit.location).value<QColor>(),
                  TextStorage::highlightColor());

    storage.removeHighlight();
    // Compares the whole attributed text, so a lost background or a leftover highlight attribute
    // fails here.
    EXPECT_TRUE(storage.attributedString() == text);
}

// In "ab xAB Ab" the hits start at 0, 4 and 7, the second in the middle of a word. The point in
// "a.b" must match only a point, so "axb" stays unmarked.
INSTANTIATE_TEST_SUITE_P(
    TextStorage, SearchHighlight,
    ::testing::Values(SearchCase{"OneCharacterMarksNothing", "a b a", "a", {}},
                      SearchCase{"QuotedTermIgnoresCase", "ab xAB Ab", "\"ab\"", {{0, 2}, {4, 2}, {7, 2}}},
                      SearchCase{"TwoQuotesLookForTwoQuotes", "say \"\" now", "\"\"", {{4, 2}}},
                      SearchCase{"MetacharactersAreLiteral", "a.b axb", "a.b", {{0, 3}}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// Removal looks only where marks may be; every way a mark gets in is seen, and marks moved or
// grown by later typing are still found.
TEST(SearchHighlight, MarksThatCameInAnyWayAreRemoved) {
    UserDefaultsManagement::setSearchHighlight(true);
    // Looks at every index, not only where a mark is expected, so a mark that was moved or only
    // partly removed is found too.
    const auto marked = [](const TextStorage &storage) {
        for (qsizetype i = 0; i < storage.length(); ++i) {
            if (storage.attributedString().attribute(Key::highlight, i).isValid())
                return true;
        }
        return false;
    };
    AttributedString carrying(QStringLiteral("milk"));
    // The mark's value is a null pointer, but a QVariant holding one is still valid; this is why
    // the tests ask isValid and not for a value.
    carrying.addAttribute(Key::highlight, QVariant::fromValue(nullptr), TextRange(0, 4));
    AttributedString carryingLate(QStringLiteral("bread\n\nmilk\n"), {{Key::font, QFont()}});
    // The mark begins at 7, in the third paragraph, after an unmarked word and an empty line, so a
    // look at the start of the text would miss it.
    carryingLate.addAttribute(Key::highlight, QVariant::fromValue(nullptr), TextRange(7, 4));
    const std::vector<std::pair<const char *, std::function<void(TextStorage &)>>> ways = {
        {"loaded", [&](TextStorage &s) { s.setAttributedString(carrying); }},
        {"loaded, marked on a later line", [&](TextStorage &s) { s.setAttributedString(carryingLate); }},
        {"inserted", [&](TextStorage &s) { s.replaceCharacters(TextRange(0, 0), carrying); }},
        {"typed with the mark's look",
         [&](TextStorage &s) {
             // The mark comes in through the typing attributes, and the text through a cursor on
             // the document instead of a call on the storage.
             s.setTypingAttributes(carrying.attributes(0));
             QTextCursor(s.document()).insertText(QStringLiteral("x"));
         }},
        {"added", [](TextStorage &s) { s.addAttribute(Key::highlight, QVariant::fromValue(nullptr), TextRange(0, 2)); }},
        {"added, then moved by typing before it",
         [](TextStorage &s) {
             // Marks "text" at 6 to 9; the three letters typed at the start then push it to 9 to
             // 12, so the old range is out of date.
             s.addAttribute(Key::highlight, QVariant::fromValue(nullptr), TextRange(6, 4));
             QTextCursor(s.document()).insertText(QStringLiteral("abc"));
         }},
        {"added, then typed into with its look",
         [](TextStorage &s) {
             s.addAttribute(Key::highlight, QVariant::fromValue(nullptr), TextRange(6, 4));
             // Typing at 8, inside the mark and with its attributes, makes it grow from 4 to 7
             // characters.
             s.setTypingAttributes(s.attributedString().attributes(6));
             QTextCursor cursor(s.document());
             cursor.setPosition(8);
             cursor.insertText(QStringLiteral("xyz"));
         }},
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        TextStorage storage;
        storage.setAttributedString(AttributedString(QStringLiteral("plain text")));
        // A removal while nothing is marked comes first, so the storage has already been searched
        // once when the mark gets in and must notice it afresh.
        storage.removeHighlight();
        way(storage);
        // Without this check a way that failed to bring in a mark would pass the last line for
        // nothing.
        ASSERT_TRUE(marked(storage));
        storage.removeHighlight();
        EXPECT_FALSE(marked(storage));
    }
}

TEST(SearchHighlight, OffWithTheSetting) {
    UserDefaultsManagement::setSearchHighlight(false);
    TextStorage storage;
    storage.setAttributedString(AttributedString(QStringLiteral("abc abc")));
    storage.highlightKeyword(QStringLiteral("abc"));
    EXPECT_FALSE(storage.attributedString().attribute(Key::highlight, 0).isValid());
    // The setting is static and outlasts the test, so it is switched on again for those that run
    // later.
    UserDefaultsManagement::setSearchHighlight(true);
}

} // namespace
