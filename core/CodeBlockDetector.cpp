#include "core/CodeBlockDetector.h"

#include "core/AttributedString.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>

CodeBlockDetector::CodeBlockDetector()
    : m_pattern(QStringLiteral(R"re((?<=\n|\A)```[a-zA-Z0-9]*\n([\s\S]*?)\n```(?=\n|\Z))re")),
      m_regex(m_pattern, {}, RegularExpression::ErrorReporting::silent) {
    if (!m_regex.isValid()) {
        Log::line(QStringLiteral("Invalid regex pattern: ") + m_pattern);
        std::abort();
    }
}

CodeBlockDetector &CodeBlockDetector::shared() {
    static CodeBlockDetector detector;
    return detector;
}

QList<TextRange> CodeBlockDetector::findCodeBlocks(const AttributedString &text, std::optional<TextRange> range) const {
    return findCodeBlocks(text.string(), range);
}

QList<TextRange> CodeBlockDetector::findCodeBlocks(const QString &text, std::optional<TextRange> range) const {
    QList<TextRange> blocks;
    if (!UserDefaultsManagement::codeBlockHighlight())
        return blocks;
    m_regex.enumerateMatches(text, range.value_or(TextRange(0, text.size())),
                             [&](const RegexMatch &match, bool &) { blocks.append(match.range()); });
    return blocks;
}

namespace {

// Where an edit (the range it inserted, the change in length) leaves a block of the text before
// it: what is left of its characters and what was put in between; an empty result is a block the
// edit removed.
TextRange afterEdit(TextRange range, TextRange edited, qsizetype delta) {
    // Old positions: the edit replaced edited.location up to removedEnd. Text put in at a block's
    // start goes before it, text put in at its end after it.
    const qsizetype removedEnd = edited.upperBound() - delta;
    const qsizetype start = range.location < edited.location ? range.location
                            : range.location >= removedEnd   ? range.location + delta
                                                             : edited.location;
    const qsizetype end = range.upperBound() <= edited.location ? range.upperBound()
                          : range.upperBound() >= removedEnd    ? range.upperBound() + delta
                                                                : edited.upperBound();
    return TextRange(start, std::max<qsizetype>(end - start, 0));
}

} // namespace

QList<TextRange> CodeBlockDetector::adjustPreviousRanges(TextRange editedRange, qsizetype delta) const {
    // Written in place: a note holds thousands of blocks and this runs on every keystroke.
    QList<TextRange> adjusted(m_previousRanges.size());
    TextRange *out = adjusted.data();
    for (const TextRange &range : m_previousRanges) {
        *out = afterEdit(range, editedRange, delta);
        if (out->length > 0)
            ++out;
    }
    adjusted.resize(out - adjusted.constData());
    return adjusted;
}

bool CodeBlockDetector::previousRangesMatch(const QList<TextRange> &blocks, TextRange editedRange,
                                            qsizetype delta) const {
    auto next = blocks.cbegin();
    for (const TextRange &previous : m_previousRanges) {
        const TextRange range = afterEdit(previous, editedRange, delta);
        if (range.length <= 0)
            continue;
        if (next == blocks.cend() || *next != range)
            return false;
        ++next;
    }
    return next == blocks.cend();
}

namespace {

// Ranges by start, so the ones that meet a range are found without looking at all of them: a
// note holds thousands of blocks and every keystroke compares two lists of them.
class RangeIndex {
public:
    explicit RangeIndex(const QList<TextRange> &ranges) : m_sorted(ranges) {
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
        for (const TextRange &range : m_sorted)
            m_longest = std::max(m_longest, range.length);
    }

    // In order of their starts.
    template <typename Visit>
    void forEachMeeting(TextRange range, Visit visit) const {
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), range.location - m_longest,
                                   [](const TextRange &r, qsizetype location) { return r.location < location; });
        for (; it != m_sorted.end() && it->location < range.upperBound(); ++it) {
            if (it->intersects(range))
                visit(*it);
        }
    }
    // Whether the range itself is one of them.
    bool holds(TextRange range) const {
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), range.location,
                                   [](const TextRange &r, qsizetype location) { return r.location < location; });
        for (; it != m_sorted.end() && it->location == range.location; ++it) {
            if (*it == range)
                return true;
        }
        return false;
    }
    qsizetype countMeeting(TextRange range) const {
        qsizetype count = 0;
        forEachMeeting(range, [&](const TextRange &) { ++count; });
        return count;
    }

private:
    QList<TextRange> m_sorted;
    qsizetype m_longest = 0;
};

} // namespace

QList<TextRange> CodeBlockDetector::findCompletelyNewBlocks(const QList<TextRange> &newRanges,
                                                            const QList<TextRange> &adjusted) {
    const RangeIndex old(adjusted);
    QList<TextRange> result;
    for (const TextRange &block : newRanges)
        if (old.countMeeting(block) == 0)
            result.append(block);
    return result;
}

QList<TextRange> CodeBlockDetector::findBlocksFromSplit(const QList<TextRange> &newRanges,
                                                        const QList<TextRange> &adjusted) {
    const RangeIndex blocks(newRanges);
    QList<TextRange> result;
    for (const TextRange &old : adjusted) {
        QList<TextRange> parts;
        blocks.forEachMeeting(old, [&](const TextRange &block) { parts.append(block); });
        if (parts.size() >= 2)
            result.append(parts);
    }
    return result;
}

QList<TextRange> CodeBlockDetector::findBlocksFromMerge(const QList<TextRange> &newRanges,
                                                        const QList<TextRange> &adjusted) {
    const RangeIndex old(adjusted);
    QList<TextRange> result;
    for (const TextRange &block : newRanges) {
        if (old.countMeeting(block) >= 2)
            result.append(block);
    }
    return result;
}

QList<TextRange> CodeBlockDetector::findExpandedBlocks(const QList<TextRange> &newRanges,
                                                       const QList<TextRange> &adjusted,
                                                       const QList<TextRange> &excluding) {
    const RangeIndex old(adjusted);
    const RangeIndex excluded(excluding);
    QList<TextRange> result;
    for (const TextRange &block : newRanges) {
        if (excluded.holds(block))
            continue;
        QList<TextRange> inside;
        old.forEachMeeting(block, [&](const TextRange &range) {
            if (block.contains(range.location) && block.contains(range.upperBound() - 1) && range != block)
                inside.append(range);
        });
        if (inside.size() == 1 && inside.first().length < block.length)
            result.append(block);
    }
    return result;
}

QList<TextRange> CodeBlockDetector::findRangesBecameMarkdown(const QList<TextRange> &adjusted,
                                                             const QList<TextRange> &newRanges) {
    const RangeIndex blocks(newRanges);
    QList<TextRange> result;
    for (const TextRange &old : adjusted) {
        QList<TextRange> parts{old};
        blocks.forEachMeeting(old, [&](const TextRange &block) {
            QList<TextRange> next;
            for (const TextRange &part : std::as_const(parts)) {
                const std::optional<TextRange> common = part.intersection(block);
                if (!common) {
                    next.append(part);
                    continue;
                }
                if (part.location < common->location)
                    next.append(TextRange(part.location, common->location - part.location));
                if (part.upperBound() > common->upperBound())
                    next.append(TextRange(common->upperBound(), part.upperBound() - common->upperBound()));
            }
            parts = next;
        });
        result.append(parts);
    }
    return result;
}

CodeBlockRanges CodeBlockDetector::codeBlocks(const AttributedString &textStorage, TextRange editedRange,
                                              qsizetype delta, const std::optional<QList<TextRange>> &newRanges) {
    const QList<TextRange> blocks = newRanges.value_or(QList<TextRange>());
    // Most keystrokes leave every block where the edit moved it: then no block is new, split,
    // merged, expanded or gone, and nothing needs comparing.
    const bool unchanged = previousRangesMatch(blocks, editedRange, delta);
    const QList<TextRange> adjusted = unchanged ? QList<TextRange>() : adjustPreviousRanges(editedRange, delta);
    m_previousRanges = blocks;

    const QList<TextRange> changed =
        unchanged ? QList<TextRange>()
                  : findCompletelyNewBlocks(blocks, adjusted) + findBlocksFromSplit(blocks, adjusted) +
                        findBlocksFromMerge(blocks, adjusted);
    QList<TextRange> expanded = unchanged ? QList<TextRange>() : findExpandedBlocks(blocks, adjusted, changed);
    // Looked up by halving: a long note's first pass finds thousands of new blocks.
    const RangeIndex changedIndex(changed);
    // A block that shrank or moved within the text of old ones is no old block either: its
    // fence lines and its language may be others now.
    if (!unchanged) {
        const RangeIndex old(adjusted);
        const RangeIndex expandedIndex(expanded);
        for (const TextRange &block : blocks) {
            if (changedIndex.holds(block) || expandedIndex.holds(block))
                continue;
            bool same = false;
            old.forEachMeeting(block, [&](const TextRange &range) { same = same || range == block; });
            if (!same)
                expanded.append(block);
        }
    }

    // The blocks are in text order and disjoint: the ones that may hold the edit are found by
    // halving, from the first that ends at or after its start.
    std::optional<TextRange> edited;
    std::optional<TextRange> editedParagraph;
    auto block = std::partition_point(blocks.cbegin(), blocks.cend(), [&](const TextRange &candidate) {
        return candidate.upperBound() < editedRange.location;
    });
    for (; block != blocks.cend() && block->location <= editedRange.upperBound(); ++block) {
        if (changedIndex.holds(*block))
            continue;
        const bool holdsEdit = editedRange.length > 0 ? block->intersects(editedRange)
                                                      : block->contains(editedRange.location) ||
                                                            editedRange.location == block->upperBound();
        if (!holdsEdit)
            continue;
        edited = *block;
        const TextRange paragraph = textStorage.paragraphRange(editedRange);
        // The paragraph always touches a block that holds the edit; an empty block cannot occur.
        editedParagraph = block->intersection(paragraph).value_or(TextRange(editedRange.location, 0));
        break;
    }

    return CodeBlockRanges(std::nullopt, changed + expanded,
                           unchanged ? QList<TextRange>() : findRangesBecameMarkdown(adjusted, blocks), edited,
                           editedParagraph);
}
