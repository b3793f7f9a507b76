/*
 * Finds what the caret could complete by scanning backwards from it, and turns the hit into the
 * range of text typed so far. detect tries the code fence first, then, outside code blocks, a tag
 * and last a wiki link; the first hit wins. Nothing is kept between calls, and a result stores
 * only its start, so range has to be given the caret again.
 */
#include "core/CompletionContext.h"

#include <QStringView>

#include <algorithm>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool endsTagSearch(QChar c) { return c == u' ' || c == u'\n' || c == u'\t'; }

// The note's blocks are in text order and disjoint: the one that may hold index is found by
// halving, not by a walk over thousands of them on every key.
bool insideAny(const QList<TextRange> &ranges, qsizetype index) {
    // Ranges are half-open: with blocks 0 to 5 and 10 to 15, index 5 passes over the first, lands
    // on the second and fails because 10 is beyond 5.
    const auto block = std::partition_point(ranges.cbegin(), ranges.cend(),
                                            [index](const TextRange &range) { return range.upperBound() <= index; });
    return block != ranges.cend() && block->location <= index;
}

bool isFenceAt(const QString &text, qsizetype index) {
    return index >= 0 && index + 3 <= text.length() && QStringView(text).mid(index, 3) == u"```";
}

// Only spaces and tabs stand between the fence and the start of its line.
bool opensLine(const QString &text, qsizetype fence) {
    // A fence at offset 0 skips the loop and counts as opening its line.
    qsizetype i = fence - 1;
    while (i >= 0 && text.at(i) != u'\n') {
        if (!isBlank(text.at(i)))
            return false;
        --i;
    }
    return true;
}

} // namespace

std::optional<qsizetype> CompletionContext::startPosition() const {
    if (kind == Kind::none)
        return std::nullopt;
    return startPos;
}

TextRange CompletionContext::range(qsizetype caret) const {
    switch (kind) {
    case Kind::tag:
        // The start is the "#" itself: "#to" at 0 with the caret at 3 gives location 1, length 2.
        // A caret at or before the start gives length 0.
        return TextRange(startPos + 1, std::max<qsizetype>(0, caret - startPos - 1));
    case Kind::wikiLink:
    case Kind::codeBlock:
        return TextRange(startPos, std::max<qsizetype>(0, caret - startPos));
    case Kind::none:
        break;
    }
    return TextRange(caret, 0);
}

CompletionContext CompletionContext::detect(const QString &text, qsizetype caret,
                                            const std::optional<QList<TextRange>> &codeBlocks, bool hasNote,
                                            bool inlineTags) {
    if (caret < 0 || caret > text.length())
        return none();
    // Has to come before the block test below: a fence and its language word can already lie
    // inside a cached block, where that test would end the detection.
    if (const CompletionContext fence = detectCodeBlockContext(text, caret, codeBlocks, hasNote); fence.kind != Kind::none)
        return fence;
    if (!hasNote || !codeBlocks)
        return none();
    // No tags or wiki links inside code.
    if (insideAny(*codeBlocks, caret))
        return none();
    if (const CompletionContext tag = detectTagContext(text, caret, inlineTags); tag.kind != Kind::none)
        return tag;
    return detectWikiContext(text, caret);
}

CompletionContext CompletionContext::detectCodeBlockContext(const QString &text, qsizetype caret,
                                                            const std::optional<QList<TextRange>> &codeBlocks,
                                                            bool hasNote) {
    if (caret < 3 || caret > text.length() || !hasNote || !codeBlocks)
        return none();
    // Right after a block's closing fence there is nothing to complete.
    if (!insideAny(*codeBlocks, caret) && insideAny(*codeBlocks, caret - 1))
        return none();
    if (!isFenceAt(text, caret - 3))
        return detectCodeBlockLanguageInput(text, caret);
    if (caret == 3 || opensLine(text, caret - 3))
        return codeBlock(caret);
    return none();
}

CompletionContext CompletionContext::detectCodeBlockLanguageInput(const QString &text, qsizetype caret) {
    for (qsizetype distance = 1; distance <= languageSearchLength && caret - distance >= 0; ++distance) {
        const qsizetype fence = caret - distance;
        if (!isFenceAt(text, fence))
            continue;
        const qsizetype after = fence + 3;
        // The nearest fence decides, hit or not. At distance 1 or 2 the caret is still among the
        // backticks, so after lies beyond it. For "```sw" with the caret at 5, distance 5 gives
        // fence 0 and start 3.
        if (after > caret || !opensLine(text, fence) || QStringView(text).mid(after, caret - after).contains(u'\n'))
            return none();
        return codeBlock(after);
    }
    return none();
}

CompletionContext CompletionContext::detectTagContext(const QString &text, qsizetype caret, bool inlineTags) {
    if (caret <= 0 || caret > text.length() || !inlineTags)
        return none();
    const qsizetype last = std::max<qsizetype>(0, caret - tagSearchLength);
    for (qsizetype i = caret - 1; i >= last; --i) {
        const QChar c = text.at(i);
        if (endsTagSearch(c))
            return none();
        // The nearest "#" settles it: "##a" gives nothing, because the second "#" follows another
        // "#" and not whitespace.
        if (c == u'#')
            return isValidTagStart(text, i) ? tag(i) : none();
    }
    return none();
}

bool CompletionContext::isValidTagStart(const QString &text, qsizetype index) {
    return index == 0 || (index > 0 && index <= text.length() && endsTagSearch(text.at(index - 1)));
}

CompletionContext CompletionContext::detectWikiContext(const QString &text, qsizetype caret) {
    if (caret < 2 || caret > text.length())
        return none();
    const QStringView view(text);
    // The nearest "]]" before the caret: any opening before it is a closed link.
    const qsizetype from = std::max<qsizetype>(0, caret - wikiSearchLength - 1);
    const qsizetype closed = view.mid(from, caret - from).lastIndexOf(u"]]");
    const qsizetype closedAt = closed < 0 ? -1 : from + closed;
    for (qsizetype p = caret; p > caret - wikiSearchLength && p >= 2; --p) {
        if (view.mid(p - 2, 2) != u"[[")
            continue;
        // With no "]]" found, -1 passes for every p. In "[[a]] [[b" with the caret at 9, closedAt
        // is 3 and p is 8, so the link starts at 8.
        if (closedAt < p)
            return wikiLink(p);
    }
    return none();
}
