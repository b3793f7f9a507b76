/*
 * Pins which words of a text are offered for spell checking and which positions count as code. The
 * helper wordsOf cuts the ranges from SpellingWords::checkable out of the text, so the cases
 * compare words instead of offsets. Code blocks are handed in as ranges by the tests, while inline
 * spans are marked by nothing but the backticks in the text.
 */
#include "core/Extensions/AttributedStringKey.h"
#include "core/SpellingWords.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace Key = AttributedStringKey;

namespace {

QStringList wordsOf(const AttributedString &text, const QList<TextRange> &blocks = {}) {
    QStringList words;
    for (const TextRange &word : SpellingWords::checkable(text, TextRange(0, text.length()), blocks))
        words.append(text.string().mid(word.location, word.length));
    return words;
}

TEST(SpellingWords, ProseWordsOnly) {
    struct Case {
        const char *text;
        QStringList words;
    };
    const Case cases[] = {
        {"teh cat's toy", {"teh", "cat's", "toy"}},
        {"a `teh code` b", {"a", "b"}},
        {"mail me@example.org or see /usr/lib or a_b_c file.txt", {"mail", "or", "see", "or"}},
        {"route 66 and b2b", {"route", "and"}},
        {"‘quoted’ don’t", {"quoted", "don’t"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordsOf(AttributedString(QString::fromUtf8(c.text))), c.words) << c.text;
}

TEST(SpellingWords, LinksTagsFrontMatterAccountsAndBlocksAreLeftOut) {
    AttributedString text(QStringLiteral("teh link tagg here pasword"));
    // The ranges are offsets counted by hand: link starts at 4, tagg at 9 and pasword at 19, so a
    // change to the text must move them too.
    text.addAttribute(Key::link, QUrl(QStringLiteral("https://x")), TextRange(4, 4));
    text.addAttribute(Key::tag, QStringLiteral("tagg"), TextRange(9, 4));
    text.addAttribute(Key::accountValue, QStringLiteral("pasword"), TextRange(19, 7));
    EXPECT_EQ(wordsOf(text), QStringList({"teh", "here"}));

    AttributedString yaml(QStringLiteral("---\ntitel: x\n---\nbody"));
    yaml.addAttribute(Key::yamlBlock, QVariant::fromValue(TextRange(0, 17)), TextRange(0, 17));
    EXPECT_EQ(wordsOf(yaml), QStringList({"body"}));

    const AttributedString fenced(QStringLiteral("teh\n```\ncodde\n```\nend"));
    // The block runs from the opening fence at 4 up to 18, where "end" starts. The range checked
    // next, 8 to 12, is "codde" alone.
    EXPECT_EQ(wordsOf(fenced, {TextRange(4, 14)}), QStringList({"teh", "end"}));
    EXPECT_TRUE(SpellingWords::checkable(fenced, TextRange(8, 5), {TextRange(4, 14)}).isEmpty()) << "a line inside a block";
}

TEST(SpellingWords, CodeAtAPosition) {
    const AttributedString text(QStringLiteral("a `b c` d `open\n```\nx\n```\n"));
    // The block starts at 16, just after the line break that ends the unclosed span's line.
    const QList<TextRange> blocks{TextRange(16, 10)};
    EXPECT_FALSE(SpellingWords::isInCode(text, 1, blocks));
    EXPECT_TRUE(SpellingWords::isInCode(text, 4, blocks)) << "inside a span";
    EXPECT_FALSE(SpellingWords::isInCode(text, 8, blocks)) << "after it";
    EXPECT_TRUE(SpellingWords::isInCode(text, 13, blocks)) << "after a backtick still open";
    EXPECT_TRUE(SpellingWords::isInCode(text, 20, blocks)) << "in a fenced block";
}

} // namespace
