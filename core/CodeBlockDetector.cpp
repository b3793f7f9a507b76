#include "core/CodeBlockDetector.h"

#include "core/AttributedString.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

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

QList<TextRange> CodeBlockDetector::adjustPreviousRanges(TextRange editedRange, qsizetype delta) const {
    const qsizetype edit = editedRange.location;
    QList<TextRange> adjusted;
    for (TextRange range : m_previousRanges) {
        if (range.location >= edit)
            range.location += delta;
        else if (edit < range.upperBound())
            range.length = std::max<qsizetype>(range.length + delta, 0);
        if (range.length > 0)
            adjusted.append(range);
    }
    return adjusted;
}

QList<TextRange> CodeBlockDetector::findCompletelyNewBlocks(const QList<TextRange> &newRanges,
                                                            const QList<TextRange> &adjusted) {
    QList<TextRange> result;
    for (const TextRange &block : newRanges)
        if (std::none_of(adjusted.begin(), adjusted.end(), [&](const TextRange &old) { return old.intersects(block); }))
            result.append(block);
    return result;
}

QList<TextRange> CodeBlockDetector::findBlocksFromSplit(const QList<TextRange> &newRanges,
                                                        const QList<TextRange> &adjusted) {
    QList<TextRange> result;
    for (const TextRange &old : adjusted) {
        QList<TextRange> parts;
        for (const TextRange &block : newRanges)
            if (block.intersects(old))
                parts.append(block);
        if (parts.size() >= 2)
            result.append(parts);
    }
    return result;
}

QList<TextRange> CodeBlockDetector::findBlocksFromMerge(const QList<TextRange> &newRanges,
                                                        const QList<TextRange> &adjusted) {
    QList<TextRange> result;
    for (const TextRange &block : newRanges) {
        const auto met = std::count_if(adjusted.begin(), adjusted.end(),
                                       [&](const TextRange &old) { return old.intersects(block); });
        if (met >= 2)
            result.append(block);
    }
    return result;
}

QList<TextRange> CodeBlockDetector::findExpandedBlocks(const QList<TextRange> &newRanges,
                                                       const QList<TextRange> &adjusted,
                                                       const QList<TextRange> &excluding) {
    QList<TextRange> result;
    for (const TextRange &block : newRanges) {
        if (excluding.contains(block))
            continue;
        QList<TextRange> inside;
        for (const TextRange &old : adjusted)
            if (block.contains(old.location) && block.contains(old.upperBound() - 1) && old != block)
                inside.append(old);
        if (inside.size() == 1 && inside.first().length < block.length)
            result.append(block);
    }
    return result;
}

QList<TextRange> CodeBlockDetector::findRangesBecameMarkdown(const QList<TextRange> &adjusted,
                                                             const QList<TextRange> &newRanges) {
    QList<TextRange> result;
    for (const TextRange &old : adjusted) {
        QList<TextRange> parts{old};
        for (const TextRange &block : newRanges) {
            QList<TextRange> next;
            for (const TextRange &part : parts) {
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
        }
        result.append(parts);
    }
    return result;
}

CodeBlockRanges CodeBlockDetector::codeBlocks(const AttributedString &textStorage, TextRange editedRange,
                                              qsizetype delta, const std::optional<QList<TextRange>> &newRanges) {
    const QList<TextRange> blocks = newRanges.value_or(QList<TextRange>());
    const QList<TextRange> adjusted = adjustPreviousRanges(editedRange, delta);
    m_previousRanges = blocks;

    const QList<TextRange> completelyNew = findCompletelyNewBlocks(blocks, adjusted);
    const QList<TextRange> split = findBlocksFromSplit(blocks, adjusted);
    const QList<TextRange> merged = findBlocksFromMerge(blocks, adjusted);
    const QList<TextRange> changed = completelyNew + split + merged;
    const QList<TextRange> expanded = findExpandedBlocks(blocks, adjusted, changed);

    std::optional<TextRange> edited;
    std::optional<TextRange> editedParagraph;
    for (const TextRange &block : blocks) {
        if (changed.contains(block))
            continue;
        const bool holdsEdit = editedRange.length > 0
                                   ? block.intersects(editedRange)
                                   : block.contains(editedRange.location) || editedRange.location == block.upperBound();
        if (!holdsEdit)
            continue;
        edited = block;
        const TextRange paragraph = textStorage.paragraphRange(editedRange);
        // The paragraph always touches a block that holds the edit; an empty block cannot occur.
        editedParagraph = block.intersection(paragraph).value_or(TextRange(editedRange.location, 0));
        break;
    }

    return CodeBlockRanges(std::nullopt, changed + expanded, findRangesBecameMarkdown(adjusted, blocks), edited,
                           editedParagraph);
}
