#include "core/highlighter/CodeHighlighter.h"
#include "tests/core/highlighter/FixtureLanguages.h"

#include <gtest/gtest.h>

#include <QPair>

namespace {
using Found = QPair<QString, QString>; // scope, matched text

QList<Found> found(const QList<Match> &matches) {
    QList<Found> result;
    for (const Match &match : matches)
        result.append({match.scope, match.substring()});
    return result;
}

QList<Found> foundWithScope(const QList<Match> &matches, const QString &scope) {
    QList<Found> result;
    for (const Match &match : matches) {
        if (match.scope == scope)
            result.append({match.scope, match.substring()});
    }
    return result;
}

class MatchingTest : public testing::Test {
protected:
    CodeHighlighter highlighter;
    FixtureCLanguage c;
    FixturePythonLanguage python;
    FixtureSqlLanguage sql;

    QList<Match> run(const LanguageDefinition &language, const char *text) {
        return highlighter.processLanguage(language, QString::fromUtf8(text));
    }
};

TEST_F(MatchingTest, CommentsAndStringsProtectTheirText) {
    const auto matches = run(c, "int x = 1; // if return\nprintf(\"else 2\");");
    EXPECT_EQ(found(matches), (QList<Found>{
                                  {"comment", "// if return"}, // the line feed stays outside
                                  {"string", "\"else 2\""},
                                  {"function", "printf"},
                                  {"number", "1"},
                                  {"keyword", "int"},
                                  {"built_in", "printf"},
                              }));
    for (const Match &match : matches)
        EXPECT_EQ(match.text, QStringLiteral("int x = 1; // if return\nprintf(\"else 2\");"));
}

TEST_F(MatchingTest, CommentOpenerInsideAStringWins) {
    // The comment modes run first; the string overlaps the comment and is dropped.
    EXPECT_EQ(found(run(c, "s = \"http://x\";\nint")),
              (QList<Found>{{"comment", "//x\";"}, {"keyword", "int"}}));
}

TEST_F(MatchingTest, LineAndBlockCommentEnds) {
    // Without a line feed after it, a line comment is its opener alone.
    EXPECT_EQ(found(run(c, "x // tail")), (QList<Found>{{"comment", "//"}}));
    // A documentation comment takes its line feed in; the plain comment mode ran first and won.
    EXPECT_EQ(foundWithScope(run(c, "/// doc\n"), QStringLiteral("comment")),
              (QList<Found>{{"comment", "/// doc"}}));
    const FixtureCLanguage docFirst = [] {
        FixtureCLanguage table;
        table.contains.move(2, 0);
        return table;
    }();
    EXPECT_EQ(found(run(docFirst, "/// doc\nx")), (QList<Found>{{"comment.doc", "/// doc\n"}}));
    // An unclosed block comment protects only its opener.
    EXPECT_EQ(found(run(c, "/* if\nreturn")), (QList<Found>{{"comment", "/*"}, {"keyword", "if"}, {"keyword", "return"}}));
}

TEST_F(MatchingTest, KeywordsOnlyOnWordBoundaries) {
    EXPECT_EQ(found(run(python, "if (if) elif ifdef _if if_")),
              (QList<Found>{{"keyword", "if"}, {"keyword", "if"}, {"keyword", "elif"}}));
    // A word that starts with a non-word character needs a word character before it.
    EXPECT_EQ(foundWithScope(run(c, "@interface a@interface"), QStringLiteral("keyword")),
              (QList<Found>{{"keyword", "@interface"}}));
}

TEST_F(MatchingTest, NonProtectingMatchesShutOutNothing) {
    EXPECT_EQ(found(run(c, "#if true\n")), (QList<Found>{{"meta", "#if"}, {"keyword", "if"},
                                                           {"literal", "true"}, {"built_in", "true"}}));
}

TEST_F(MatchingTest, MatchRunningIntoProtectedTextIsDropped) {
    FixtureCLanguage table = c;
    // A meta rule after the strings, whose match starts before a string and runs into it.
    table.contains.append(Mode(QStringLiteral("meta"), QStringLiteral("x = \"")));
    EXPECT_EQ(foundWithScope(run(table, "x = \"a\"; y"), QStringLiteral("meta")), QList<Found>{});
}

TEST_F(MatchingTest, CaseInsensitiveKeywordsOnly) {
    EXPECT_EQ(found(run(sql, "SELECT a FROM b; select Select")),
              (QList<Found>{{"meta", "SELECT"}, {"keyword", "SELECT"}, {"keyword", "select"},
                            {"keyword", "Select"}, {"keyword", "FROM"}}));
}

TEST_F(MatchingTest, EmptyTextAndEmptyBeginMatches) {
    EXPECT_TRUE(run(c, "").isEmpty());
    FixtureSqlLanguage table = sql;
    table.keywords.reset();
    // Could match the empty text anywhere: it must still move on and find the real run.
    table.contains = {Mode(QStringLiteral("meta"), QStringLiteral("x*")),
                      Mode(QStringLiteral("string"), QStringLiteral("(?=q)"), QStringLiteral("q"))};
    EXPECT_EQ(found(run(table, "ab xx q\U0001F600x")), (QList<Found>{{"meta", "xx"}, {"meta", "x"}}));
}

TEST_F(MatchingTest, ProcessModeSkipsProtectedStarts) {
    const QString text = QStringLiteral("a1 \"2\" 3");
    const QList<TextRange> protectedRanges{TextRange(3, 3)};
    const auto matches = highlighter.processMode(CommonModes::number(), text, TextRange(0, text.size()), protectedRanges);
    EXPECT_EQ(found(matches), (QList<Found>{{"number", "3"}}));
    // The search range is the whole text for anchors and boundaries.
    const auto inside = highlighter.processMode(CommonModes::number(), QStringLiteral("a12"), TextRange(1, 2), {});
    EXPECT_EQ(found(inside), (QList<Found>{{"number", "12"}}));
}

TEST_F(MatchingTest, KeywordClassesInStoredOrder) {
    // "true" is listed as literal and then as built_in: the later class is applied last, every run.
    const auto matches = run(c, "true");
    EXPECT_EQ(found(matches), (QList<Found>{{"literal", "true"}, {"built_in", "true"}}));
    FixtureCLanguage swapped;
    std::swap((*swapped.keywords)[1], (*swapped.keywords)[2]);
    EXPECT_EQ(found(run(swapped, "true")), (QList<Found>{{"built_in", "true"}, {"literal", "true"}}));
}
}
