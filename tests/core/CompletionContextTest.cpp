/*
 * Checks how CompletionContext::detect decides, from the text before the caret, whether a wiki
 * link, a tag or a code block language is being typed, and where that typed part starts. A table
 * of cases runs through one loop, many of them in pairs that sit on either side of a limit. The
 * last two tests cover turning a context and a caret into a range, and the clamping done by
 * safeSubstring.
 */
#include "core/CompletionContext.h"
#include "core/Extensions/StringSlicing.h"

#include <gtest/gtest.h>

namespace {

using Kind = CompletionContext::Kind;

struct Case {
    const char *name;
    QString text;
    qsizetype caret; // -1: the end of the text
    CompletionContext expected;
    // An empty list says the blocks are known and there are none, while std::nullopt says they are
    // not known. The difference matters: "x #wo" gives a tag with the first and nothing with the
    // second.
    std::optional<QList<TextRange>> blocks = QList<TextRange>();
    bool inlineTags = true;
};

QString repeated(char c, int count) { return QString(count, QLatin1Char(c)); }

} // namespace

TEST(CompletionContextTest, DetectsEachContextWithinItsReach) {
    // The caret stands at the end, 99 or 100 characters after the opening brackets. The first is
    // still within reach and the second is not.
    const QString far99 = QStringLiteral("[[") + repeated('a', 99);
    const QString far100 = QStringLiteral("[[") + repeated('a', 100);
    // Here the distance is counted from the hash at index 2: the text lengths 51 and 52 put the
    // caret 49 and 50 past it.
    const QString tag49 = QStringLiteral("x #") + repeated('w', 48);
    const QString tag50 = QStringLiteral("x #") + repeated('w', 49);
    const QString code = QStringLiteral("```\nlet #x = 1\n```\n");
    // The expected position is just after the brackets for a wiki link, as in "see [[" with 6, and
    // just after the fence for a code block, but on the hash itself for a tag, as in "work #wo"
    // with 5. The language limit counts from the start of the fence, so 3 backticks and 26 letters
    // are 29 back.
    const QList<Case> cases{
        {"wiki after [[", QStringLiteral("see [["), -1, CompletionContext::wikiLink(6)},
        {"wiki with typed text", QStringLiteral("[[Plan"), -1, CompletionContext::wikiLink(2)},
        {"wiki 99 characters on", far99, -1, CompletionContext::wikiLink(2)},
        {"wiki 100 characters on", far100, -1, CompletionContext::none()},
        {"closed wiki link", QStringLiteral("[[Plan]] next"), -1, CompletionContext::none()},
        {"open link after a closed one", QStringLiteral("[[a]] [[b"), -1, CompletionContext::wikiLink(8)},
        {"tag after a space", QStringLiteral("work #wo"), -1, CompletionContext::tag(5)},
        {"tag at the start", QStringLiteral("#"), -1, CompletionContext::tag(0)},
        {"tag 49 back", tag49, -1, CompletionContext::tag(2)},
        {"tag 50 back", tag50, -1, CompletionContext::none()},
        {"hash after a letter", QStringLiteral("a#wo"), -1, CompletionContext::none()},
        {"space ends the tag", QStringLiteral("#wo rd"), -1, CompletionContext::none()},
        {"inline tags off", QStringLiteral("x #wo"), -1, CompletionContext::none(), QList<TextRange>(), false},
        {"no cached blocks", QStringLiteral("x #wo"), -1, CompletionContext::none(), std::nullopt},
        {"tag inside a block", code, 9, CompletionContext::none(), QList<TextRange>{TextRange(0, code.length())}},
        {"fence at the text start", QStringLiteral("```"), -1, CompletionContext::codeBlock(3)},
        {"fence after spaces", QStringLiteral("a\n  ```"), -1, CompletionContext::codeBlock(7)},
        {"fence after text", QStringLiteral("a ```"), -1, CompletionContext::none()},
        {"language being typed", QStringLiteral("x\n```pyth"), -1, CompletionContext::codeBlock(5)},
        {"language 29 back", QStringLiteral("```") + repeated('p', 26), -1, CompletionContext::codeBlock(3)},
        {"language 30 back", QStringLiteral("```") + repeated('p', 27), -1, CompletionContext::none()},
        {"language word ended by a line", QStringLiteral("```py\nx"), -1, CompletionContext::none()},
        {"right after a closed block", code.left(code.length() - 1), -1, CompletionContext::none(),
         QList<TextRange>{TextRange(0, code.length() - 1)}},
    };
    for (const Case &c : cases) {
        const qsizetype caret = c.caret < 0 ? c.text.length() : c.caret;
        EXPECT_EQ(CompletionContext::detect(c.text, caret, c.blocks, true, c.inlineTags), c.expected) << c.name;
    }
    // The same text and caret give codeBlock(3) in the table, so only the fourth argument makes
    // the difference.
    EXPECT_EQ(CompletionContext::detect(QStringLiteral("```"), 3, QList<TextRange>(), false, true), CompletionContext::none())
        << "no note shown";
}

TEST(CompletionContextTest, RangesCoverTheTypedText) {
    // A tag's start is its hash, so the range begins one later: start 4 and caret 7 give (5, 2). A
    // wiki link's start is already past its brackets, and no context gives an empty range at the
    // caret.
    EXPECT_EQ(CompletionContext::tag(4).range(7), TextRange(5, 2));
    EXPECT_EQ(CompletionContext::wikiLink(2).range(6), TextRange(2, 4));
    EXPECT_EQ(CompletionContext::none().range(6), TextRange(6, 0));
    EXPECT_EQ(CompletionContext::none().startPosition(), std::nullopt);
    EXPECT_EQ(CompletionContext::codeBlock(3).startPosition(), 3);
}

TEST(CompletionContextTest, SafeSubstringClampsToTheText) {
    EXPECT_EQ(safeSubstring(QStringLiteral("abc"), TextRange(1, 10)), QStringLiteral("bc"));
    // A location past the end is pulled back to the last character, so (7, 2) in "abc" yields "c"
    // and not an empty string.
    EXPECT_EQ(safeSubstring(QStringLiteral("abc"), TextRange(7, 2)), QStringLiteral("c"));
    EXPECT_EQ(safeSubstring(QStringLiteral("abc"), TextRange(1, 0)), QString());
    EXPECT_EQ(safeSubstring(QString(), TextRange(0, 3)), QString());
}
