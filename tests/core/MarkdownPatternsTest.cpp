/*
 * Checks the Markdown and tag patterns by the text their groups capture, on small samples chosen
 * around the edges of each construct. A helper runs a pattern over a whole string and returns one
 * group of each match, so the expected lists also fix the number and order of matches. The tag
 * pattern is further compared with a variant of itself on random text, and the code span lookup is
 * tried from a position inside and outside a span.
 */
#include "core/AttributedString.h"
#include "core/NotesTextProcessor.h"
#include "core/QRParser.h"

#include <gtest/gtest.h>

#include <random>

namespace {

template <typename Regex>
QStringList groupTexts(const Regex &regex, const QString &text, int group) {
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
    EXPECT_TRUE(QRParser::tagsInlineRegex().regularExpression().isValid());
    for (const MarklightRegex *regex :
         {&QRParser::yamlBlockRegex(), &QRParser::imageInlineRegex(),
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
    // These are bare expressions without the wrapper used above, so validity is asked of them
    // directly.
    for (const RegularExpression *regex :
         {&NotesTextProcessor::ruleLineRegex(), &NotesTextProcessor::accountLabelRegex(),
          &NotesTextProcessor::accountLineStartRegex(), &NotesTextProcessor::secretLabelRegex()})
        EXPECT_TRUE(regex->isValid());
    // The stored texts keep their layout: 11 lines for tags, 17 for inline images.
    EXPECT_EQ(QRParser::tagsPattern().count(u'\n'), 10);
    // Under the option that allows comments, used with this pattern further down, text after "#"
    // is a comment; the check keeps it with its trailing space.
    EXPECT_TRUE(QRParser::tagsPattern().contains(QStringLiteral("# no punctuation \n")));
    // The nested parentheses pattern brings its own line breaks, which are subtracted to leave the
    // 16 of the image pattern.
    EXPECT_EQ(QRParser::imageInlinePattern().count(u'\n') - QRParser::getNestedParensPattern().count(u'\n'), 16);
    EXPECT_EQ(QRParser::repeatString(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(QRParser::repeatString(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
}

TEST(MarkdownPatternsTest, InlineTags) {
    // A tag may follow the start, white space, or "(" after a character other than "]". In
    // "#a(#b(#c #d(#e" the "a" is used up by the first tag, so "#b" is skipped; its "b" is
    // therefore free to stand before "(#c", "#d" follows a space, and "#e" fails as "#b" did.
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
        {"#a(#b", {"a"}},                 // the "a" before "(" belongs to the first tag
        {"#a(#b(#c #d(#e", {"a", "c", "d"}},
        {"x(#a (#b ](#c", {"a", "b"}},
        {"\U0001F600(#a #b(#c", {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupTexts(QRParser::tagsInlineRegex(), QString::fromUtf8(c.text), 1), c.expected) << c.text;
}

// The pattern as first written, whose match takes in what stands before the "#": the tags it
// finds, group 1 of each match, are the ones the look-behind form must report.
TEST(MarkdownPatternsTest, InlineTagsAgreeWithThePatternThatTakesInThePrefix) {
    QString consuming = QRParser::tagsPattern();
    // Swaps the look-behind for a plain group, so a match now uses up the characters before the
    // "#". That keeps a character of one tag from also serving as the prefix of the next.
    consuming.replace(QStringLiteral("(?<=\\A|\\s|[^\\]]\\()"), QStringLiteral("(?:\\A|\\s|[^\\]]\\()"));
    // If the prefix were ever spelled differently, the replacement would do nothing and the
    // pattern would be compared with itself.
    ASSERT_NE(consuming, QRParser::tagsPattern());
    const MarklightRegex oracle(consuming, RegularExpression::Option::allowCommentsAndWhitespace |
                                               RegularExpression::Option::anchorsMatchLines);
    // Generic in the regex, since the two sides are different types. Ranges are collected, not
    // texts, so that equal tags at different places do not pass for each other.
    const auto ranges = [](const auto &regex, const QString &text, TextRange range) {
        QList<TextRange> found;
        regex.matches(text, range, [&](const RegexMatch &match) { found.append(match.range(1)); });
        return found;
    };

    // "#" and "(" are repeated to make tags and their prefixes more frequent. The rest covers
    // combining marks, characters outside the basic plane and wide spaces.
    QStringList fragments{"#", "#", "#", "(", "(", ")", "]", "[", " ", "\n", "\t", "a", "b", "1", ".", "/", "-",
                       "\u00E9", "\u0301", "\U0001F600", "\u00A0", "\u3000", "\\", ",", "x("};
    fragments.append(QString(QChar(0xD800))); // a lone surrogate
    // The fixed seed produces the same texts on every run, so a failure can be repeated.
    std::mt19937 random(71);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            text += fragments.at(qsizetype(random() % fragments.size()));
        // Ranges from 0 to the text's size inclusive, so the second range below can be empty,
        // begin inside a surrogate pair, or start just after a tag's prefix.
        const qsizetype from = text.isEmpty() ? 0 : qsizetype(random() % (text.size() + 1));
        for (const TextRange range : {TextRange(0, text.size()), TextRange(from, text.size() - from)})
            ASSERT_EQ(ranges(QRParser::tagsInlineRegex(), text, range), ranges(oracle, text, range))
                << qPrintable(text) << " from " << range.location;
    }
}

TEST(MarkdownPatternsTest, FrontMatterOnlyOpensTheText) {
    // The block must begin at the first character and may not contain an empty line. The captured
    // text ends with the closing dashes, without the line break after them, and the end of the
    // text closes it equally well.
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
    // The third image has a bare space in its address and is absent from all three lists. The last
    // one shows that a line break may stand before "(" and that the address may hold balanced
    // parentheses.
    const QString text = QStringLiteral("![alt](a%20b.png) ![t](x.png \"The title\") ![bad](a b.png) ![n]\n(y(1).png)");
    EXPECT_EQ(groupTexts(QRParser::imageInlineRegex(), text, 3),
              (QStringList{"a%20b.png", "x.png", "y(1).png"}));
    // Group 6 is the title; images without one leave it unset.
    EXPECT_EQ(groupTexts(QRParser::imageInlineRegex(), text, 6),
              (QStringList{"<none>", "The title", "<none>"}));
    EXPECT_EQ(groupTexts(QRParser::imageInlineRegex(), text, 2), (QStringList{"alt", "t", "n"}));
}

TEST(MarkdownPatternsTest, HeadingsAndOtherConstructs) {
    EXPECT_EQ(groupTexts(NotesTextProcessor::headersAtxClosingRegex(), QStringLiteral("# Title\t##"), 0),
              QStringList{"\t##"});
    EXPECT_TRUE(groupTexts(NotesTextProcessor::headersAtxClosingRegex(), QStringLiteral("# Title ##"), 0).isEmpty());
    // Seven "#" are too many and "#No" lacks the space, so two of the four lines remain.
    EXPECT_EQ(groupTexts(NotesTextProcessor::headersAtxRegex(), QStringLiteral("# Title\n###### Six\n####### Seven\n#No"), 2),
              (QStringList{"Title", "Six"}));
    // The heading gives two matches, and the second does not involve group 1.
    EXPECT_EQ(groupTexts(NotesTextProcessor::headersSetextRegex(), QStringLiteral("Title\n===\n"), 1),
              (QStringList{"Title", "<none>"}));
    EXPECT_EQ(groupTexts(NotesTextProcessor::referenceLinkRegex(), QStringLiteral("[id]: http://x.org"), 0),
              QStringList{"[id]:"});
    // Two backticks enclose a single one, and the escaped backtick opens no span, which leaves one
    // match.
    EXPECT_EQ(groupTexts(NotesTextProcessor::codeSpanRegex(), QStringLiteral("``a`b`` and \\`a`"), 2), QStringList{"a`b"});
    // The full-width comma ends the link, while the opening parenthesis before it is captured too.
    EXPECT_EQ(groupTexts(NotesTextProcessor::autolinkRegex(), QStringLiteral("(https://x.org/a，b"), 1),
              QStringList{"(https://x.org/a"});
    // Asterisks with letters directly outside them, as in a**b**c, do not count as bold here.
    EXPECT_EQ(groupTexts(NotesTextProcessor::strictBoldRegex(), QStringLiteral("__bold__ **b** a**b**c"), 3),
              (QStringList{"bold", "b"}));
    EXPECT_EQ(groupTexts(NotesTextProcessor::appUrlRegex(), QStringLiteral("see [[My note]]"), 2), QStringList{"My note"});

    const RegularExpression &rule = NotesTextProcessor::ruleLineRegex();
    // Byte length can serve as the range length because these lines are plain ASCII. Two spaces of
    // indent are accepted and four are not; two dashes are too few.
    for (const char *line : {"* * *", "---", "===", "  ~~~"})
        EXPECT_TRUE(rule.firstMatch(QString::fromUtf8(line), TextRange(0, qsizetype(strlen(line))))) << line;
    for (const char *line : {"--", "    ---"})
        EXPECT_FALSE(rule.firstMatch(QString::fromUtf8(line), TextRange(0, qsizetype(strlen(line))))) << line;
}

TEST(MarkdownPatternsTest, CodeSpanAroundATag) {
    const AttributedString text(QStringLiteral("first #out\nsee `code #in` here\n"));
    const qsizetype inside = text.string().indexOf(QStringLiteral("#in"));
    // Starts from the three characters of "#in" and must widen to the whole span, backticks
    // included.
    const std::optional<TextRange> span = QRParser::getSpanCodeBlockRange(text, TextRange(inside, 3));
    ASSERT_TRUE(span);
    EXPECT_EQ(text.string().mid(span->location, span->length), QStringLiteral("`code #in`"));
    // The same lookup exists in both classes, and the two have to agree.
    EXPECT_EQ(NotesTextProcessor::getSpanCodeBlockRange(text, TextRange(inside, 3)), span);
    // "#out" stands on a line without backticks, so the span on the next line must not be reported
    // for it.
    EXPECT_FALSE(QRParser::getSpanCodeBlockRange(text, TextRange(text.string().indexOf(QStringLiteral("#out")), 4)));
}
