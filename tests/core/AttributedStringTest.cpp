/*
 * Tests AttributedString, a text whose characters carry keyed values stored in runs, together with
 * the line and paragraph ranges of a text. Small cases use a marks notation: make builds a string
 * from it, marksOf reads it back, and expectWellFormed checks the stored runs. The two random
 * tests apply each edit both to the string and to a plain model kept beside it, and compare them
 * after every step. Copies taken on the way are compared too, since later edits of the original
 * must not reach them. The random seeds are fixed, so a failing step can be run again.
 */
#include "core/AttributedString.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/HasTodoAttribute.h"
#include "core/Extensions/LineRange.h"

#include <QColor>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <utility>

using Attributes = AttributedString::Attributes;

// Googletest calls this when a comparison fails. It stays outside the unnamed namespace below so
// that lookup by argument type can find it.
void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

// Marks notation shows this key alone; the second key serves to split runs without changing the
// marks.
const QString key = QStringLiteral("k");
const QString other = QStringLiteral("j");

// Marks notation: one letter per character, the value of key "k" there; '.' means absent.
AttributedString make(const QString &text, const QString &marks) {
    AttributedString s(text);
    // Letters are added one at a time, so the result relies on equal neighbours joining: "aabb"
    // must end as two runs, not four.
    for (qsizetype i = 0; i < marks.length(); ++i) {
        if (marks[i] != u'.')
            s.addAttribute(key, QString(marks[i]), TextRange(i, 1));
    }
    return s;
}

QString marksOf(const AttributedString &s) {
    QString marks;
    for (qsizetype i = 0; i < s.length(); ++i) {
        const QVariant v = s.attribute(key, i);
        marks += v.isValid() ? v.toString() : QStringLiteral(".");
    }
    return marks;
}

// Ranges are kept as the enumeration reports them, already clipped to the range asked for.
std::vector<std::pair<Attributes, TextRange>> runsOf(const AttributedString &s, TextRange range) {
    std::vector<std::pair<Attributes, TextRange>> runs;
    s.enumerateAttributes(range, [&](const Attributes &a, TextRange r, bool &) { runs.emplace_back(a, r); });
    return runs;
}

// Stored runs cover the text without gaps and no two neighbours are equal.
void expectWellFormed(const AttributedString &s) {
    // Holds the position where the next run has to begin. An empty text has no runs, so it stays 0
    // and still equals the length.
    qsizetype next = 0;
    const auto runs = runsOf(s, TextRange(0, s.length()));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].second.location, next);
        EXPECT_GT(runs[i].second.length, 0);
        next = runs[i].second.upperBound();
        if (i > 0) {
            EXPECT_NE(runs[i - 1].first, runs[i].first) << "uncoalesced runs at " << runs[i].second.location;
        }
    }
    EXPECT_EQ(next, s.length());
}

} // namespace

struct PlainEdit {
    const char *name;
    // Marks before the edit. Their count also sets how much of "abcdef" the text holds, so an
    // empty value means an empty text.
    QString marks;
    TextRange range;
    QString insert;
    QString expectedText;
    QString expectedMarks;
};

void PrintTo(const PlainEdit &e, std::ostream *os) {
    *os << e.name;
}

class PlainReplacement : public testing::TestWithParam<PlainEdit> {};

// Plain text brings no attributes, so it takes those of the first replaced character, or for a
// pure insertion those of the character before it, or at the start those of the one after.
// Inserting at 2 in "aabbcc" copies the a at 1; replacing 1 to 3 copies the a at 1 as well, which
// gives "aabcc".
TEST_P(PlainReplacement, InheritsThePlatformAttributes) {
    const PlainEdit &e = GetParam();
    AttributedString s = make(QStringLiteral("abcdef").left(e.marks.length()), e.marks);
    s.replaceCharacters(e.range, e.insert);
    EXPECT_EQ(s.string(), e.expectedText);
    EXPECT_EQ(marksOf(s), e.expectedMarks);
    expectWellFormed(s);
}

// Ranges reaching outside the text are cut rather than refused: location -2 with length 3 ends at
// 1 and deletes one character, and location 99 turns into an insertion at the end, 6. Absence is
// inherited like a value, as insertAfterAbsentRun shows.
INSTANTIATE_TEST_SUITE_P(
    AttributedString, PlainReplacement,
    testing::Values(
        PlainEdit{"insertAtStartTakesNext", "aabbcc", {0, 0}, "X", "Xabcdef", "aaabbcc"},
        PlainEdit{"insertAtBorderTakesPrevious", "aabbcc", {2, 0}, "X", "abXcdef", "aaabbcc"},
        PlainEdit{"insertInMiddle", "aabbcc", {3, 0}, "XY", "abcXYdef", "aabbbbcc"},
        PlainEdit{"insertAtEnd", "aabbcc", {6, 0}, "X", "abcdefX", "aabbccc"},
        PlainEdit{"insertBeyondEndAppends", "aabbcc", {99, 3}, "X", "abcdefX", "aabbccc"},
        PlainEdit{"insertAfterAbsentRun", "aa..cc", {4, 0}, "X", "abcdXef", "aa...cc"},
        PlainEdit{"replaceTakesFirstReplaced", "aabbcc", {2, 2}, "XYZ", "abXYZef", "aabbbcc"},
        PlainEdit{"replaceAcrossBorder", "aabbcc", {1, 2}, "Q", "aQdef", "aabcc"},
        PlainEdit{"replaceWholeText", "aabbcc", {0, 6}, "xy", "xy", "aa"},
        PlainEdit{"deleteWholeRun", "aabbcc", {2, 2}, "", "abef", "aacc"},
        PlainEdit{"deleteJoinsEqualNeighbours", "aabbaa", {2, 2}, "", "abef", "aaaa"},
        PlainEdit{"deleteAcrossRuns", "aabbcc", {1, 4}, "", "af", "ac"},
        PlainEdit{"deletePastEndIsCut", "aabbcc", {4, 99}, "", "abcd", "aabb"},
        PlainEdit{"deleteFromNegativeLocation", "aabbcc", {-2, 3}, "", "bcdef", "abbcc"},
        PlainEdit{"deleteWholeText", "aabbcc", {0, 6}, "", "", ""},
        PlainEdit{"insertIntoEmptyText", "", {0, 0}, "ab", "ab", ".."}),
    [](const testing::TestParamInfo<PlainEdit> &info) { return std::string(info.param.name); });

TEST(AttributedString, InsertedAttributedTextKeepsItsOwnRuns) {
    AttributedString s = make(QStringLiteral("abcdef"), QStringLiteral("aabbcc"));
    // Attributed text does not inherit: the Y stays bare although it lands between marked
    // characters.
    s.insert(make(QStringLiteral("XY"), QStringLiteral("x.")), 2);
    EXPECT_EQ(s.string(), QStringLiteral("abXYcdef"));
    EXPECT_EQ(marksOf(s), QStringLiteral("aax.bbcc"));
    expectWellFormed(s);

    // A replacement whose runs equal its neighbours melts into one run.
    AttributedString t = make(QStringLiteral("abcdef"), QStringLiteral("aabbaa"));
    t.replaceCharacters(TextRange(2, 2), make(QStringLiteral("Z"), QStringLiteral("a")));
    TextRange r;
    EXPECT_EQ(t.attribute(key, 0, &r), QVariant(QStringLiteral("a")));
    // The five characters left all carry a, so the reported range covers the whole text although
    // it was put together from three pieces.
    EXPECT_EQ(r, TextRange(0, 5));
    expectWellFormed(t);

    // Inserting a string into itself copies it first.
    AttributedString self = make(QStringLiteral("ab"), QStringLiteral("a."));
    // Splitting "ab" at 1 and placing "ab" between gives "aabb". Reading from the string while it
    // is being changed could give something else.
    self.insert(self, 1);
    EXPECT_EQ(self.string(), QStringLiteral("aabb"));
    EXPECT_EQ(marksOf(self), QStringLiteral("aa.."));

    AttributedString empty;
    empty.append(make(QStringLiteral("ab"), QStringLiteral("ab")));
    empty.append(AttributedString());
    EXPECT_EQ(empty, make(QStringLiteral("ab"), QStringLiteral("ab")));
}

// Asking for one key gives the longest stretch with that value, even across stored runs, while
// asking for all attributes gives the stretch with the same whole set. An optional limit cuts the
// answer.
TEST(AttributedString, EffectiveRangeIsLongestForTheKey) {
    AttributedString s(QStringLiteral("abcdef"));
    s.addAttribute(key, 1, TextRange(0, 4));
    // The two additions leave three stored runs: 0 to 2 with the first key, 2 to 4 with both and 4
    // to 6 with the second.
    s.addAttribute(other, 2, TextRange(2, 4));

    TextRange r;
    EXPECT_EQ(s.attribute(key, 3, &r), QVariant(1));
    EXPECT_EQ(r, TextRange(0, 4)); // spans two stored runs
    // The full stretch is 0 to 4; the limit 1 to 3 cuts it on both sides.
    EXPECT_EQ(s.attribute(key, 2, &r, TextRange(1, 2)), QVariant(1));
    EXPECT_EQ(r, TextRange(1, 2));
    EXPECT_EQ(s.attribute(key, 0, &r, TextRange(3, 3)), QVariant(1));
    EXPECT_EQ(r, TextRange(0, 0)); // index outside the limit
    EXPECT_FALSE(s.attribute(key, 5, &r).isValid());
    // Absence has a range too: the key is missing from 4 to 6.
    EXPECT_EQ(r, TextRange(4, 2));
    EXPECT_EQ(s.attributes(1, &r), (Attributes{{key, 1}}));
    // The set changes at 2, where the second key begins, although the value of the first key goes
    // on to 4.
    EXPECT_EQ(r, TextRange(0, 2));

    // Outside the text: nothing, and an empty range at the clamped index.
    EXPECT_FALSE(s.attribute(key, 6, &r).isValid());
    EXPECT_EQ(r, TextRange(6, 0));
    EXPECT_TRUE(s.attributes(-3, &r).isEmpty());
    EXPECT_EQ(r, TextRange(0, 0));
}

TEST(AttributedString, EqualNeighboursCoalesce) {
    AttributedString s(QStringLiteral("abcdef"));
    s.addAttribute(key, QColor(Qt::red), TextRange(0, 2));
    s.addAttribute(key, QColor(Qt::red), TextRange(2, 2)); // an equal value from another object
    // Splits the red stretch at 1 and 3. Removing the key again makes the three parts equal, and
    // they have to join back into 0 to 4.
    s.addAttribute(other, true, TextRange(1, 2));
    s.removeAttribute(other, TextRange(0, 6));
    TextRange r;
    s.attributes(0, &r);
    EXPECT_EQ(r, TextRange(0, 4));
    expectWellFormed(s);

    // A present null marker is a value of its own, not absence.
    s.addAttribute(AttributedStringKey::highlight, QVariant::fromValue(nullptr), TextRange(0, 1));
    s.addAttribute(AttributedStringKey::highlight, QVariant::fromValue(nullptr), TextRange(1, 1));
    // A QVariant holding nullptr is valid though null, so presence has to be tested with isValid
    // and not with isNull.
    EXPECT_TRUE(s.attribute(AttributedStringKey::highlight, 1, &r).isValid());
    EXPECT_EQ(r, TextRange(0, 2));
    // Adding an invalid value removes the key.
    s.addAttribute(AttributedStringKey::highlight, QVariant(), TextRange(0, 6));
    EXPECT_FALSE(s.attribute(AttributedStringKey::highlight, 0).isValid());
    s.attributes(0, &r);
    EXPECT_EQ(r, TextRange(0, 4));

    // Values of different types stay apart even when QVariant would convert one to the other.
    AttributedString t(QStringLiteral("abcd"));
    t.addAttribute(key, 1, TextRange(0, 2));
    t.addAttribute(key, QStringLiteral("1"), TextRange(2, 2));
    t.attribute(key, 0, &r);
    // If the integer 1 and the text "1" counted as equal, this range would be 0 to 4.
    EXPECT_EQ(r, TextRange(0, 2));

    // setAttributes replaces every key.
    t.setAttributes({{other, 3}}, TextRange(1, 2));
    EXPECT_EQ(t.attributes(1), (Attributes{{other, 3}}));
    EXPECT_EQ(t.attributes(0), (Attributes{{key, 1}}));
    // Before this the text has three different sets. Both keys are overwritten everywhere, so all
    // four characters end up alike and form one run.
    t.addAttributes({{key, 5}, {other, 4}}, TextRange(0, 4));
    t.attributes(0, &r);
    EXPECT_EQ(r, TextRange(0, 4));
}

// Equal edits of runs that had one set leave them one set, which a reader of the runs (the
// editor's drawing) tells alike by identity; an edit that changes nothing keeps the set.
TEST(AttributedString, EqualEditsShareOneSet) {
    AttributedString s(QStringLiteral("aaaa bbbb cccc"));
    s.addAttribute(key, QColor(Qt::red), TextRange(0, 4));
    s.addAttribute(key, QColor(Qt::red), TextRange(10, 4));
    // Copying the map does not copy its contents, so the returned set still shares its data with
    // the stored run and isSharedWith can compare identity instead of equality.
    const auto setAt = [&](qsizetype index) {
        Attributes found;
        s.forEachRun(TextRange(index, 1), [&](const Attributes &attributes, TextRange) { found = attributes; });
        return found;
    };
    EXPECT_TRUE(setAt(0).isSharedWith(setAt(10)));
    const Attributes plain = setAt(5);
    // Removing a key that is absent and, on the next line, setting a value already there must
    // neither split a run nor build a new set.
    s.addAttribute(other, QVariant(), TextRange(5, 4));
    s.addAttribute(key, QColor(Qt::red), TextRange(1, 2));
    EXPECT_TRUE(setAt(5).isSharedWith(plain));
    EXPECT_TRUE(setAt(1).isSharedWith(setAt(10)));
    expectWellFormed(s);

    // A string moved from, given a new text, edits as a new one.
    AttributedString moved = std::move(s);
    const AttributedString fresh(QStringLiteral("xyz"));
    s = fresh;
    s.addAttribute(key, 1, TextRange(0, 2));
    EXPECT_EQ(s.attributes(0), (Attributes{{key, 1}}));
    // The string moved to keeps its own attributes while the old variable is filled and edited
    // again.
    EXPECT_EQ(moved.attributes(0), (Attributes{{key, QColor(Qt::red)}}));
}

// Stretches where the key is absent are visited as well, with an invalid value. Going backwards
// gives the same clipped ranges in reverse order.
TEST(AttributedString, EnumerationClipsRunsToTheRange) {
    const AttributedString s = make(QStringLiteral("abcdefgh"), QStringLiteral("aabbb..c"));
    using Seen = std::vector<std::pair<QString, TextRange>>;
    auto visit = [&](TextRange range, bool reverse) {
        Seen seen;
        s.enumerateAttribute(
            key, range,
            [&](const QVariant &v, TextRange r, bool &) { seen.emplace_back(v.isValid() ? v.toString() : ".", r); },
            reverse);
        return seen;
    };
    // The range 1 to 7 cuts the first a off the run 0 to 2, and the bare stretch 5 to 7 ends just
    // before the c.
    const Seen forward{{"a", {1, 1}}, {"b", {2, 3}}, {".", {5, 2}}};
    EXPECT_EQ(visit(TextRange(1, 6), false), forward);
    EXPECT_EQ(visit(TextRange(1, 6), true), Seen(forward.rbegin(), forward.rend()));
    EXPECT_EQ(visit(TextRange(3, 0), false), Seen{});
    EXPECT_EQ(visit(TextRange(6, 99), false), (Seen{{".", {6, 1}}, {"c", {7, 1}}}));

    int calls = 0;
    // There are four runs; setting stop in the second call must keep the other two from being
    // visited.
    s.enumerateAttribute(key, TextRange(0, 8), [&](const QVariant &, TextRange, bool &stop) { stop = ++calls == 2; });
    EXPECT_EQ(calls, 2);

    // Characters 3 to 6 hold the last two b and one bare character, so the b run is clipped at its
    // front.
    const auto runs = runsOf(s, TextRange(3, 3));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].second, TextRange(3, 2));
    EXPECT_EQ(runs[1].second, TextRange(5, 1));
    EXPECT_TRUE(runs[1].first.isEmpty());
}

// The callback edits the string it is being called from. Ranges handed out afterwards have to
// follow the change in length: "AA" becoming "1" moves "BBB" from 4 to 3, and growing it to four
// characters moves the z in turn.
TEST(AttributedString, EnumerationGoesOnAfterAnEditedRun) {
    AttributedString s = make(QStringLiteral("xAAyBBBz"), QStringLiteral(".aa.bbb."));
    int visited = 0;
    s.enumerateAttribute(key, TextRange(0, s.length()), [&](const QVariant &v, TextRange r, bool &) {
        ++visited;
        if (v == QVariant(QStringLiteral("a")))
            s.replaceCharacters(r, make(QStringLiteral("1"), QStringLiteral("1")));
        else if (v == QVariant(QStringLiteral("b")))
            s.replaceCharacters(r, QStringLiteral("2222"));
    });
    // The five runs of the original text are each visited once; the inserted text is not visited
    // again.
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(s.string(), QStringLiteral("x1y2222z"));
    EXPECT_EQ(marksOf(s), QStringLiteral(".1.bbbb."));

    // Deleting every visited run leaves nothing behind and ends the visit.
    AttributedString t = make(QStringLiteral("abcdef"), QStringLiteral("aabbcc"));
    // The end of the visit has to shrink with the text, or it would go on past what is left.
    t.enumerateAttributes(TextRange(0, 6), [&](const Attributes &, TextRange r, bool &) { t.deleteCharacters(r); });
    EXPECT_TRUE(t.isEmpty());
}

// Edits far apart stay apart, so only their stretches are drawn again; those that meet join.
TEST(AttributedString, EditedRangesJoinOnlyWhereTheyMeet) {
    AttributedString text(QString(10000, u'x'));
    // The result is dropped on purpose: it empties the record of the construction, so the later
    // call reports the additions below and nothing else.
    text.takeEditedAttributesRanges();
    // Out of order, as a search marks and unmarks its hits.
    for (qsizetype at : {5000, 100, 9000, 2000, 7000, 3000, 8000, 4000, 6000, 1000, 500, 1500, 2500, 3500, 4500,
                         5500, 6500, 7500, 8500, 9500})
        text.addAttribute(QStringLiteral("mark"), true, TextRange(at, 4));
    text.addAttribute(QStringLiteral("mark"), true, TextRange(102, 10)); // overlaps 100..104
    text.addAttribute(QStringLiteral("mark"), true, TextRange(112, 3));  // touches it
    const QList<TextRange> edited = text.takeEditedAttributesRanges();
    // Twenty places were marked. The extra two edits join the one at 100: 100 to 104 meets 102 to
    // 112, then 112 to 115 touches that, which gives length 15.
    ASSERT_EQ(edited.size(), 20);
    EXPECT_EQ(edited.first(), TextRange(100, 15));
    EXPECT_EQ(edited.at(1), TextRange(500, 4));
    EXPECT_EQ(edited.last(), TextRange(9500, 4));
    for (qsizetype i = 1; i < edited.size(); ++i)
        EXPECT_LT(edited.at(i - 1).upperBound(), edited.at(i).location) << i;
}

TEST(AttributedString, SubstringKeepsAttributes) {
    const AttributedString s = make(QStringLiteral("abcdef"), QStringLiteral("aabbcc"));
    EXPECT_EQ(s.attributedSubstring(TextRange(1, 4)), make(QStringLiteral("bcde"), QStringLiteral("abbc")));
    // The length is cut at the end of the text, leaving 4 to 6.
    EXPECT_EQ(s.attributedSubstring(TextRange(4, 99)), make(QStringLiteral("ef"), QStringLiteral("cc")));
    EXPECT_EQ(s.attributedSubstring(TextRange(3, 0)), AttributedString());
    EXPECT_EQ(s.attributedSubstring(TextRange(0, 6)), s);
    // Equality needs both parts: this one differs in a mark alone, the next in a letter alone.
    EXPECT_NE(s, make(QStringLiteral("abcdef"), QStringLiteral("aabbc.")));
    EXPECT_NE(s, make(QStringLiteral("abcdeF"), QStringLiteral("aabbcc")));
}

TEST(AttributedString, TodoAttributeIsFoundWhateverItsValue) {
    EXPECT_FALSE(hasTodoAttribute(AttributedString()));
    AttributedString s(QStringLiteral("- [ ] task"), {{AttributedStringKey::font, 12}});
    EXPECT_FALSE(hasTodoAttribute(s));
    // Zero counts because presence decides, not the value. It sits on the last of ten characters,
    // so the search has to reach the end.
    s.addAttribute(AttributedStringKey::todo, 0, TextRange(9, 1));
    EXPECT_TRUE(hasTodoAttribute(s));
    s.removeAttribute(AttributedStringKey::todo, TextRange(0, s.length()));
    EXPECT_FALSE(hasTodoAttribute(s));
}

// One text and range with the expected whole lines and whole paragraphs. Both results include the
// terminator and may differ, since some characters end a line but not a paragraph.
struct LineCase {
    QString text;
    TextRange range;
    TextRange line;
    TextRange paragraph;
};

// Percent-encoding keeps line breaks and separators visible in the test output.
void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.text.toUtf8().toPercentEncoding().toStdString() << " ";
    PrintTo(c.range, os);
}

class LineRanges : public testing::TestWithParam<LineCase> {};

// The free functions and the member functions have to agree.
TEST_P(LineRanges, CoverWholeLinesWithTerminators) {
    const LineCase &c = GetParam();
    EXPECT_EQ(lineRange(c.text, c.range), c.line);
    EXPECT_EQ(paragraphRange(c.text, c.range), c.paragraph);
    const AttributedString s(c.text);
    EXPECT_EQ(s.lineRange(c.range), c.line);
    EXPECT_EQ(s.paragraphRange(c.range), c.paragraph);
}

// A range is widened to whole lines at both ends. One that ends just after a terminator does not
// pull in the next line, so 0 to 3 in "ab\ncd" stays 0 to 3. The pair \r\n counts as one
// terminator and is not split, even when the range starts or ends inside it. U+0085 ends both
// lines and paragraphs.
INSTANTIATE_TEST_SUITE_P(
    AttributedString, LineRanges,
    testing::Values(LineCase{"ab\ncd", {0, 0}, {0, 3}, {0, 3}},     //
                    LineCase{"ab\ncd", {4, 0}, {3, 2}, {3, 2}},     // last line without terminator
                    LineCase{"ab\ncd", {5, 0}, {3, 2}, {3, 2}},     // end of text
                    LineCase{"ab\ncd", {1, 3}, {0, 5}, {0, 5}},     // spans two lines
                    LineCase{"ab\ncd", {2, 1}, {0, 3}, {0, 3}},     // just the terminator
                    LineCase{"ab\ncd", {0, 3}, {0, 3}, {0, 3}},     // ends right after a terminator
                    LineCase{"ab\ncd", {99, 5}, {3, 2}, {3, 2}},    // clamped
                    LineCase{"ab\r\ncd", {3, 0}, {0, 4}, {0, 4}},   // between \r and \n
                    LineCase{"ab\r\ncd", {1, 2}, {0, 4}, {0, 4}},   // ends between \r and \n
                    LineCase{"ab\r\ncd", {4, 0}, {4, 2}, {4, 2}},   //
                    LineCase{"ab\rcd", {3, 0}, {3, 2}, {3, 2}},     // lone \r
                    LineCase{"ab\n", {3, 0}, {3, 0}, {3, 0}},       // empty last line
                    LineCase{"ab\n", {2, 0}, {0, 3}, {0, 3}},       //
                    LineCase{"a\n\nb", {2, 0}, {2, 1}, {2, 1}},     // empty line
                    LineCase{"", {0, 0}, {0, 0}, {0, 0}},           //
                    LineCase{QStringLiteral("a\u2028b\u2029c"), {0, 0}, {0, 2}, {0, 4}}, // U+2028 ends lines only
                    LineCase{QStringLiteral("a\u2028b\u2029c"), {2, 0}, {2, 2}, {0, 4}}, //
                    LineCase{QStringLiteral("a\u2028b\u2029c"), {4, 0}, {4, 1}, {4, 1}}, //
                    LineCase{QStringLiteral("x\u0085y"), {2, 0}, {2, 1}, {2, 1}}));

// Random edits against a one-map-per-character model, from an empty text and from a long one
// whose runs fill many storage chunks. Copies taken along the way share the chunks the edits
// leave alone and must keep what they were.
class RandomEdits : public ::testing::TestWithParam<int> {};

TEST_P(RandomEdits, MatchACharacterModel) {
    // The fixed seed gives the same series of edits again on the same build.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QString text(GetParam(), u'x');
    AttributedString s(text);
    // Holds one map per character and must stay as long as the text; the cases below change both
    // together.
    std::vector<Attributes> model(std::size_t(text.length()));
    // Steps of 1 to 4 leave some characters bare, so the starting text is made of many short runs.
    for (qsizetype i = 0; i < text.length(); i += pick(1, 4)) {
        const QVariant value = pick(1, 3);
        s.addAttribute(key, value, TextRange(i, 1));
        model[std::size_t(i)].insert(key, value);
    }

    // Keeps the string with the text and model it had when copied, to be compared after all edits
    // are done.
    struct Snapshot {
        AttributedString copy;
        QString text;
        std::vector<Attributes> model;
    };
    std::vector<Snapshot> snapshots;
    for (int step = 0; step < 3000; ++step) {
        if (step % 300 == 0)
            snapshots.push_back({s, text, model});
        const qsizetype n = text.length();
        // Locations from -1 to one past the end and lengths down to -1 are meant, so that clamping
        // is exercised as well.
        TextRange range(pick(-1, int(n) + 1), pick(-1, 4));
        // The whole text is taken in one step of ten when starting empty, but in one of two
        // hundred when starting long, since replacing it throws away the many runs.
        if (pick(0, GetParam() == 0 ? 9 : 199) == 0)
            range = TextRange(0, n);
        // Repeats the expected clamping for the model. With 10 characters, (-1, 4) becomes 0 to 3
        // and (11, 2) becomes the empty range at 10. The lower end comes first because it bounds
        // the upper one.
        const qsizetype lo = std::clamp<qsizetype>(range.location, 0, n);
        const qsizetype hi = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), lo, n);
        const QString k = pick(0, 1) ? key : other;
        const QVariant value = pick(1, 2);
        // Values 5 and 6 both reach the default case, which makes replacing with attributed text
        // the most frequent edit.
        switch (pick(0, 6)) {
        case 4: {
            // A restyle leaves what its removals and then its spans' additions would, over a
            // few characters or over many runs.
            const TextRange restyled = pick(0, 1) ? range : TextRange(lo, pick(0, 600));
            const qsizetype from = std::clamp<qsizetype>(restyled.location, 0, n);
            const qsizetype to = std::clamp<qsizetype>(restyled.location + std::max<qsizetype>(restyled.length, 0), from, n);
            QStringList removed;
            if (pick(0, 1))
                removed.append(key);
            if (pick(0, 1))
                removed.append(other);
            // The spans below point into this vector, so it must not grow or go away before the
            // restyle and the model update are done.
            std::vector<Attributes> looks(3);
            looks[0].insert(key, 1);
            looks[1].insert(other, 2);
            looks[1].insert(key, QVariant()); // an invalid value removes the key
            looks[2].insert(key, 2);
            looks[2].insert(other, 1);
            std::vector<AttributedString::Restyling> spans;
            // Each span covers 0 to 3 characters, and a null set skips its stretch without adding.
            // Together the spans may fall short of the range or run past its end.
            for (int count = pick(0, restyled.length > 8 ? 200 : 4); count > 0; --count)
                spans.push_back({pick(0, 3), pick(0, 3) == 3 ? nullptr : &looks[std::size_t(pick(0, 2))]});
            s.restyle(restyled, removed, spans);
            // Removal comes first and covers the whole range; the other way round it would take
            // away what the spans have just added.
            for (qsizetype i = from; i < to; ++i)
                for (const QString &gone : removed)
                    model[std::size_t(i)].remove(gone);
            // Spans lie end to end, counted from the clamped start of the range.
            qsizetype at = from;
            for (const auto &span : spans) {
                for (qsizetype i = at; i < std::min(at + span.length, to) && span.added; ++i) {
                    for (auto it = span.added->cbegin(); it != span.added->cend(); ++it) {
                        if (it.value().isValid())
                            model[std::size_t(i)].insert(it.key(), it.value());
                        else
                            model[std::size_t(i)].remove(it.key());
                    }
                }
                // Moves on for a null set too, otherwise the following spans would slide to the
                // left.
                at += span.length;
            }
            break;
        }
        case 0:
            s.addAttribute(k, value, range);
            for (qsizetype i = lo; i < hi; ++i)
                model[std::size_t(i)].insert(k, value);
            break;
        case 1:
            s.removeAttribute(k, range);
            for (qsizetype i = lo; i < hi; ++i)
                model[std::size_t(i)].remove(k);
            break;
        case 2: {
            const QString insert = QString(pick(0, 3), QChar(u'a' + pick(0, 25)));
            Attributes inherited;
            // Mirrors the rule for plain text: the first replaced character, else the one before,
            // else the first. It has to be read before the model is erased.
            if (n > 0)
                inherited = model[std::size_t(hi > lo ? lo : std::max<qsizetype>(lo - 1, 0))];
            s.replaceCharacters(range, insert);
            model.erase(model.begin() + lo, model.begin() + hi);
            model.insert(model.begin() + lo, std::size_t(insert.length()), inherited);
            text.replace(lo, hi - lo, insert);
            break;
        }
        case 3: {
            // A long stretch of the text itself, runs and all, moved elsewhere.
            const TextRange source(lo, std::min<qsizetype>(n - lo, pick(0, 400)));
            // The copy is taken before the insertion, so the target may lie inside the source
            // stretch.
            const AttributedString copy = s.attributedSubstring(source);
            const std::vector<Attributes> copied(model.begin() + source.location, model.begin() + source.upperBound());
            const qsizetype at = pick(0, int(n));
            s.insert(copy, at);
            model.insert(model.begin() + at, copied.begin(), copied.end());
            text.insert(at, copy.string());
            if (pick(0, 1)) {
                // The insertion may have made the text longer, so the current length is used here;
                // the count taken at the start of the step no longer holds.
                const TextRange cut(pick(0, int(text.length())), pick(0, 300));
                const qsizetype from = std::min(cut.location, text.length());
                const qsizetype to = std::min(cut.upperBound(), text.length());
                s.deleteCharacters(cut);
                model.erase(model.begin() + from, model.begin() + to);
                text.remove(from, to - from);
            }
            break;
        }
        default: {
            const qsizetype length = pick(0, 3);
            AttributedString insert(QString(length, u'Z'));
            std::vector<Attributes> inserted(static_cast<std::size_t>(length));
            // Half of the non-empty insertions mark their first character and leave the rest bare.
            // Nothing is inherited in this case, so the model takes exactly these maps.
            if (length > 0 && pick(0, 1)) {
                insert.addAttribute(k, value, TextRange(0, 1));
                inserted[0].insert(k, value);
            }
            s.replaceCharacters(range, insert);
            model.erase(model.begin() + lo, model.begin() + hi);
            model.insert(model.begin() + lo, inserted.begin(), inserted.end());
            text.replace(lo, hi - lo, insert.string());
            break;
        }
        }

        // Texts are compared first, because the loop below indexes the model by the length of the
        // text.
        ASSERT_EQ(s.string(), text) << "step " << step;
        for (qsizetype i = 0; i < text.length(); ++i)
            ASSERT_EQ(s.attributes(i), model[std::size_t(i)]) << "step " << step << " index " << i;
        expectWellFormed(s);
        // An empty text has no index to choose, and the picker's bounds would be the wrong way
        // round.
        if (!text.isEmpty()) {
            const qsizetype i = pick(0, int(text.length()) - 1);
            TextRange r;
            const QVariant v = s.attribute(key, i, &r);
            // Walks outwards from the chosen character while the model holds the same value. A
            // missing key reads as an invalid value, so bare stretches are measured the same way.
            qsizetype a = i, b = i + 1;
            while (a > 0 && model[std::size_t(a - 1)].value(key) == v)
                --a;
            while (b < text.length() && model[std::size_t(b)].value(key) == v)
                ++b;
            ASSERT_EQ(r, TextRange(a, b - a)) << "step " << step;
        }
    }
    // Looks at the copies once all edits are over, when a write into shared storage would have
    // changed them.
    for (const Snapshot &snapshot : snapshots) {
        ASSERT_EQ(snapshot.copy.string(), snapshot.text);
        for (qsizetype i = 0; i < snapshot.text.length(); ++i)
            ASSERT_EQ(snapshot.copy.attributes(i), snapshot.model[std::size_t(i)]) << "index " << i;
        expectWellFormed(snapshot.copy);
    }
}

INSTANTIATE_TEST_SUITE_P(AttributedString, RandomEdits, ::testing::Values(0, 3000));

// The text moves whichever side of an edit is shorter, in place: random edits near either end
// and in the middle against a plain QString, with copies taken along the way keeping their text.
TEST(AttributedString, TextEditsMatchAPlainString) {
    const int lengths[] = {0, 1, 57, 20000};
    for (const int length : lengths) {
        std::mt19937 rng(quint32(7919 + length));
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        QString plain;
        // Since 7 and 90 share no factor, the pattern repeats after 90 characters and not sooner,
        // so text shifted by a few places does not look the same.
        for (int i = 0; i < length; ++i)
            plain.append(QChar(u'!' + (i * 7) % 90));
        AttributedString s(plain);
        // Holds the latest copy with the text it had when taken; a newer copy takes its place
        // every 97 steps.
        std::optional<std::pair<AttributedString, QString>> held;
        for (int step = 0; step < 2000; ++step) {
            const int n = int(plain.size());
            int at = 0;
            // One edit in four starts within 8 characters of the front, one in four within 8 of
            // the end, and the rest anywhere.
            switch (pick(0, 3)) {
            case 0: at = pick(0, std::min(n, 8)); break;
            case 1: at = n - pick(0, std::min(n, 8)); break;
            default: at = pick(0, n); break;
            }
            // Capped at what is left after the position, so the plain string and the tested one
            // remove the same number of characters.
            const int removed = std::min(n - at, pick(0, 2) == 0 ? 0 : pick(0, 6));
            QString inserted;
            for (int i = pick(0, 2) == 0 ? 0 : pick(1, 5); i > 0; --i)
                inserted.append(QChar(u'A' + pick(0, 25)));
            // Taken just before an edit, so that the very next change has to leave the shared text
            // alone.
            if (step % 97 == 0)
                held.emplace(s, plain);
            s.replaceCharacters(TextRange(at, removed), inserted);
            plain.replace(at, removed, inserted);
            ASSERT_EQ(s.string(), plain) << "length " << length << " step " << step;
            ASSERT_EQ(s.length(), plain.size());
            if (held) {
                // Checked after each step, which names the edit that reached into the copy.
                ASSERT_EQ(held->first.string(), held->second) << "length " << length << " step " << step;
            }
        }
    }
}
