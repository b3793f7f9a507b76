#pragma once

#include "core/CodeBlockRanges.h"
#include "core/RegularExpression.h"
#include "core/TextRange.h"

#include <QList>
#include <QString>

#include <optional>

class AttributedString;

// Finds the fenced code blocks of a text and, after each edit, tells which block ranges
// changed, comparing only ranges: the previous call's blocks shifted by the edit against the
// blocks found now.
//
// findCodeBlocks keeps no state and may run on any thread. The comparison replaces
// previousRanges and must not run on two threads for one instance; the shared instance is
// only asked for blocks.
class CodeBlockDetector {
public:
    CodeBlockDetector();

    static CodeBlockDetector &shared();

    // Blocks in text order; empty while the setting "codeBlockHighlight" is off. No range: the whole text.
    QList<TextRange> findCodeBlocks(const AttributedString &text, std::optional<TextRange> range = std::nullopt) const;
    QList<TextRange> findCodeBlocks(const QString &text, std::optional<TextRange> range = std::nullopt) const;

    // newRanges in text order, as findCodeBlocks gives them. editedRange and delta as the text
    // storage reports the edit: for an insertion the inserted range and its length, for a
    // deletion an empty range at the deletion point and minus the deleted length.
    CodeBlockRanges codeBlocks(const AttributedString &textStorage, TextRange editedRange, qsizetype delta,
                               const std::optional<QList<TextRange>> &newRanges);

    const QString &pattern() const { return m_pattern; }
    const QList<TextRange> &previousRanges() const { return m_previousRanges; }
    // The blocks the next edit's are compared with, when they were found apart from an edit.
    void setPreviousRanges(const QList<TextRange> &ranges) { m_previousRanges = ranges; }

    // The steps of the comparison.
    QList<TextRange> adjustPreviousRanges(TextRange editedRange, qsizetype delta) const;
    // adjustPreviousRanges(editedRange, delta) == blocks, without building the list.
    bool previousRangesMatch(const QList<TextRange> &blocks, TextRange editedRange, qsizetype delta) const;
    static QList<TextRange> findCompletelyNewBlocks(const QList<TextRange> &newRanges, const QList<TextRange> &adjusted);
    static QList<TextRange> findBlocksFromSplit(const QList<TextRange> &newRanges, const QList<TextRange> &adjusted);
    static QList<TextRange> findBlocksFromMerge(const QList<TextRange> &newRanges, const QList<TextRange> &adjusted);
    static QList<TextRange> findExpandedBlocks(const QList<TextRange> &newRanges, const QList<TextRange> &adjusted,
                                               const QList<TextRange> &excluding);
    static QList<TextRange> findRangesBecameMarkdown(const QList<TextRange> &adjusted, const QList<TextRange> &newRanges);

private:
    QString m_pattern;
    RegularExpression m_regex;
    QList<TextRange> m_previousRanges;
};
