/*
 * Checks by exact comparison, white space included, what PlainMarkdown::plain leaves of Markdown
 * text. A table of named cases goes through the rules and the places where they meet, and a
 * parameterised test runs once for each row. Separate tests cover text without markers, a rule
 * that hits its time limit and calls from several threads at once. Some rows hold only for one
 * order of the rules, so a change of that order shows up here even when the rules themselves still
 * work alone.
 */
#include "core/PlainMarkdown.h"

#include <QString>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Rows are filled by position: name, input, expected output. The last two have the same type, so
// swapping them still compiles and tests the wrong direction.
struct Case {
    const char *what;
    QString markdown;
    QString plain;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Case. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Case &c, std::ostream *out) {
    *out << c.what;
}

class PlainMarkdownRules : public testing::TestWithParam<Case> {};

} // namespace

// The instances are numbered, not named, so the row's name is streamed to tell which rule broke.
TEST_P(PlainMarkdownRules, Rewrites) {
    EXPECT_EQ(PlainMarkdown::plain(GetParam().markdown), GetParam().plain) << GetParam().what;
}

// Removing a marker leaves the spaces around it, which are then collapsed: "a --- b" becomes "a
// b". Line ends fare differently by rule: a heading underline keeps the one before it, "Title\n",
// while the three-line table comes out on one line, "a b 1 2". A null QString equals an empty one,
// so the rows that expect QString() accept either.
INSTANTIATE_TEST_SUITE_P(
    EachRule, PlainMarkdownRules,
    testing::Values(
        Case{"inline link", QStringLiteral("See [the site](page.md) now"), QStringLiteral("See the site now")},
        Case{"image", QStringLiteral("![diagram](img.png)"), QStringLiteral("diagram")},
        Case{"table separator row", QStringLiteral("x |:---|---:| y"), QStringLiteral("x y")},
        Case{"horizontal rule alone", QStringLiteral("---"), QString()},
        Case{"rule between words", QStringLiteral("a --- b"), QStringLiteral("a b")},
        Case{"heading underline", QStringLiteral("Title\n===="), QStringLiteral("Title\n")},
        Case{"rule of mixed characters stays", QStringLiteral("a -*- b"), QStringLiteral("a -*- b")},
        Case{"strong, underscores, strikethrough", QStringLiteral("**bold** and __strong__ and ~~gone~~"),
             QStringLiteral("bold and strong and gone")},
        Case{"code span", QStringLiteral("use `code` here"), QStringLiteral("use code here")},
        Case{"double backtick code", QStringLiteral("a ``x`` b"), QStringLiteral("a x b")},
        Case{"heading", QStringLiteral("# Title"), QStringLiteral("Title")},
        Case{"second level heading", QStringLiteral("## Part two"), QStringLiteral("Part two")},
        Case{"seven number signs are no heading", QStringLiteral("####### x"), QStringLiteral("####### x")},
        Case{"tag keeps its sign", QStringLiteral("#tag"), QStringLiteral("#tag")},
        Case{"quote", QStringLiteral("> quoted"), QStringLiteral("quoted")},
        Case{"bullets", QStringLiteral("- one * two"), QStringLiteral("one two")},
        Case{"empty task", QStringLiteral("- [ ] buy milk"), QStringLiteral("buy milk")},
        Case{"ticked task", QStringLiteral("* [x] done"), QStringLiteral("done")},
        Case{"table row", QStringLiteral("| a | b |"), QStringLiteral("a b")},
        Case{"table on three lines", QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"), QStringLiteral("a b 1 2")},
        Case{"single emphasis stays", QStringLiteral("*word*"), QStringLiteral("*word*")},
        Case{"numbered item stays", QStringLiteral("1. first"), QStringLiteral("1. first")},
        Case{"wiki link stays", QStringLiteral("[[Other note]]"), QStringLiteral("[[Other note]]")},
        Case{"three tildes are a rule", QStringLiteral("~~~"), QString()},
        Case{"bullet and a capital task box", QStringLiteral("-  [X] a"), QStringLiteral("a")},
        // Order: strong emphasis goes before code spans, and code spans before heading marks,
        // so each rule sees what the one before uncovered.
        Case{"strong inside code", QStringLiteral("`**a**`"), QStringLiteral("a")},
        Case{"heading inside code", QStringLiteral("`# x`"), QStringLiteral("x")},
        Case{"emphasis inside a link", QStringLiteral("[**bold**](x.md)"), QStringLiteral("bold")},
        // Only U+0020 is collapsed and only spaces and tabs are trimmed, once a marker occurs.
        Case{"trailing marker without white space after it", QStringLiteral("Plain words  with two spaces -"),
             QStringLiteral("Plain words with two spaces -")},
        Case{"tabs and line ends are kept inside", QStringLiteral("a\t\tb\n\nc  -"), QStringLiteral("a\t\tb\n\nc -")},
        Case{"tabs trimmed at the ends", QStringLiteral("\t# x\t"), QStringLiteral("x")},
        Case{"no-break space is white space", QStringLiteral("#\u00A0Title\u00A0>\u00A0q"),
             QStringLiteral("Title\u00A0\u00A0q")}));

// Collapsing and trimming depend on a marker being there. Run on all text, they would change the
// double spaces and the outer tabs in these strings. "1. " and a no-break space do not count as
// markers.
TEST(PlainMarkdown, TextWithoutMarkersComesBackUntouched) {
    for (const QString &text : {QStringLiteral("Plain words  with two spaces"), QStringLiteral("\tindented\t"),
                                QStringLiteral("  padded  "), QString(), QStringLiteral("Caf\u00E9 \u00A0 1. first")})
        EXPECT_EQ(PlainMarkdown::plain(text), text);
}

TEST(PlainMarkdown, RuleThatRunsOutOfTimeLeavesItsInput) {
    // The bars' rule backtracks over every run of spaces; given a long enough run it stops at
    // the time limit. Half done it would have dropped the first bar.
    const QString text = QStringLiteral("a|b") + QString(100'000, u' ') + QStringLiteral("c");
    // The bar stays because its rule gave up, yet the 100,000 spaces still shrink to one: the
    // steps after an abandoned rule go on with the text it was given.
    EXPECT_EQ(PlainMarkdown::plain(text), QStringLiteral("a|b c"));
}

// Eight threads run the same rules at once. "**x** | [y](z)" loses its stars, link and bar, and
// the spaces left over collapse to give "x y".
TEST(PlainMarkdown, RulesAreSharedBetweenThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<QString> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] { results[i] = PlainMarkdown::plain(QStringLiteral("**x** | [y](z)")); });
    // The results may be read only after every thread has been joined.
    for (auto &thread : threads)
        thread.join();
    for (const QString &result : results)
        EXPECT_EQ(result, QStringLiteral("x y"));
}
