/*
 * Pins what the shared string, number and comment modes match, and how a Mode treats patterns that
 * fail to compile. Most checks run a mode's begin expression alone over a whole text and compare
 * the matched pieces. Nothing here applies end patterns or protected ranges, so the results
 * describe the expressions and not the highlighter built on them.
 */
#include "core/RegularExpression.h"
#include "core/highlighter/CommonModes.h"
#include "core/highlighter/Mode.h"

#include <gtest/gtest.h>

namespace {
// Returns the matched texts in order. A begin pattern that did not compile gives an empty list,
// just as a text without matches does, so tests about compiling check beginRegex() itself.
QList<QString> matchesOf(const Mode &mode, const QString &text) {
    QList<QString> found;
    const RegularExpression *begin = mode.beginRegex();
    if (!begin)
        return found;
    for (const RegexMatch &match : begin->matches(text, TextRange(0, text.size())))
        found.append(text.mid(match.range().location, match.range().length));
    return found;
}

TEST(ModeTest, PatternsThatDoNotCompileLeaveTheirExpressionAbsent) {
    const Mode lone(QStringLiteral("meta"), QStringLiteral("("));
    EXPECT_EQ(lone.beginRegex(), nullptr);
    EXPECT_EQ(lone.begin, QStringLiteral("("));

    // A back reference in an end pattern names a group of the begin pattern, not its own.
    const Mode heredoc(QStringLiteral("string"), QStringLiteral("<<(\\w+)"), QStringLiteral("^\\1$"));
    EXPECT_NE(heredoc.beginRegex(), nullptr);
    EXPECT_EQ(heredoc.endRegex(), nullptr);

    const Mode noEnd(QStringLiteral("comment"), QStringLiteral("#"));
    EXPECT_EQ(noEnd.endRegex(), nullptr);

    // Modes are compiled with anchors at every line and nothing else.
    const Mode lineStart(QStringLiteral("meta"), QStringLiteral("^#\\w+"));
    // The space before "#no" keeps it from matching at its line start. "#IF" matches because \w
    // covers capitals, not because case is ignored.
    EXPECT_EQ(matchesOf(lineStart, QStringLiteral("x\n#if\n #no\n#IF")),
              (QList<QString>{QStringLiteral("#if"), QStringLiteral("#IF")}));
}

TEST(CommonModesTest, Strings) {
    const Mode &string = CommonModes::stringDouble();
    EXPECT_EQ(string.scope, QStringLiteral("string"));
    // The begin pattern covers the whole literal with both quotes, so there is no end to search
    // for.
    EXPECT_FALSE(string.end.has_value());
    EXPECT_EQ(matchesOf(string, QStringLiteral(R"(a = "say \"hi\"" + "x")")),
              (QList<QString>{QStringLiteral(R"("say \"hi\"")"), QStringLiteral(R"("x")")}));
    EXPECT_EQ(matchesOf(string, QStringLiteral("\"one\ntwo\"")), QList<QString>{QStringLiteral("\"one\ntwo\"")});
    EXPECT_TRUE(matchesOf(string, QStringLiteral("\"never closed")).isEmpty());
    // An escaped backslash does not escape the closing quote.
    EXPECT_EQ(matchesOf(string, QStringLiteral(R"("a\\" b")")), QList<QString>{QStringLiteral(R"("a\\")")});
    // A backslash before a line feed escapes nothing, so the literal does not close there.
    EXPECT_TRUE(matchesOf(string, QStringLiteral("\"a\\\nb\"")).isEmpty());

    // The escaped quote stays inside the literal, and the text in double quotes is left alone.
    EXPECT_EQ(matchesOf(CommonModes::stringSingle(), QStringLiteral(R"(x 'it\'s' "no")")),
              QList<QString>{QStringLiteral(R"('it\'s')")});
    EXPECT_EQ(&CommonModes::stringDouble(), &string); // made once
}

// The text is 240,002 characters long: 200,000 letters, 20,000 escaped quotes of two characters
// each, and two quotes around them. An expression that backtracks or recurses for each character
// could reach the regex engine's limits here and lose the match.
TEST(CommonModesTest, VeryLongLiteralIsOneMatch) {
    const QString body(200000, u'a');
    const QString escapes = QStringLiteral("\\\"").repeated(20000);
    const QString text = u'"' + body + escapes + u'"';
    EXPECT_EQ(matchesOf(CommonModes::stringDouble(), text), QList<QString>{text});
}

TEST(CommonModesTest, Numbers) {
    const Mode &number = CommonModes::number();
    EXPECT_EQ(matchesOf(number, QStringLiteral("3.14")), QList<QString>{QStringLiteral("3.14")});
    // A point with no digit after it is left out. In "x3" and "1e5" the digit touches a letter, so
    // there is no word boundary and nothing matches.
    EXPECT_EQ(matchesOf(number, QStringLiteral("3.")), QList<QString>{QStringLiteral("3")});
    EXPECT_TRUE(matchesOf(number, QStringLiteral("x3")).isEmpty());
    EXPECT_TRUE(matchesOf(number, QStringLiteral("1e5")).isEmpty());
}

TEST(CommonModesTest, CommentOfBeginAndEnd) {
    const Mode line = CommonModes::comment(QStringLiteral("//"), QStringLiteral("\n"));
    EXPECT_EQ(line.scope, QStringLiteral("comment"));
    // Both arguments are regex text, joined by a lazy ".*?" into one pattern. The match therefore
    // takes in the line feed, and "// d" at the end of the text, with no line feed, is not found.
    EXPECT_EQ(line.begin, QStringLiteral("//.*?\n"));
    EXPECT_FALSE(line.end.has_value());
    EXPECT_EQ(matchesOf(line, QStringLiteral("a // b\nc // d")), QList<QString>{QStringLiteral("// b\n")});

    const Mode block = CommonModes::comment(QStringLiteral("/\\*"), QStringLiteral("\\*/"));
    // The dot does not cross a line feed, so the second comment, which spans two lines, gives no
    // match. The arguments are escaped by the caller.
    EXPECT_EQ(matchesOf(block, QStringLiteral("/* a */ b /* c\n */")), QList<QString>{QStringLiteral("/* a */")});

    // Without an end the pattern runs to "$", which stops before the line feed and also matches at
    // the end of the text.
    const Mode toLineEnd = CommonModes::comment(QStringLiteral("#"));
    EXPECT_EQ(toLineEnd.begin, QStringLiteral("#.*$"));
    EXPECT_EQ(matchesOf(toLineEnd, QStringLiteral("x # y\nz")), QList<QString>{QStringLiteral("# y")});
}
}
