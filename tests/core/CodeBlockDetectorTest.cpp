/*
 * Tests how fenced code blocks are found in a text and how the detector compares them with the
 * blocks it remembers from the previous call. The detector first moves the remembered ranges by
 * the edit, then sorts the differences into new code, text that became Markdown, and the block
 * being edited. Expected values are worked out by hand for small texts, and a randomised test
 * checks the comparison functions against a slow, simple reference. The highlighting setting is
 * shared by the whole process, so tests that switch it off turn it on again.
 */
#include "core/AttributedString.h"
#include "core/CodeBlockDetector.h"
#include "core/UserDefaultsManagement.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Returns the blocks as text, so the table below can state what is found without counting
// positions.
QStringList blockTexts(const QString &text) {
    QStringList found;
    for (const TextRange &range : CodeBlockDetector::shared().findCodeBlocks(AttributedString(text)))
        found.append(text.mid(range.location, range.length));
    return found;
}

// Gives a braced list its type. The parentheses of the call also protect its commas, which a test
// macro would otherwise take as separators between arguments.
QList<TextRange> ranges(std::initializer_list<TextRange> list) { return QList<TextRange>(list); }

// A detector whose previous blocks are `previous`.
CodeBlockDetector detectorWith(const QList<TextRange> &previous) {
    // codeBlocks() remembers the blocks passed as its last argument, so one call with an empty
    // text is enough to plant them; its result is not needed.
    CodeBlockDetector detector;
    detector.codeBlocks(AttributedString(), TextRange(0, 0), 0, previous);
    return detector;
}

}

TEST(CodeBlockDetectorTest, FencesThatAreAndAreNotFences) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    struct Case {
        const char *text;
        QStringList blocks;
    };
    // A fence has to start its line, and a language such as "c++", "c#" or one followed by a space
    // makes it no fence. A block needs at least one line between its fences, even an empty one.
    // "```x" does not close a block, so that block runs on to the next bare fence.
    const Case cases[] = {
        {"```python\nprint(1)\n```", {"```python\nprint(1)\n```"}},
        {"text\n```\na\n```\nmore", {"```\na\n```"}},
        {"```c++\na\n```", {}},
        {"```objective-c\na\n```", {}},
        {"```c#\na\n```", {}},
        {"```py \na\n```", {}},
        {"  ```\na\n```", {}},
        {"x ```\na\n```", {}},
        {"```\n```", {}},
        {"```\n\n```", {"```\n\n```"}},
        {"```\nnever closed\n", {}},
        {"```\na\n```x\nb\n```\n", {"```\na\n```x\nb\n```"}},
        {"```\na\n```\n```\nb\n```", {"```\na\n```", "```\nb\n```"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(blockTexts(QString::fromUtf8(c.text)), c.blocks) << c.text;

    // Each block is 3 + 1 + 1 + 1 + 3 = 9 characters long. With the line break at 9, the second
    // one starts at 10, and a search limited to that range must find it alone.
    const QString text = QStringLiteral("```\na\n```\n```\nb\n```");
    EXPECT_EQ(CodeBlockDetector::shared().findCodeBlocks(AttributedString(text), TextRange(10, 9)),
              ranges({TextRange(10, 9)}));

    UserDefaultsManagement::setCodeBlockHighlight(false);
    EXPECT_TRUE(blockTexts(QStringLiteral("```\na\n```")).isEmpty());
    UserDefaultsManagement::setCodeBlockHighlight(true);
}

TEST(CodeBlockDetectorTest, AdjustsPreviousRangesAroundAnEdit) {
    // The blocks cover 0 to 20 and 30 to 40. An edit is given as its range after the change plus
    // the change in length, so a deletion has length 0 and a negative delta.
    const CodeBlockDetector detector = detectorWith(ranges({TextRange(0, 20), TextRange(30, 10)}));
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(25, 5), 5), ranges({TextRange(0, 20), TextRange(35, 10)}));
    // Text inserted exactly at a block's start pushes the block along and does not join it.
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(30, 5), 5), ranges({TextRange(0, 20), TextRange(35, 10)}));
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(10, 5), 5), ranges({TextRange(0, 25), TextRange(35, 10)}));
    // Text inserted exactly at a block's end stays outside it: the first block keeps its length of
    // 20.
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(20, 5), 5), ranges({TextRange(0, 20), TextRange(35, 10)}));
    // A deletion from inside the first block past its end leaves what came before it; one from a
    // block's start shortens it there; a block the deletion takes whole is dropped.
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(5, 0), -20), ranges({TextRange(0, 5), TextRange(10, 10)}));
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(5, 0), -14), ranges({TextRange(0, 6), TextRange(16, 10)}));
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(30, 0), -3), ranges({TextRange(0, 20), TextRange(30, 7)}));
    // Deleting 0 to 22 swallows the first block, and the second moves from 30 to 8.
    EXPECT_EQ(detector.adjustPreviousRanges(TextRange(0, 0), -22), ranges({TextRange(8, 10)}));

    // The check that skips building the moved list agrees with comparing it, dropped blocks included.
    const std::pair<TextRange, qsizetype> edits[] = {
        {TextRange(25, 5), 5}, {TextRange(10, 5), 5}, {TextRange(5, 0), -20}, {TextRange(5, 0), -14},
        {TextRange(30, 0), -3}, {TextRange(45, 1), 1}};
    for (const auto &[edit, delta] : edits) {
        const QList<TextRange> moved = detector.adjustPreviousRanges(edit, delta);
        EXPECT_TRUE(detector.previousRangesMatch(moved, edit, delta)) << edit.location << " " << delta;
        // A list that is one block short, one block long or off by one position must not match; a
        // check of the sizes or of the first block alone would miss some of these.
        EXPECT_FALSE(detector.previousRangesMatch(moved.mid(0, moved.size() - 1), edit, delta));
        EXPECT_FALSE(detector.previousRangesMatch(moved + ranges({TextRange(60, 3)}), edit, delta));
        QList<TextRange> shifted = moved;
        // last() needs a block to be left, and each edit above leaves at least the second one.
        shifted.last().location += 1;
        EXPECT_FALSE(detector.previousRangesMatch(shifted, edit, delta));
    }
}

TEST(CodeBlockDetectorTest, ComparesBlocksAcrossEdits) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    CodeBlockDetector detector;

    // Typing the closing fence makes a completely new block.
    AttributedString text(QStringLiteral("intro\n```\ncode\n``"));
    // Plants the starting state: the fence is still open, so no block is remembered. Each later
    // call compares with the blocks of the call before it, so the calls have to follow the edits
    // in order.
    detector.codeBlocks(text, TextRange(0, 0), 0, detector.findCodeBlocks(text));
    text.replaceCharacters(TextRange(text.length(), 0), QStringLiteral("`"));
    CodeBlockRanges result = detector.codeBlocks(text, TextRange(text.length() - 1, 1), 1, detector.findCodeBlocks(text));
    EXPECT_FALSE(result.newRanges);
    // "intro" and its line break take 6 characters, and the block from there to the end of the 18
    // is 12 long.
    EXPECT_EQ(result.code, ranges({TextRange(6, 12)}));
    EXPECT_EQ(result.md, ranges({}));
    // A new block is highlighted whole, so it is not the edited block.
    EXPECT_FALSE(result.edited);

    // Typing inside the body: the block is the edited one, its line the edited paragraph.
    text.replaceCharacters(TextRange(12, 0), QStringLiteral("X"));
    result = detector.codeBlocks(text, TextRange(12, 1), 1, detector.findCodeBlocks(text));
    EXPECT_EQ(result.code, ranges({}));
    EXPECT_EQ(result.md, ranges({}));
    EXPECT_EQ(result.edited, TextRange(6, 13));
    // The line "coXde" with its line break: 6 characters from position 10.
    EXPECT_EQ(result.editedParagraph, TextRange(10, 6));

    // The caret right behind the closing fence counts as inside.
    result = detector.codeBlocks(text, TextRange(19, 0), 0, detector.findCodeBlocks(text));
    EXPECT_EQ(result.edited, TextRange(6, 13));

    // Deleting the closing fence: the old block comes back whole as Markdown.
    text.deleteCharacters(TextRange(18, 1));
    result = detector.codeBlocks(text, TextRange(18, 0), -1, detector.findCodeBlocks(text));
    EXPECT_EQ(result.code, ranges({}));
    // The remembered block was 13 long; the deleted character shortens it to 12 before it is
    // reported.
    EXPECT_EQ(result.md, ranges({TextRange(6, 12)}));
    EXPECT_FALSE(result.edited);
    EXPECT_FALSE(result.editedParagraph);
}

TEST(CodeBlockDetectorTest, SplitMergeAndExpand) {
    const QList<TextRange> one{TextRange(0, 40)};
    const QList<TextRange> two{TextRange(0, 15), TextRange(20, 20)};
    EXPECT_EQ(CodeBlockDetector::findBlocksFromSplit(two, one), two);
    EXPECT_EQ(CodeBlockDetector::findBlocksFromMerge(one, two), one);
    EXPECT_EQ(CodeBlockDetector::findCompletelyNewBlocks(ranges({TextRange(50, 5)}), one), ranges({TextRange(50, 5)}));
    // The block grew from 40 to 50 and counts as expanded, unless the third argument already lists
    // it, as in the next check.
    EXPECT_EQ(CodeBlockDetector::findExpandedBlocks(ranges({TextRange(0, 50)}), one, {}), ranges({TextRange(0, 50)}));
    EXPECT_EQ(CodeBlockDetector::findExpandedBlocks(ranges({TextRange(0, 50)}), one, ranges({TextRange(0, 50)})),
              ranges({}));
    // Merged: only the parts of the old blocks that the new one does not cover are Markdown.
    EXPECT_EQ(CodeBlockDetector::findRangesBecameMarkdown(ranges({TextRange(0, 10), TextRange(20, 10)}),
                                                          ranges({TextRange(5, 20)})),
              ranges({TextRange(0, 5), TextRange(25, 5)}));
    EXPECT_EQ(CodeBlockDetector::findRangesBecameMarkdown(one, {}), one);

    // With highlighting off every remembered block comes back as Markdown.
    CodeBlockDetector detector = detectorWith(two);
    UserDefaultsManagement::setCodeBlockHighlight(false);
    const AttributedString text(QString(60, u'x'));
    // The edit at 50 lies behind both remembered blocks, so they come back without being moved.
    const CodeBlockRanges result = detector.codeBlocks(text, TextRange(50, 1), 1, detector.findCodeBlocks(text));
    EXPECT_EQ(result.md, two);
    UserDefaultsManagement::setCodeBlockHighlight(true);
}

namespace {

// The comparisons look only at ranges that can meet; over random lists they must answer as a
// look at every pair does.
QList<TextRange> meetingEveryPair(const QList<TextRange> &ranges, TextRange range) {
    QList<TextRange> met;
    for (const TextRange &r : ranges)
        if (r.intersects(range))
            met.append(r);
    return met;
}

// Makes up to 12 blocks from left to right. Without overlap the gap is 0 to 8, so blocks may
// touch. With overlap a block can even start before the previous one: after a block at 10 of
// length 1, a step of -6 from 11 gives 5.
QList<TextRange> randomBlocks(std::mt19937 &rng, bool mayOverlap) {
    QList<TextRange> blocks;
    qsizetype at = 0;
    const int count = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < count; ++i) {
        at += std::uniform_int_distribution<int>(mayOverlap ? -6 : 0, 8)(rng);
        const qsizetype length = std::uniform_int_distribution<int>(1, 10)(rng);
        // A negative step near the beginning could lead below zero, so the start is held at 0, and
        // the next line continues from that same start.
        blocks.append(TextRange(std::max<qsizetype>(at, 0), length));
        at = std::max<qsizetype>(at, 0) + length;
    }
    return blocks;
}

} // namespace

TEST(CodeBlockDetectorTest, ComparisonsMatchALookAtEveryPair) {
    // The fixed seed makes a failing round come up again when the test is rerun.
    std::mt19937 rng(4107);
    for (int round = 0; round < 2000; ++round) {
        const QList<TextRange> now = randomBlocks(rng, false);
        // In one round out of three the old blocks may overlap; the new ones do not in any round.
        const QList<TextRange> before = randomBlocks(rng, round % 3 == 0);

        QList<TextRange> fresh, split, merged, gone;
        for (const TextRange &block : now) {
            if (meetingEveryPair(before, block).isEmpty())
                fresh.append(block);
            if (meetingEveryPair(before, block).size() >= 2)
                merged.append(block);
        }
        for (const TextRange &old : before) {
            const QList<TextRange> parts = meetingEveryPair(now, old);
            // An old block met by two or more new ones was split, and all its parts are reported.
            // Overlapping old blocks can add the same part twice, and the detector has to do so
            // too.
            if (parts.size() >= 2)
                split.append(parts);
            // Starts with the whole old block and cuts out one new block after another. Cutting 3
            // to 5 out of 0 to 10 leaves 0 to 3 and 5 to 10, and the next new block is then cut
            // from both pieces.
            QList<TextRange> left{old};
            for (const TextRange &block : parts) {
                QList<TextRange> next;
                for (const TextRange &part : left) {
                    const auto common = part.intersection(block);
                    if (!common) {
                        next.append(part);
                        continue;
                    }
                    if (part.location < common->location)
                        next.append(TextRange(part.location, common->location - part.location));
                    if (part.upperBound() > common->upperBound())
                        next.append(TextRange(common->upperBound(), part.upperBound() - common->upperBound()));
                }
                left = next;
            }
            gone.append(left);
        }
        ASSERT_EQ(CodeBlockDetector::findCompletelyNewBlocks(now, before), fresh) << round;
        ASSERT_EQ(CodeBlockDetector::findBlocksFromSplit(now, before), split) << round;
        ASSERT_EQ(CodeBlockDetector::findBlocksFromMerge(now, before), merged) << round;
        // The old blocks come first here, unlike in the three calls above.
        ASSERT_EQ(CodeBlockDetector::findRangesBecameMarkdown(before, now), gone) << round;
    }
}
