/*
 * Picks the words of a paragraph that are worth a spelling check, and tells whether a position
 * lies in code. For the words, it first gathers the ranges to leave out (code blocks, code spans
 * and runs with certain attributes), then scans the characters and keeps the words that meet none
 * of them. The position test uses the same block and span helpers, and also counts backticks to
 * notice a span that is still open. Both need the code blocks sorted and disjoint.
 */
#include "core/SpellingWords.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/RegexMatch.h"

#include <algorithm>

namespace Key = AttributedStringKey;

namespace {

bool isApostrophe(QChar c) {
    return c == u'\'' || c == QChar(0x2019);
}

// Marks count too, so a letter followed by a separate combining accent does not split its word.
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// Paths, addresses, file names and identifiers are no words of a language.
bool joinsSomethingElse(QStringView text, qsizetype start, qsizetype end) {
    // These characters join on their own, but a dot only with a word character on its far side:
    // both halves of "main.cpp" are dropped, while the last word before a full stop is kept.
    static const QStringView joiners = u"_/\\@";
    if (start > 0 && (joiners.contains(text.at(start - 1)) ||
                      (text.at(start - 1) == u'.' && start > 1 && isWordPart(text.at(start - 2)))))
        return true;
    if (end < text.size() && (joiners.contains(text.at(end)) ||
                              (text.at(end) == u'.' && end + 1 < text.size() && isWordPart(text.at(end + 1)))))
        return true;
    return false;
}

// The blocks are disjoint and in text order: those meeting `range` are found by halving, as a
// long note holds thousands of them.
QList<TextRange> blocksMeeting(const QList<TextRange> &blocks, TextRange range) {
    QList<TextRange> meeting;
    auto block = std::partition_point(blocks.cbegin(), blocks.cend(),
                                      [&](const TextRange &b) { return b.upperBound() <= range.location; });
    // A block that starts exactly where the range ends is included as well, so callers still test
    // for real overlap.
    for (; block != blocks.cend() && block->location <= range.upperBound(); ++block)
        meeting.append(*block);
    return meeting;
}

bool inAny(const QList<TextRange> &ranges, TextRange word) {
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const TextRange &range) { return range.intersects(word); });
}

QList<TextRange> codeSpans(const AttributedString &text, TextRange paragraph) {
    QList<TextRange> spans;
    // Looking for a backtick is far cheaper than the pattern search, and most plain paragraphs
    // have none.
    if (!QStringView(text.string()).mid(paragraph.location, paragraph.length).contains(u'`'))
        return spans;
    NotesTextProcessor::codeSpanRegex().matches(text.string(), paragraph,
                                                [&](const RegexMatch &match) { spans.append(match.range()); });
    return spans;
}

} // namespace

QList<TextRange> SpellingWords::checkable(const AttributedString &text, TextRange paragraph,
                                          const QList<TextRange> &codeBlocks) {
    QList<TextRange> words;
    const TextRange inside = paragraph.intersection(TextRange(0, text.length())).value_or(TextRange(0, 0));
    if (inside.isEmpty())
        return words;
    QList<TextRange> excluded = blocksMeeting(codeBlocks, inside);
    // A paragraph wholly inside one block has nothing to check, so the span search and the scan
    // are skipped.
    if (std::any_of(excluded.cbegin(), excluded.cend(), [&](const TextRange &block) { return block.contains(inside); }))
        return words;
    excluded.append(codeSpans(text, inside));
    text.forEachRun(inside, [&](const AttributedString::Attributes &attributes, TextRange run) {
        if (attributes.contains(Key::link) || attributes.contains(Key::tag) || attributes.contains(Key::yamlBlock) ||
            attributes.contains(Key::accountValue) || attributes.contains(Key::attachment))
            excluded.append(run);
    });

    const QStringView string(text.string());
    qsizetype i = inside.location;
    const qsizetype end = inside.upperBound();
    while (i < end) {
        if (!isWordPart(string.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        bool digits = false;
        // An apostrophe belongs to the word only between two letters: "don't" is one word, while
        // "dogs'" ends before it. Looking one character back stays in range, because a word begins
        // with a letter, number or mark.
        while (i < end && (isWordPart(string.at(i)) ||
                           (isApostrophe(string.at(i)) && i + 1 < end && string.at(i + 1).isLetter() &&
                            string.at(i - 1).isLetter()))) {
            digits = digits || string.at(i).isDigit();
            ++i;
        }
        const TextRange word(start, i - start);
        // One digit anywhere drops the whole word, so "mp3" is not checked.
        if (!digits && !joinsSomethingElse(string, start, i) && !inAny(excluded, word))
            words.append(word);
    }
    return words;
}

bool SpellingWords::isInCode(const AttributedString &text, qsizetype position, const QList<TextRange> &codeBlocks) {
    const QList<TextRange> meeting = blocksMeeting(codeBlocks, TextRange(position, 0));
    if (std::any_of(meeting.cbegin(), meeting.cend(), [&](const TextRange &block) {
            // Both edges count as outside: for a block from 10 to 20, positions 11 to 19 are in
            // code, 10 and 20 are not.
            return position > block.location && position < block.upperBound();
        }))
        return true;
    const TextRange paragraph = text.paragraphRange(TextRange(std::min(position, text.length()), 0));
    const QList<TextRange> spans = codeSpans(text, paragraph);
    if (std::any_of(spans.cbegin(), spans.cend(), [&](const TextRange &span) {
            return position > span.location && position < span.upperBound();
        }))
        return true;
    // A span being typed has no closing backtick yet.
    const QStringView before = QStringView(text.string()).mid(paragraph.location, position - paragraph.location);
    // Counts the backticks before the position that belong to no finished span; an odd number
    // means one is still open. In "`a` and `b" the first two form a span and one is left, so the
    // end is in code.
    qsizetype open = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before.at(i) == u'`' &&
            std::none_of(spans.cbegin(), spans.cend(), [&](const TextRange &span) {
                return span.contains(paragraph.location + i);
            }))
            ++open;
    return open % 2 == 1;
}
