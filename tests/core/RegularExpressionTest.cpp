/*
 * Pins down how RegularExpression searches a range of a text: what the range's ends mean to
 * anchors and look-around, what the options change, how empty matches advance, how replacement
 * templates expand and how a search reports that it was stopped, timed out or failed. Ranges are a
 * location and a length in UTF-16 units, and most tests compare those of the matches found. The
 * later tests are about sharing: one compiled expression on many threads, one Searcher used for
 * search after search, and a search started inside another one's callback.
 */
#include "core/RegularExpression.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

using Option = RegularExpression::Option;
using MatchingOption = RegularExpression::MatchingOption;
using MatchStatus = RegularExpression::MatchStatus;

namespace {

// The second argument of TextRange is a length, not an end; the two agree here only because the
// range starts at 0.
TextRange whole(const QString &text) {
    return TextRange(0, text.size());
}

// Keeps where the matches start and drops their lengths; a test that depends on lengths has to
// collect the ranges itself.
QList<qsizetype> locations(const RegularExpression &regex, const QString &text) {
    QList<qsizetype> found;
    for (const RegexMatch &match : regex.matches(text, whole(text)))
        found.append(match.range().location);
    return found;
}

}

TEST(RegularExpression, RangeBoundsActAsTextEndsUnlessAskedOtherwise) {
    // The range is given as location and length, so {3, 3} in "xx abc yy" is exactly "abc". An
    // expected value of nullopt means that the search must find nothing.
    struct Case {
        const char *pattern;
        const char *text;
        TextRange range;
        RegularExpression::MatchingOptions options;
        std::optional<TextRange> expected;
    };
    // The row with the largest possible length has an end, 1 + max(), that does not fit in
    // qsizetype, so the cut to the text cannot be made by simply adding location and length.
    const Case cases[] = {
        // ^ and $ (and \A, \z) match at the ends of the range.
        {"^abc$", "xx abc yy", {3, 3}, {}, TextRange(3, 3)},
        {"\\Aabc\\z", "xx abc yy", {3, 3}, {}, TextRange(3, 3)},
        {"^abc$", "xx abc yy", {3, 3}, MatchingOption::withoutAnchoringBounds, std::nullopt},
        // Look-behind and \b do not see the text before the range...
        {"(?<=x)abc", "xabc", {1, 3}, {}, std::nullopt},
        {"\\babc", "xabc", {1, 3}, {}, TextRange(1, 3)},
        {"abc(?=y)", "abcy", {0, 3}, {}, std::nullopt},
        // ...unless the bounds are transparent.
        {"(?<=x)abc", "xabc", {1, 3}, MatchingOption::withTransparentBounds, TextRange(1, 3)},
        {"\\babc", "xabc", {1, 3}, MatchingOption::withTransparentBounds, std::nullopt},
        {"abc(?=y)", "abcy", {0, 3}, MatchingOption::withTransparentBounds, TextRange(0, 3)},
        // Matches never reach outside the range.
        {"a+", "aaaa", {1, 2}, {}, TextRange(1, 2)},
        // Ranges past the end are cut to the text; negative ones match nothing.
        {"b", "ab", {1, 10}, {}, TextRange(1, 1)},
        {"b", "ab", {1, std::numeric_limits<qsizetype>::max()}, {}, TextRange(1, 1)},
        {"a", "ab", TextRange::none(), {}, std::nullopt},
    };
    for (const Case &c : cases) {
        const RegularExpression regex(QString::fromUtf8(c.pattern));
        // An invalid pattern matches nothing, so without this check the rows that expect no match
        // would pass for the wrong reason.
        ASSERT_TRUE(regex.isValid()) << c.pattern;
        const auto match = regex.firstMatch(QString::fromUtf8(c.text), c.range, c.options);
        // Stops the test on a mismatch, so that the expected range read below is known to be there
        // whenever a match is.
        ASSERT_EQ(match.has_value(), c.expected.has_value()) << c.pattern << " in " << c.text;
        if (match) {
            EXPECT_EQ(match->range(), *c.expected) << c.pattern << " in " << c.text;
        }
    }
}

TEST(RegularExpression, OptionsChangeTheMeaningOfThePattern) {
    const QString lines = QStringLiteral("one\ntwo\nthree");
    // Without the option ^ and $ hold only at the ends of the range, and \w does not cross a line
    // end, so no match spans the three words. With it each line is a match of its own.
    EXPECT_EQ(RegularExpression(QStringLiteral("^\\w+$")).numberOfMatches(lines, whole(lines)), 0);
    EXPECT_EQ(RegularExpression(QStringLiteral("^\\w+$"), Option::anchorsMatchLines).numberOfMatches(lines, whole(lines)), 3);

    // Under comments, white space and "#" to the end of the line carry no meaning.
    const RegularExpression commented(QStringLiteral("a b   # letters\n  c \\ d"), Option::allowCommentsAndWhitespace);
    ASSERT_TRUE(commented.isValid());
    const QString text = QStringLiteral("xabc dy");
    // What is left of the pattern is "abc", an escaped space, which still counts, and "d". In
    // "xabc dy" that is found at 1 with length 5.
    const auto match = commented.firstMatch(text, whole(text));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->range(), TextRange(1, 5));

    const QString twoLines = QStringLiteral("a\nb");
    EXPECT_FALSE(RegularExpression(QStringLiteral("a.b")).firstMatch(twoLines, whole(twoLines)));
    EXPECT_TRUE(RegularExpression(QStringLiteral("a.b"), Option::dotMatchesLineSeparators).firstMatch(twoLines, whole(twoLines)));

    const QString mixed = QStringLiteral("ABC");
    EXPECT_EQ(RegularExpression(QStringLiteral("abc"), Option::caseInsensitive).numberOfMatches(mixed, whole(mixed)), 1);

    // Read as a pattern, "a.b" would also find "axb" at 4; taken literally it is found only at 0.
    const QString literal = QStringLiteral("a.b axb");
    EXPECT_EQ(locations(RegularExpression(QStringLiteral("a.b"), Option::ignoreMetacharacters), literal), QList<qsizetype>{0});
}

TEST(RegularExpression, GroupsThatTakeNoPartHaveNoRange) {
    const RegularExpression regex(QStringLiteral("(?<first>a)|(?<second>b)"));
    EXPECT_EQ(regex.numberOfCaptureGroups(), 2);
    const QString text = QStringLiteral("xb");
    const auto match = regex.firstMatch(text, whole(text));
    ASSERT_TRUE(match);
    // The whole match counts as range 0, so two groups make three ranges.
    EXPECT_EQ(match->numberOfRanges(), 3);
    EXPECT_EQ(match->range(), TextRange(1, 1));
    EXPECT_TRUE(match->range(1).isNotFound());
    EXPECT_EQ(match->range(2), TextRange(1, 1));
    EXPECT_EQ(match->range(QStringLiteral("second")), TextRange(1, 1));
    EXPECT_TRUE(match->range(QStringLiteral("first")).isNotFound());
    // An unknown name and an index past the last group answer just like a group that took no part,
    // so a caller cannot tell these cases apart from the range alone.
    EXPECT_TRUE(match->range(QStringLiteral("missing")).isNotFound());
    EXPECT_TRUE(match->range(7).isNotFound());
}

TEST(RegularExpression, BadPatternLogsAndMatchesNothing) {
    // The error is written while the constructor compiles the pattern, so the capture has to
    // surround the constructor.
    testing::internal::CaptureStdout();
    const RegularExpression regex(QStringLiteral("(a"));
    const std::string output = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // output begins with the prefix.
    EXPECT_EQ(output.rfind("Regular expression error: ", 0), 0u) << output;
    EXPECT_NE(output.find("(a"), std::string::npos) << output;

    EXPECT_FALSE(regex.isValid());
    EXPECT_EQ(regex.pattern(), QStringLiteral("(a"));
    // The text contains the pattern's own characters, so falling back to a literal search would be
    // noticed.
    const QString text = QStringLiteral("(a aa");
    EXPECT_FALSE(regex.firstMatch(text, whole(text)));
    EXPECT_EQ(regex.numberOfMatches(text, whole(text)), 0);
    EXPECT_EQ(regex.stringByReplacingMatches(text, whole(text), QStringLiteral("x")), text);
    bool called = false;
    // A bad pattern reports completed, not failed; only isValid() tells it from a search that
    // found nothing.
    EXPECT_EQ(regex.enumerateMatches(text, whole(text), [&](const RegexMatch &, bool &) { called = true; }),
              MatchStatus::completed);
    EXPECT_FALSE(called);
}

TEST(RegularExpression, CatastrophicBacktrackingStopsAtTheTimeLimit) {
    // Without a limit this search takes longer than the age of the universe.
    const QString text = QStringLiteral("x") + QString(40, QLatin1Char('a')) + QStringLiteral("b");
    // The first alternative gives one quick match at 0. After that (a+)+ can split 40 letters in
    // 2^39 ways, and each fails at the "b" before the end.
    RegularExpression regex(QStringLiteral("x|(a+)+$"));
    regex.setTimeLimit(20);
    QList<TextRange> seen;
    const MatchStatus status = regex.enumerateMatches(text, whole(text), [&](const RegexMatch &match, bool &) {
        seen.append(match.range());
    });
    EXPECT_EQ(status, MatchStatus::timedOut);
    // The match before the runaway one is still reported.
    EXPECT_EQ(seen, QList<TextRange>{TextRange(0, 1)});
    // The convenience calls end quietly too.
    EXPECT_EQ(regex.numberOfMatches(text, whole(text)), 1);
    // Starts with a different value, so timedOut below can only have been written by the call.
    MatchStatus replacing = MatchStatus::completed;
    // The match found before the limit is replaced and the rest is copied as it was. The text
    // alone does not show that the work was cut short; a caller that must not use a partial result
    // has to ask for the status.
    EXPECT_EQ(regex.stringByReplacingMatches(text, whole(text), QStringLiteral("y"), {}, &replacing),
              QStringLiteral("y") + text.mid(1));
    EXPECT_EQ(replacing, MatchStatus::timedOut);
}

TEST(RegularExpression, DeepBacktrackingFailsInsteadOfExhaustingMemory) {
    // Every repetition of the alternation leaves a backtrack point behind.
    const QString text = QString(3'000'000, QLatin1Char('a'));
    // The text has no "c", so the loop takes all three million letters and then has to back out
    // through the points it saved.
    const RegularExpression regex(QStringLiteral("(?:a|b)*c"));
    const MatchStatus status = regex.enumerateMatches(text, whole(text), [](const RegexMatch &, bool &) {});
    // Running out of backtracking room has a status of its own, apart from timedOut.
    EXPECT_EQ(status, MatchStatus::failed);
}

TEST(RegularExpression, AllMatchesStepPastEmptyMatchesByWholeCharacters) {
    // An emoji is a surrogate pair: no match may start between its two units.
    const QString emoji = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    ASSERT_EQ(emoji.size(), 4);
    // "x*" matches emptily at each place it may start. The step from 1 goes to 3, as 2 would lie
    // between the two units of the emoji.
    EXPECT_EQ(locations(RegularExpression(QStringLiteral("x*")), emoji), (QList<qsizetype>{0, 1, 3, 4}));

    const QString text = QStringLiteral("baaac");
    QList<TextRange> ranges;
    for (const RegexMatch &match : RegularExpression(QStringLiteral("a*")).matches(text, whole(text)))
        ranges.append(match.range());
    // In "baaac" the match {1, 3} ends at 4, and an empty match is still reported there before
    // "c", then one more at the end of the text.
    EXPECT_EQ(ranges, (QList<TextRange>{{0, 0}, {1, 3}, {4, 0}, {5, 0}}));

    bool called = false;
    const RegularExpression empty(QStringLiteral("x*"));
    // An empty text still has one position, so an expression that can match emptily finds one
    // match in it.
    EXPECT_EQ(empty.enumerateMatches(QString(), TextRange(0, 0), [&](const RegexMatch &match, bool &) {
        called = match.range() == TextRange(0, 0);
    }),
              MatchStatus::completed);
    EXPECT_TRUE(called);
}

// In "aab a" the matches at 0 and 1 follow each other, then "b" ends the search and the last "a"
// is not reached. Each search is anchored to the start of its own range, so (2, 3) fails at once
// on "b" while (4, 1) finds its "a".
TEST(RegularExpression, AnchoredMatchesMustFollowEachOther) {
    const QString text = QStringLiteral("aab a");
    const RegularExpression a(QStringLiteral("a"));
    EXPECT_EQ(a.numberOfMatches(text, whole(text), MatchingOption::anchored), 2);
    EXPECT_EQ(a.numberOfMatches(text, TextRange(2, 3), MatchingOption::anchored), 0);
    EXPECT_EQ(a.numberOfMatches(text, TextRange(4, 1), MatchingOption::anchored), 1);
}

TEST(RegularExpression, EnumerationStopsWhenAsked) {
    const QString text = QStringLiteral("a a a");
    int calls = 0;
    const auto status = RegularExpression(QStringLiteral("a")).enumerateMatches(text, whole(text), [&](const RegexMatch &, bool &stop) {
        // Sets stop to whether the count has just become 2, so the third "a" is never handed over.
        stop = ++calls == 2;
    });
    EXPECT_EQ(status, MatchStatus::stopped);
    EXPECT_EQ(calls, 2);
}

TEST(RegularExpression, ReplacementTemplates) {
    struct Case {
        const char *pattern;
        const char *text;
        const char *templ;
        const char *expected;
    };
    // With two groups, "$12" cannot be group 12 and is read as group 1 and a literal 2, while "$9"
    // names no group even with one digit and inserts nothing. In the last row "a*" matches emptily
    // at 0, takes the three letters, then matches emptily at 4 and 5: each gives a dash, two of
    // them side by side before "c".
    const Case cases[] = {
        {"(\\w+)@(\\w+)", "me@host, you@there", "$2 at $1", "host at me, there at you"},
        {"(\\w+)", "ab", "[$0]", "[ab]"},
        // Digits count while they name a group: "$12" with two groups is group 1, then "2".
        {"(a)(b)", "ab", "$12", "a2"},
        {"(a)(b)", "ab", "$9", ""},
        // A backslash makes the next character literal; a "$" without digits is itself.
        {"a", "a", "\\$1\\\\$", "$1\\$"},
        // A group that took no part inserts nothing.
        {"(x)?a", "a", "<$1>", "<>"},
        {"a*", "baaac", "-", "-b--c-"},
    };
    for (const Case &c : cases) {
        const RegularExpression regex(QString::fromUtf8(c.pattern));
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(regex.stringByReplacingMatches(text, whole(text), QString::fromUtf8(c.templ)), QString::fromUtf8(c.expected))
            << c.pattern << " / " << c.templ;
    }

    // Only matches inside the range are replaced; the rest of the text stays.
    const QString text = QStringLiteral("aaaa");
    EXPECT_EQ(RegularExpression(QStringLiteral("a")).stringByReplacingMatches(text, TextRange(1, 2), QStringLiteral("b")),
              QStringLiteral("abba"));

    // Used as a template without escaping, "$1" would name a missing group and vanish, and the
    // backslash would be taken as an escape. Escaping and then expanding has to give back the same
    // text.
    const QString strange = QStringLiteral("$1 \\ $$");
    EXPECT_EQ(RegularExpression(QStringLiteral("x")).stringByReplacingMatches(QStringLiteral("x"), TextRange(0, 1),
                                                                             RegularExpression::escapedTemplate(strange)),
              strange);
}

TEST(RegularExpression, EscapedPatternMatchesItsTextLiterally) {
    // Holds a space, a letter and a digit besides the punctuation: a backslash put before those
    // last two would give them another meaning, as \1 refers back to a group.
    const QString punctuation = QStringLiteral("\\*?+[](){}^$|./-#&~ a1 \"'`,:;<=>!@%_");
    const RegularExpression regex(RegularExpression::escapedPattern(punctuation));
    ASSERT_TRUE(regex.isValid());
    // The letters on both sides show that the match covers the punctuation exactly, from 1 for its
    // full length.
    const QString text = QStringLiteral("x") + punctuation + QStringLiteral("x");
    const auto match = regex.firstMatch(text, whole(text));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->range(), TextRange(1, punctuation.size()));
}

// Five words repeated 200 times make 1000 matches in every round. The threads only count wrong
// answers in an atomic; the check itself waits until they are joined, which also keeps the shared
// expression and text alive for as long as they are used.
TEST(RegularExpression, OneCompiledPatternServesManyThreads) {
    const RegularExpression regex(QStringLiteral("\\b\\w+\\b"));
    const QString text = QStringLiteral("one two three four five ").repeated(200);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                if (regex.numberOfMatches(text, whole(text)) != 1000)
                    ++wrong;
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// One searcher carries its engine from search to search: no range, bound or option of one search
// may leak into the next, and one that timed out leaves the next as a fresh one would find it.
TEST(RegularExpression, ASearcherAnswersEachSearchAsAFreshOne) {
    const QString text = QStringLiteral("xabc abcy\n^abc$ x") + QString(30, QLatin1Char('a')) + QStringLiteral("b");
    const RegularExpression::MatchingOptions optionSets[] = {
        {}, MatchingOption::withTransparentBounds, MatchingOption::withoutAnchoringBounds, MatchingOption::anchored,
        MatchingOption::anchored | MatchingOption::withTransparentBounds};
    // The patterns depend on different things a search could leave behind: look-around on
    // transparent bounds, ^ and $ on anchoring bounds, "a*" on how empty matches advance, and the
    // last one on the time limit.
    for (const char *pattern : {"(?<=x)abc", "\\babc\\b", "^abc|abc$", "abc(?=y)", "a*", "x|(a+)+$"}) {
        RegularExpression regex{QString::fromUtf8(pattern)};
        regex.setTimeLimit(5);
        // Made outside the loop over the rounds, so the same searcher goes through all 300 of
        // them, each with another range or other options.
        RegularExpression::Searcher searcher(regex, text);
        for (int round = 0; round < 300; ++round) {
            // The numbers are fixed, so a failing round can be repeated. The range always stays
            // inside the text: its start is below the size, and the + 1 lets the length reach the
            // end or be 0. With 48 units, round 10 starts at 70 % 48 = 22 and takes 130 % 27 = 22.
            const qsizetype from = (round * 7) % text.size();
            const TextRange range(from, (round * 13) % (text.size() - from + 1));
            const auto options = optionSets[round % 5];
            QList<TextRange> fresh, reused;
            // Both searches stop at the third match, so the searcher is also left in the middle of
            // a text before its next search.
            const MatchStatus freshStatus = regex.enumerateMatches(
                text, range, options, [&](const RegexMatch &m, bool &stop) { fresh.append(m.range()); stop = fresh.size() == 3; });
            const MatchStatus reusedStatus = searcher.enumerateMatches(
                range, options, [&](const RegexMatch &m, bool &stop) { reused.append(m.range()); stop = reused.size() == 3; });
            ASSERT_EQ(reused, fresh) << pattern << " round " << round;
            ASSERT_EQ(reusedStatus, freshStatus) << pattern << " round " << round;
            // Searches the same range without options straight after a search that may have had
            // some, so an option that stuck to the searcher would change the answer.
            const auto first = regex.firstMatch(text, range);
            ASSERT_EQ(searcher.firstRange(range), first ? std::optional(first->range()) : std::nullopt) << pattern;
        }
    }
}

namespace {

// A thread's idle engines serve its later searches: one made from inside another search's
// callback, with the same expression, gets an engine of its own and leaves the outer one going.
TEST(RegularExpression, ASearchInsideAnotherOnesCallbackRunsOnItsOwn) {
    const RegularExpression regex(QStringLiteral("\\w+"));
    const QString outer = QStringLiteral("one two three");
    const QString inner = QStringLiteral("x y");
    QList<TextRange> seen;
    QList<qsizetype> innerCounts;
    // The inner search runs while the outer one is between two matches. Had they shared an engine,
    // the outer search would lose its text and position; instead its three ranges come out whole
    // and each inner count is 2.
    regex.enumerateMatches(outer, whole(outer), [&](const RegexMatch &match, bool &) {
        seen.append(match.range());
        innerCounts.append(regex.numberOfMatches(inner, whole(inner)));
    });
    EXPECT_EQ(seen, (QList<TextRange>{TextRange(0, 3), TextRange(4, 3), TextRange(8, 5)}));
    EXPECT_EQ(innerCounts, (QList<qsizetype>{2, 2, 2}));
}

} // namespace
