/*
 * Tests searching a text and stepping through what was found. search() collects the ranges and
 * clears the current match; next(), previous() and restoreCurrent() then choose one.
 * replacingAll() works on ranges passed to it and builds a single edit. Positions are UTF-16
 * offsets.
 */
#include "core/FindMatches.h"
#include "core/Extensions/AttributedStringKey.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Reduces the ranges to their starts, so that tables can list plain numbers.
std::vector<qsizetype> starts(const FindMatches &matches) {
    std::vector<qsizetype> found;
    for (const TextRange &range : matches.ranges())
        found.push_back(range.location);
    return found;
}

} // namespace

TEST(FindMatchesTest, FindsPlainTextIgnoringCase) {
    struct Case {
        const char *text;
        const char *term;
        std::vector<qsizetype> starts;
    };
    // The term is taken literally, so "(*[" is no pattern. Matches do not overlap: in "aaaa" the
    // search goes on after the first "aa", giving 0 and 2 but not 1.
    const Case cases[] = {
        {"ab AB Ab xaby aB", "ab", {0, 3, 6, 10, 14}},
        {"a(*[b (*[", "(*[", {1, 6}},
        {"aaaa", "aa", {0, 2}},
        {"nothing here", "ab", {}},
        {"any text", "", {}},
    };
    for (const Case &c : cases) {
        FindMatches matches;
        matches.search(QString::fromUtf8(c.text), QString::fromUtf8(c.term));
        EXPECT_EQ(starts(matches), c.starts) << c.text << " / " << c.term;
        EXPECT_FALSE(matches.current());
    }
}

TEST(FindMatchesTest, StepsWrapAtBothEnds) {
    FindMatches matches;
    matches.search(u"ab AB Ab xaby aB", QStringLiteral("ab"));
    // Without a current match, previous goes back from the caret: from the start that wraps to the last.
    EXPECT_EQ(matches.previous(0)->location, 14);
    EXPECT_EQ(matches.current(), 4u);
    EXPECT_EQ(matches.next(0)->location, 0) << "after the last comes the first";

    matches.search(u"ab AB Ab xaby aB", QStringLiteral("ab"));
    // The new search cleared the current match, so the caret at 4 decides.
    EXPECT_EQ(matches.next(4)->location, 6) << "the first match after the caret";
    // From here the current match decides and the caret is ignored: from 6 back to 3, then 0, then
    // around to 14.
    EXPECT_EQ(matches.previous(4)->location, 3);
    EXPECT_EQ(matches.previous(4)->location, 0);
    EXPECT_EQ(matches.previous(4)->location, 14);

    matches.search(u"ab", QStringLiteral("zz"));
    EXPECT_FALSE(matches.next(0));
    EXPECT_FALSE(matches.previous(0));
}

TEST(FindMatchesTest, MeetingAndRestoringTheCurrentMatch) {
    FindMatches matches;
    matches.search(u"ab AB Ab xaby aB", QStringLiteral("ab"));
    using Span = std::pair<std::size_t, std::size_t>;
    // The result is a half-open span of indexes: 4 to 11 touches the matches at 3, 6 and 10, which
    // are numbers 1 to 3.
    EXPECT_EQ(matches.meeting(4, 11), Span(1, 4)) << "a match across either end counts";
    // Nothing lies that far on, so the span is empty and sits at the match count.
    EXPECT_EQ(matches.meeting(17, 30), Span(5, 5));
    matches.restoreCurrent(6);
    EXPECT_EQ(matches.current(), 2u);
    matches.search(u"ab AB Ab xaby aB", QStringLiteral("ab"));
    // Offset 7 lies inside the match at 6, but only a start counts.
    matches.restoreCurrent(7);
    EXPECT_FALSE(matches.current()) << "no match starts there";
}

TEST(FindMatchesTest, ReplacingAllIsOneEditThatKeepsTheTextBetween) {
    AttributedString text(QStringLiteral("x ab \uFFFC Ab y"));
    text.addAttribute(AttributedStringKey::attachmentUrl, QUrl(QStringLiteral("file:///i.png")), TextRange(5, 1));
    FindMatches matches;
    matches.search(text.string(), QStringLiteral("ab"));
    const auto edit = FindMatches::replacingAll(text, matches.ranges(), QStringLiteral("cde"));
    ASSERT_TRUE(edit);
    // The edit runs from the first match at 2 to the end of the last at 9, leaving "x " and " y"
    // out.
    EXPECT_EQ(edit->first, TextRange(2, 7));
    EXPECT_EQ(edit->second.string(), QStringLiteral("cde \uFFFC cde"));
    // The longer first replacement moves the attachment from 3 to 4 within the edit.
    const QUrl kept = edit->second.attribute(AttributedStringKey::attachmentUrl, 4).toUrl();
    EXPECT_EQ(kept, QUrl(QStringLiteral("file:///i.png"))) << "the attachment between the matches is kept";
    EXPECT_FALSE(FindMatches::replacingAll(text, {}, QStringLiteral("cde")));
    EXPECT_FALSE(FindMatches::replacingAll(text, {TextRange(10, 9)}, QStringLiteral("cde"))) << "past the end";
}
