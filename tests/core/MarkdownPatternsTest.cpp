#include "core/AttributedString.h"
#include "core/NotesTextProcessor.h"
#include "core/QRParser.h"

#include <gtest/gtest.h>

namespace {

QStringList groupTexts(const MarklightRegex &regex, const QString &text, int group) {
    QStringList found;
    regex.matches(text, TextRange(0, text.size()), [&](const RegexMatch &match) {
        const TextRange range = match.range(group);
        found.append(range.isNotFound() ? QStringLiteral("<none>") : text.mid(range.location, range.length));
    });
    return found;
}

struct Case {
    const char *text;
    QStringList expected;
};

}

TEST(MarkdownPatternsTest, EveryPatternCompiles) {
    for (const MarklightRegex *regex :
         {&QRParser::tagsInlineRegex(), &QRParser::yamlBlockRegex(), &QRParser::imageInlineRegex(),
          &NotesTextProcessor::headersSetextRegex(), &NotesTextProcessor::headersSetextUnderlineRegex(),
          &NotesTextProcessor::headersAtxRegex(), &NotesTextProcessor::headersAtxOpeningRegex(),
          &NotesTextProcessor::headersAtxClosingRegex(), &NotesTextProcessor::referenceLinkRegex(),
          &NotesTextProcessor::listRegex(), &NotesTextProcessor::listOpeningRegex(),
          &NotesTextProcessor::openingSquareRegex(), &NotesTextProcessor::closingSquareRegex(),
          &NotesTextProcessor::coupleSquareRegex(), &NotesTextProcessor::coupleRoundRegex(),
          &NotesTextProcessor::anchorInlineRegex(), &NotesTextProcessor::anchorInlineGFMRegex(),
          &NotesTextProcessor::allTodoInlineRegex(), &NotesTextProcessor::codeSpanRegex(),
          &NotesTextProcessor::blockQuoteRegex(), &NotesTextProcessor::blockQuoteOpeningRegex(),
          &NotesTextProcessor::appUrlRegex(), &NotesTextProcessor::strictBoldRegex(), &NotesTextProcessor::boldRegex(),
          &NotesTextProcessor::strikeRegex(), &NotesTextProcessor::strictItalicRegex(),
          &NotesTextProcessor::italicRegex(), &NotesTextProcessor::autolinkRegex(),
          &NotesTextProcessor::autolinkPrefixRegex(), &NotesTextProcessor::autolinkEmailRegex(),
          &NotesTextProcessor::mailtoRegex()})
        EXPECT_TRUE(regex->regularExpression().isValid()) << regex->regularExpression().pattern().toStdString();
    for (const RegularExpression *regex :
         {&NotesTextProcessor::ruleLineRegex(), &NotesTextProcessor::accountLabelRegex(),
          &NotesTextProcessor::accountLineStartRegex(), &NotesTextProcessor::secretLabelRegex()})
        EXPECT_TRUE(regex->isValid());
    // The stored texts keep their layout: 11 lines for tags, 17 for inline images.
    EXPECT_EQ(QRParser::tagsPattern().count(u'\n'), 10);
    EXPECT_TRUE(QRParser::tagsPattern().contains(QStringLiteral("# no punctuation \n")));
    EXPECT_EQ(QRParser::imageInlinePattern().count(u'\n') - QRParser::getNestedParensPattern().count(u'\n'), 16);
    EXPECT_EQ(QRParser::repeatString(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(QRParser::repeatString(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
}

TEST(MarkdownPatternsTest, InlineTags) {
    const Case cases[] = {
        {"#tag at the start", {"tag"}},
        {"word#tag", {}},
        {"see (#tag)", {"tag"}},
        {"[x](#anchor)", {}},
        {"#one+two", {"one"}},
        {"#tag.", {"tag"}},
        {"#tag/sub and #next", {"tag/sub", "next"}},
        {"#123 #ff00aa", {"123", "ff00aa"}}, // the pattern finds both; callers skip them
        {"a\n#line", {"line"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupTexts(QRParser::tagsInlineRegex(), QString::fromUtf8(c.text), 1), c.expected) << c.text;
}

TEST(MarkdownPatternsTest, FrontMatterOnlyOpensTheText) {
    const Case cases[] = {
        {"---\ntitle: a\n---\nbody", {"---\ntitle: a\n---"}},
        {"---\ntitle: a\n---\n\nbody", {"---\ntitle: a\n---"}},
        {"---\ntitle: a\n\nb: c\n---\n", {}},
        {"text\n---\ntitle: a\n---\n", {}},
        {"---\ntitle: a\n---", {"---\ntitle: a\n---"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupTexts(QRParser::yamlBlockRegex(), QString::fromUtf8(c.text), 1), c.expected) << c.text;
}

TEST(MarkdownPatternsTest, InlineImages) {
    const QString text = QStringLiteral("![alt](a%20b.png) ![t](x.png \"The title\") ![bad](a b.png) ![n]\n(y(1).png)");
    EXPECT_EQ(groupTexts(QRParser::imageInlineRegex(), text, 3),
              (QStringList{"a%20b.png", "x.png", "y(1).png"}));
    EXPECT_EQ(groupTexts(QRParser::imageInlineRegex(), text, 6),
              (QStringList{"<none>", "The title", "<none>"}));
    EXPECT_EQ(groupTexts(QRParser::imageInlineRegex(), text, 2), (QStringList{"alt", "t", "n"}));
}

TEST(MarkdownPatternsTest, HeadingsAndOtherConstructs) {
    EXPECT_EQ(groupTexts(NotesTextProcessor::headersAtxClosingRegex(), QStringLiteral("# Title\t##"), 0),
              QStringList{"\t##"});
    EXPECT_TRUE(groupTexts(NotesTextProcessor::headersAtxClosingRegex(), QStringLiteral("# Title ##"), 0).isEmpty());
    EXPECT_EQ(groupTexts(NotesTextProcessor::headersAtxRegex(), QStringLiteral("# Title\n###### Six\n####### Seven\n#No"), 2),
              (QStringList{"Title", "Six"}));
    EXPECT_EQ(groupTexts(NotesTextProcessor::headersSetextRegex(), QStringLiteral("Title\n===\n"), 1),
              (QStringList{"Title", "<none>"}));
    EXPECT_EQ(groupTexts(NotesTextProcessor::referenceLinkRegex(), QStringLiteral("[id]: http://x.org"), 0),
              QStringList{"[id]:"});
    EXPECT_EQ(groupTexts(NotesTextProcessor::codeSpanRegex(), QStringLiteral("``a`b`` and \\`a`"), 2), QStringList{"a`b"});
    EXPECT_EQ(groupTexts(NotesTextProcessor::autolinkRegex(), QStringLiteral("(https://x.org/a，b"), 1),
              QStringList{"(https://x.org/a"});
    EXPECT_EQ(groupTexts(NotesTextProcessor::strictBoldRegex(), QStringLiteral("__bold__ **b** a**b**c"), 3),
              (QStringList{"bold", "b"}));
    EXPECT_EQ(groupTexts(NotesTextProcessor::appUrlRegex(), QStringLiteral("see [[My note]]"), 2), QStringList{"My note"});

    const RegularExpression &rule = NotesTextProcessor::ruleLineRegex();
    for (const char *line : {"* * *", "---", "===", "  ~~~"})
        EXPECT_TRUE(rule.firstMatch(QString::fromUtf8(line), TextRange(0, qsizetype(strlen(line))))) << line;
    for (const char *line : {"--", "    ---"})
        EXPECT_FALSE(rule.firstMatch(QString::fromUtf8(line), TextRange(0, qsizetype(strlen(line))))) << line;
}

TEST(MarkdownPatternsTest, CodeSpanAroundATag) {
    const AttributedString text(QStringLiteral("first #out\nsee `code #in` here\n"));
    const qsizetype inside = text.string().indexOf(QStringLiteral("#in"));
    const std::optional<TextRange> span = QRParser::getSpanCodeBlockRange(text, TextRange(inside, 3));
    ASSERT_TRUE(span);
    EXPECT_EQ(text.string().mid(span->location, span->length), QStringLiteral("`code #in`"));
    EXPECT_EQ(NotesTextProcessor::getSpanCodeBlockRange(text, TextRange(inside, 3)), span);
    EXPECT_FALSE(QRParser::getSpanCodeBlockRange(text, TextRange(text.string().indexOf(QStringLiteral("#out")), 4)));
}
