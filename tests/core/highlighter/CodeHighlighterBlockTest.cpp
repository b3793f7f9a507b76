/*
 * Checks CodeHighlighter on single fenced blocks, and AttributedStringRenderer on ready-made
 * matches, with small fixture languages and a style that gives each scope its own colour. Block
 * tests start from text painted in a marker colour, highlight it in full or for an edited range,
 * and then read colours and fonts by index to see what was restyled. The widening tests ask
 * directly which range an edit inside a multi-line comment or docstring must grow to. Fence looks
 * come through callbacks that the fixture supplies, or from the user settings if none are set.
 */
#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/FontExtensions.h"
#include "tests/core/highlighter/FixtureLanguages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// The colours all differ, so the colour at an index tells which scope won there. No style uses
// marker, so finding it means the character was not recoloured.
const QColor black = colorFromHex(QStringLiteral("#000000"));
const QColor keywordColor = colorFromHex(QStringLiteral("#aa0000"));
const QColor builtInColor = colorFromHex(QStringLiteral("#0000aa"));
const QColor numberColor = colorFromHex(QStringLiteral("#00aa00"));
const QColor stringColor = colorFromHex(QStringLiteral("#aaaa00"));
const QColor commentColor = colorFromHex(QStringLiteral("#777777"));
const QColor marker = colorFromHex(QStringLiteral("#ff00ff"));

// Only comment carries a font trait. A scope without an entry here gets the base look.
HighlightStyle testStyle() {
    HighlightStyle style;
    style.foregroundColor = black;
    style.styles.insert(QStringLiteral("keyword"), HighlightStyle::TextStyle(keywordColor));
    style.styles.insert(QStringLiteral("built_in"), HighlightStyle::TextStyle(builtInColor));
    style.styles.insert(QStringLiteral("number"), HighlightStyle::TextStyle(numberColor));
    style.styles.insert(QStringLiteral("string"), HighlightStyle::TextStyle(stringColor));
    style.styles.insert(QStringLiteral("comment"), HighlightStyle::TextStyle(commentColor, FontTrait::italic));
    return style;
}

// An index without the attribute gives an invalid QColor, which equals none of the colours above.
QColor colorAt(const AttributedString &text, qsizetype index) {
    return text.attribute(AttributedStringKey::foregroundColor, index).value<QColor>();
}

QFont fontAt(const AttributedString &text, qsizetype index) {
    return text.attribute(AttributedStringKey::font, index).value<QFont>();
}

class BlockTest : public testing::Test {
protected:
    BlockTest() : highlighter(CodeHighlighter::Options(testStyle())) {
        // Registered after the first highlighter filled the registry, so these win.
        highlighter.registerLanguage(QStringLiteral("python"), std::make_shared<FixturePythonLanguage>());
        highlighter.registerLanguage(QStringLiteral("fxc"), std::make_shared<FixtureCLanguage>());
        codeFont = QFont(QStringLiteral("DejaVu Serif"), 9);
        CodeHighlighter::FenceStyling styling;
        // The callbacks capture the fixture and read its members when called, so a test can change
        // hideSyntax between two highlight calls without setting the styling again.
        styling.codeFont = [this] { return codeFont; };
        // Only records the range and leaves the text alone, so the tests can check exactly what
        // the highlighter asked to conceal.
        styling.concealSyntax = [this](AttributedString &, TextRange range) { concealed.append(range); };
        styling.hideMarkdownSyntax = [this] { return hideSyntax; };
        highlighter.setFenceStyling(styling);
    }

    // The text with a marker colour everywhere, so what was restyled shows.
    static AttributedString marked(const char *text) {
        AttributedString::Attributes attributes;
        attributes.insert(AttributedStringKey::foregroundColor, marker);
        // Set in advance so that a test can see the highlighter remove it from code.
        attributes.insert(AttributedStringKey::concealedSyntaxHidden, true);
        return AttributedString(QString::fromUtf8(text), attributes);
    }

    static TextRange whole(const AttributedString &text) { return TextRange(0, text.length()); }

    CodeHighlighter highlighter;
    QFont codeFont;
    QList<TextRange> concealed;
    bool hideSyntax = true;
};

// The opening fence line fills 0 to 9, print(1) with its newline 10 to 18, and the closing
// backticks 19 to 21. With no edited range the whole block is styled.
TEST_F(BlockTest, PythonBlock) {
    AttributedString text = marked("```python\nprint(1)\n```");
    highlighter.highlight(text, whole(text), std::nullopt);

    for (qsizetype i = 10; i < 15; ++i)
        EXPECT_EQ(colorAt(text, i), builtInColor) << i; // print
    EXPECT_EQ(colorAt(text, 15), black);               // (
    EXPECT_EQ(colorAt(text, 16), numberColor);         // 1
    EXPECT_EQ(fontAt(text, 16), testStyle().font);
    // The attribute that marked() put on every character is gone from the code, so text that was
    // once hidden syntax shows again.
    EXPECT_FALSE(text.attribute(AttributedStringKey::concealedSyntaxHidden, 16).isValid());

    // Both fence lines, terminators included, are syntax in the code font.
    EXPECT_EQ(concealed, (QList<TextRange>{TextRange(0, 10), TextRange(19, 3)}));
    for (qsizetype i : {0, 5, 9, 19, 21}) {
        EXPECT_EQ(fontAt(text, i), codeFont) << i;
        EXPECT_EQ(text.attribute(AttributedStringKey::collapsedCodeFence, i), QVariant(true)) << i;
    }
    // The closing backticks are never coloured as code.
    EXPECT_EQ(colorAt(text, 20), marker);

    // The second pass asks the callback again and overwrites the attribute with false; it does not
    // remove it.
    hideSyntax = false;
    highlighter.highlight(text, whole(text), std::nullopt);
    EXPECT_EQ(text.attribute(AttributedStringKey::collapsedCodeFence, 0), QVariant(false));
}

// No FenceStyling is set on this highlighter, so the fence lines follow UserDefaultsManagement.
// The first check needs hidden syntax to be on at entry, and the last line turns it on again for
// tests that run later in the same process. Index 4 is the code x and 8 the last backtick.
TEST(BlockSettingsTest, FenceLinesFollowTheSettings) {
    const CodeHighlighter highlighter;
    AttributedString text(QStringLiteral("```\nx\n```"));
    highlighter.highlight(text, TextRange(0, text.length()), std::nullopt);
    EXPECT_EQ(text.attribute(AttributedStringKey::collapsedCodeFence, 0), QVariant(true));
    EXPECT_EQ(text.attribute(AttributedStringKey::font, 8).value<QFont>(), UserDefaultsManagement::codeFont());
    EXPECT_FALSE(text.attribute(AttributedStringKey::collapsedCodeFence, 4).isValid());

    UserDefaultsManagement::setHideMarkdownSyntax(false);
    highlighter.highlight(text, TextRange(0, text.length()), std::nullopt);
    EXPECT_EQ(text.attribute(AttributedStringKey::collapsedCodeFence, 8), QVariant(false));
    UserDefaultsManagement::setHideMarkdownSyntax(true);
}

TEST_F(BlockTest, FenceWordSelectsTheTable) {
    // In capitals, the same table.
    AttributedString upper = marked("```PYTHON\nlen\n```");
    highlighter.highlight(upper, whole(upper), std::nullopt);
    EXPECT_EQ(colorAt(upper, 10), builtInColor);

    // No table for the word: base look only.
    AttributedString unknown = marked("```nosuchlang\nlen 1\n```");
    highlighter.highlight(unknown, whole(unknown), std::nullopt);
    EXPECT_EQ(colorAt(unknown, 14), black);
    // Index 18 is the digit 1, which would have the number colour if a table had been found.
    EXPECT_EQ(colorAt(unknown, 18), black);

    // No word: the base look from the first backtick on, then the fence styling.
    AttributedString bare = marked("```\nlen\n```");
    highlighter.highlight(bare, whole(bare), std::nullopt);
    EXPECT_EQ(colorAt(bare, 0), black);
    EXPECT_EQ(fontAt(bare, 0), codeFont);
    EXPECT_EQ(colorAt(bare, 4), black);
}

// The word ends at the first white space and needs neither a newline nor a closing fence after it.
// Fewer than three backticks, or nothing behind them, gives nullopt.
TEST_F(BlockTest, LanguageWordAfterTheFence) {
    const auto word = [](const char *text) { return CodeHighlighter::getLanguage(AttributedString(QString::fromUtf8(text)), 0); };
    EXPECT_EQ(word("```js title\nx\n```"), QStringLiteral("js"));
    EXPECT_EQ(word("```py\t\n"), QStringLiteral("py"));
    EXPECT_EQ(word("```\nx"), std::nullopt);
    EXPECT_EQ(word("```"), std::nullopt);
    EXPECT_EQ(word("``x"), std::nullopt);
    EXPECT_EQ(word("```ruby"), QStringLiteral("ruby"));
}

TEST_F(BlockTest, EditRestylesItsParagraphOrTheWholeCode) {
    AttributedString text = marked("```python\nx = 1\ny = 2\n```");
    const TextRange block = whole(text);
    const qsizetype second = text.string().indexOf(QStringLiteral("y ="));
    // The empty range at y grows to its paragraph, "y = 2" with the newline. Only that line is
    // restyled: y turns from marker to the base colour, and the 2, four characters on, gets the
    // number colour.
    highlighter.highlight(text, block, text.paragraphRange(TextRange(second, 0)));
    EXPECT_EQ(colorAt(text, second + 4), numberColor);
    EXPECT_EQ(colorAt(text, second), black);
    EXPECT_EQ(colorAt(text, text.string().indexOf(u'1')), marker); // the other line is untouched

    // An edit in the opening fence line restyles the whole code.
    highlighter.highlight(text, block, TextRange(0, 10));
    // The fence word selects the language, so a change there can alter the colours of each line
    // below it.
    EXPECT_EQ(colorAt(text, text.string().indexOf(u'1')), numberColor);
}

TEST_F(BlockTest, RangesAreClampedToTheText) {
    AttributedString text = marked("```python\nprint(1)\n```");
    // The text is 22 long. These calls cover ranges that run past the end, start below zero or lie
    // wholly outside the text; none may change the characters or lose the colour of the 1 at index
    // 16.
    highlighter.highlight(text, TextRange(0, 500), TextRange(12, 900));
    highlighter.highlight(text, TextRange(-4, 30), TextRange(-9, 3));
    highlighter.highlight(text, TextRange(400, 30), std::nullopt);
    EXPECT_EQ(text.string(), QStringLiteral("```python\nprint(1)\n```"));
    EXPECT_EQ(colorAt(text, 16), numberColor);
}

class WideningTest : public BlockTest {
protected:
    // The widened range for an edit of the paragraph that holds the needle, as text.
    std::optional<QString> widened(const char *block, const char *needle, const LanguageDefinition *language) {
        const AttributedString text(QString::fromUtf8(block));
        const qsizetype at = text.string().indexOf(QString::fromUtf8(needle));
        // A needle that is not in the block would give -1 and a meaningless paragraph, so it is
        // reported here.
        EXPECT_GE(at, 0) << needle;
        const TextRange edited = text.paragraphRange(TextRange(at, 0));
        const auto range = highlighter.expandRangeForMultilineConstructs(text, edited, codeRange(text), language);
        // Nullopt means there is no changed range to use, which is not the same as an empty one.
        if (!range)
            return std::nullopt;
        return text.string().mid(range->location, range->length);
    }

    // Runs from the newline that ends the opening fence line up to the closing fence, and takes
    // for granted that the text ends in exactly three backticks. For "```fxc\nint\n```" it is (6,
    // 5).
    static TextRange codeRange(const AttributedString &text) {
        const qsizetype start = text.string().indexOf(u'\n');
        return TextRange(start, text.length() - 3 - start);
    }

    FixtureCLanguage c;
    FixturePythonLanguage python;
};

TEST_F(WideningTest, BlockCommentOverSeveralLines) {
    // The edit is only the line "three", yet the range reaches back to the opener and forward
    // through the closer. It stops there, without the newline that follows.
    EXPECT_EQ(widened("```fxc\n/* one\ntwo\nthree\n */\nint\n```", "three", &c),
              QStringLiteral("/* one\ntwo\nthree\n */"));
    // A comment that begins on the edited line after its start does not count.
    EXPECT_EQ(widened("```fxc\nx /* one\ntwo */\n```", "x /*", &c), std::nullopt);
    // Below a closed comment nothing widens.
    EXPECT_EQ(widened("```fxc\n/* a */\nint\n```", "int", &c), std::nullopt);
    // Without a language there are no patterns to search for, so nothing widens.
    EXPECT_EQ(widened("```fxc\n/* a\nint\n```", "int", nullptr), std::nullopt);
}

TEST_F(WideningTest, TogglingDocstring) {
    // The same three quotes open and close a docstring, so what stands before the edit decides:
    // one delimiter precedes doc, which is therefore inside, while two precede x, which is
    // outside.
    EXPECT_EQ(widened("```python\n\"\"\"\ndoc\n\"\"\"\nx\n```", "doc", &python),
              QStringLiteral("\"\"\"\ndoc\n\"\"\""));
    EXPECT_EQ(widened("```python\n\"\"\"\ndoc\n\"\"\"\nx\n```", "x", &python), std::nullopt);
    // Opened before the edit and never closed after it.
    EXPECT_EQ(widened("```python\n\"\"\"\ndoc\nx\n```", "doc", &python), std::nullopt);
    // No mode with both patterns.
    FixturePythonLanguage plain;
    // Changes a separate instance, so the python member keeps its modes. With the first two modes
    // gone, a docstring that widened above no longer does.
    plain.contains.removeFirst();
    plain.contains.removeFirst();
    EXPECT_EQ(widened("```python\n\"\"\"\ndoc\n\"\"\"\n```", "doc", &plain), std::nullopt);
}

TEST_F(WideningTest, EditPastTheCodeIsCut) {
    const AttributedString text(QStringLiteral("```fxc\nint\n```"));
    const TextRange code = codeRange(text);
    const auto cut = highlighter.expandRangeForMultilineConstructs(text, TextRange(7, 7), code, &c);
    // The code ends at 11, so the edit from 7 to 14 is cut to (7, 4) and leaves out the closing
    // fence. An edit that begins at 11 has nothing in the code and gives nullopt.
    EXPECT_EQ(cut, TextRange(7, code.upperBound() - 7));
    EXPECT_EQ(highlighter.expandRangeForMultilineConstructs(text, TextRange(11, 3), code, &c), std::nullopt);
}

TEST_F(BlockTest, TypingInsideACommentRestylesAllOfIt) {
    AttributedString text = marked("```fxc\n/* a\nif b\n*/ int\n```");
    const qsizetype typed = text.string().indexOf(QStringLiteral("if"));
    // The edited line "if b" would look like code on its own. Widened to the comment from 7 to 19,
    // it takes the comment colour, while int at 20 lies outside the range and keeps the marker.
    highlighter.highlight(text, whole(text), text.paragraphRange(TextRange(typed, 0)));
    EXPECT_EQ(colorAt(text, typed), commentColor);
    EXPECT_EQ(colorAt(text, 7), commentColor); // the opener two lines up
    EXPECT_EQ(colorAt(text, text.string().indexOf(QStringLiteral("int"))), marker);
}

TEST(RendererTest, LaterMatchesWin) {
    const AttributedStringRenderer renderer(testStyle());
    const QString text = QStringLiteral("abcdefgh");
    const AttributedString result = renderer.render(text, {
        Match(TextRange(0, 6), QStringLiteral("string"), text),
        Match(TextRange(6, 5), QStringLiteral("keyword"), text), // past the end: skipped whole
        Match(TextRange(2, 2), QStringLiteral("number"), text),  // starts later: wins
        Match(TextRange(0, 1), QStringLiteral("keyword"), text),
        Match(TextRange(0, 1), QStringLiteral("built_in"), text), // same start, later in the list
        Match(TextRange(5, 0), QStringLiteral("keyword"), text),
    });
    // Matches are painted by start, and in list order where starts are equal. So string fills 0 to
    // 5, built_in replaces keyword at 0, and number covers 2 and 3. The empty match paints
    // nothing, and 6 and 7 keep the label colour because the match that runs to 11 is dropped, not
    // cut.
    const QList<QColor> expected{builtInColor, stringColor, numberColor, numberColor,
                                 stringColor,  stringColor, labelColor(), labelColor()};
    for (qsizetype i = 0; i < text.size(); ++i)
        EXPECT_EQ(colorAt(result, i), expected.at(i)) << i;
    EXPECT_EQ(fontAt(result, 7), testStyle().font);
}

TEST(RendererTest, ApplyAtAnOffsetWithTraits) {
    const AttributedStringRenderer renderer(testStyle());
    AttributedString target(QStringLiteral("xx// c"));
    const QString part = QStringLiteral("// c");
    // Match positions count from the start of part, and the offset 2 moves them into target: the
    // comment covers 2 to 5 and the unknown scope falls on 5. Text before the offset gets no
    // attributes.
    renderer.apply({Match(TextRange(0, 4), QStringLiteral("comment"), part),
                    Match(TextRange(3, 1), QStringLiteral("no-such-scope"), part)},
                   target, 2);
    EXPECT_FALSE(target.attribute(AttributedStringKey::foregroundColor, 1).isValid());
    EXPECT_EQ(colorAt(target, 2), commentColor);
    EXPECT_EQ(fontAt(target, 2), withTraits(testStyle().font, FontTrait::italic));
    // A scope without a style still counts as a match, so it puts the base colour and font back
    // over the comment's italic.
    EXPECT_EQ(colorAt(target, 5), labelColor());
    EXPECT_EQ(fontAt(target, 5), testStyle().font);
}

TEST_F(BlockTest, HighlightPlainCode) {
    // Plain code has no fences, so the language is given by name, and capitals do not matter.
    // Characters without a match get labelColor() here, where a block uses the style's
    // foregroundColor.
    const AttributedString coloured = highlighter.highlight(QStringLiteral("print(1)"), QStringLiteral("Python"));
    EXPECT_EQ(colorAt(coloured, 0), builtInColor);
    EXPECT_EQ(colorAt(coloured, 5), labelColor());
    // An unknown language is no error: the code comes back with the base colour and font
    // throughout.
    const AttributedString plain = highlighter.highlight(QStringLiteral("print(1)"), QStringLiteral("nosuch"));
    EXPECT_EQ(colorAt(plain, 0), labelColor());
    EXPECT_EQ(fontAt(plain, 6), testStyle().font);
}
}
