#pragma once

#include "core/RegularExpression.h"
#include "core/TextRange.h"

#include <QList>
#include <QString>

#include <optional>

// Finds the fenced code blocks of a text a stretch at a time, and finds the very blocks one
// search of the whole text with the block pattern finds: a very long note's blocks are known as
// far as it is shown at once, the rest between events. The text must not change meanwhile.
//
// A search over a stretch finds every block that ends in it. A fence opened in it and not
// closed there is remembered: the next stretches look only for a closing fence, and the search
// goes on from the opening one once a closing one is found, so no unit is searched more than
// about twice.
class CodeBlockScan {
public:
    // Nothing to search: no blocks.
    CodeBlockScan() = default;
    // For a text of this length, with CodeBlockDetector's block pattern.
    CodeBlockScan(const QString &blockPattern, qsizetype textLength);

    bool isDone() const { return m_searched >= m_length; }
    // In text order.
    const QList<TextRange> &blocks() const { return m_blocks; }
    // Every block that begins before this is among blocks().
    qsizetype knownBefore() const;
    // Searches on to `end` at least; false once the whole text is searched.
    bool scanTo(const QString &text, qsizetype end);
    // Searches on until every block that begins before `end` is known.
    void scanThrough(const QString &text, qsizetype end);
    // Searches `length` units further.
    bool scanNext(const QString &text, qsizetype length) { return scanTo(text, m_searched + length); }

private:
    RegularExpression m_blockRegex;
    qsizetype m_length = 0;
    QList<TextRange> m_blocks;
    // The text before this is searched.
    qsizetype m_searched = 0;
    // Where a search for blocks goes on: the end of the last block, or later where no block
    // can begin before.
    qsizetype m_resume = 0;
    // A fence opened and not yet closed, and where a search for its closing fence goes on.
    std::optional<qsizetype> m_opening;
    qsizetype m_closingFrom = 0;
};
