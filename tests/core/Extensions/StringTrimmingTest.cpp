/*
 * Runs functions that trim, clean or rewrite strings over pairs of input and expected output.
 * One-argument functions share a table helper, and those with more arguments loop over tuples.
 * Several functions look alike but differ in what they keep, so the tables pin down which blanks,
 * line breaks and Markdown marks survive each one.
 */
#include "core/Extensions/StringTrimming.h"

#include <gtest/gtest.h>

namespace {
// QString equality compares code units, so a composed and a decomposed accent count as different
// here. The recode4byteString entries depend on that.
template <typename Fn>
void expectTable(Fn fn, std::initializer_list<std::pair<const char *, const char *>> table) {
    for (const auto &[input, expected] : table)
        EXPECT_EQ(fn(QString::fromUtf8(input)), QString::fromUtf8(expected)) << '"' << input << '"';
}
}

TEST(StringTrimming, TrimAndTrimSpaces) {
    // Line breaks, the no-break space and the ideographic space all go.
    expectTable(trim, {{" \t\nab c\r\n\xe2\x80\xa9", "ab c"}, {"\xc2\xa0x\xe3\x80\x80", "x"}, {"   ", ""}, {"", ""}});
    // Only spaces and tabs at the ends go, and trimming stops at a line break: in the last entry
    // the outer blanks vanish while both breaks stay.
    expectTable(trimSpaces, {{" \tab c\t ", "ab c"}, {"\n ab \n", "\n ab \n"}, {"  \nab\n  ", "\nab\n"}});
}

TEST(StringTrimming, CondenseAndWithoutSpecialCharacters) {
    expectTable(condenseWhitespace, {{"  a \t\n b\r\n\r\nc  ", "a b c"}, {"\n\n", ""}, {"one", "one"}});
    // Special characters turn into spaces instead of vanishing, which keeps "a😀b" two words; runs
    // of spaces are then reduced to one and the ends trimmed. The underscore counts as special,
    // accented letters do not.
    expectTable(withoutSpecialCharacters, {
                                              {"Hello, world! #tag_1", "Hello world tag 1"},
                                              {"--- Crème   brûlée ---", "Crème brûlée"},
                                              {"a😀b", "a b"},
                                              {"?!", ""},
                                          });
}

TEST(StringTrimming, SpacePrefixAndPrefixRuns) {
    // A no-break space ends the prefix, so the third entry yields one plain space.
    expectTable(getSpacePrefix, {{"\t  - item", "\t  "}, {"- item", ""}, {" \xc2\xa0x", " "}, {"", ""}});

    // Counts whole characters from the start. The third thumb lacks the skin tone and is therefore
    // another character, which ends the run at two. No match gives no value rather than an empty
    // string.
    const std::tuple<const char *, const char *, std::optional<const char *>> table[] = {
        {"### Title", "#", "###"},
        {">> quote", ">", ">>"},
        {"Title", "#", std::nullopt},
        {"##", "##", std::nullopt}, // the argument must be one character
        {"##", "", std::nullopt},
        {"ééx", "e\xcc\x81", "e\xcc\x81" "e\xcc\x81"}, // canonically equal characters
        {"👍🏽👍🏽👍", "👍🏽", "👍🏽👍🏽"},
    };
    for (const auto &[text, character, expected] : table) {
        const auto result = getPrefixMatchSequentially(QString::fromUtf8(text), QString::fromUtf8(character));
        ASSERT_EQ(result.has_value(), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(*result, QString::fromUtf8(*expected)) << text;
        }
    }
}

TEST(StringTrimming, RemoveLastNewLine) {
    // At most one \n is removed. A text ending in \r\n is left whole, so no stray \r stays behind.
    expectTable(removeLastNewLine, {{"a\n\n", "a\n"}, {"a\r\n", "a\r\n"}, {"a", "a"}, {"\n", ""}, {"", ""}});
}

TEST(StringTrimming, TrimMDSyntax) {
    // Marks are removed inside the text too, but the blanks around them stay, hence the leading
    // space in " Title" and the double space in "a  b". A # directly followed by a word is a tag
    // and is kept.
    expectTable(trimMDSyntax, {
                                  {"## Title", " Title"},
                                  {"# Title", " Title"},
                                  {"####### x", " x"}, // six marks go first, the seventh after
                                  {"- [x] done", " done"},
                                  {"- [ ] open", " open"},
                                  {"See [[Other note]]", "See Other note"},
                                  {"```python", "python"},
                                  {"{{TOC}}Intro", "Intro"},
                                  {"Photo \xef\xbf\xbc here", "Photo  here"},
                                  {"#hashtag stays", "#hashtag stays"},
                                  {"a ## b", "a  b"},
                              });
}

TEST(StringTrimming, Trunc) {
    // Cleaning comes before cutting: "# a/b:c" loses its heading mark, slash and colon, and the
    // remaining "abc" fits into 5. Cutting first would leave only "ab".
    const std::tuple<const char *, qsizetype, const char *> table[] = {
        {"# a/b:c", 5, "abc"},
        {"abcdefgh", 5, "abcde"},
        {"abcde", 5, "abcde"},
        {"####### x", 20, "####### x"}, // seven marks are no heading
        {"###### x", 20, "x"},
        {"#x", 20, "#x"},
        {"a # b", 20, "a # b"},
        {"e\xcc\x81" "e\xcc\x81" "e\xcc\x81", 2, "e\xcc\x81" "e\xcc\x81"}, // characters, not units
        {"😀😀😀", 1, "😀"},
        {"abc", 0, ""},
    };
    for (const auto &[text, length, expected] : table)
        EXPECT_EQ(trunc(QString::fromUtf8(text), length), QString::fromUtf8(expected)) << text;
}

TEST(StringTrimming, SmallTransforms) {
    // The result can be longer than the input, as ß becomes SS. The rest of the text keeps its
    // case.
    expectTable(capitalizingFirstLetter, {{"hello World", "Hello World"}, {"ßa", "SSa"}, {"éa", "Éa"}, {"", ""}, {"1a", "1a"}});
    // Decomposed accents come out composed: e followed by U+0301 becomes the single U+00E9.
    expectTable(recode4byteString, {{"e\xcc\x81t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"A\xcc\x8a", "\xc3\x85"}, {"plain", "plain"}, {"", ""}});
    expectTable(escapePlus, {{"a+b", "a%20b"}, {"++", "%20%20"}, {"a b", "a b"}});
}

TEST(StringTrimming, ReplacedSpan) {
    // The first span is replaced together with both of its markers: in "a[b]c[d]" the part "[b]"
    // becomes "_" and "[d]" stays. If a marker is missing or empty, the text comes back unchanged.
    const std::tuple<const char *, const char *, const char *, const char *, const char *> table[] = {
        {"keep <!--x--> keep", "<!--", "-->", "", "keep  keep"},
        {"a[b]c[d]", "[", "]", "_", "a_c[d]"},
        {"no start here]", "[", "]", "_", "no start here]"},
        {"[no end here", "[", "]", "_", "[no end here"},
        {"end] before [start", "[", "]", "_", "end] before [start"}, // reversed span: unchanged
        {"abc", "", "c", "_", "abc"},
    };
    for (const auto &[text, from, to, by, expected] : table)
        EXPECT_EQ(replaced(QString::fromUtf8(text), QString::fromUtf8(from), QString::fromUtf8(to), QString::fromUtf8(by)),
                  QString::fromUtf8(expected))
            << text;
}
