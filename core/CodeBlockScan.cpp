#include "core/CodeBlockScan.h"

#include <algorithm>

namespace {

// A search over a stretch that behaves as the same search over the whole text would there.
constexpr RegularExpression::MatchingOptions asInTheWholeText =
    RegularExpression::MatchingOption::withTransparentBounds | RegularExpression::MatchingOption::withoutAnchoringBounds;

// The opening line and the closing fence of the block pattern.
const RegularExpression &openingFence() {
    static const RegularExpression regex(QStringLiteral(R"re((?<=\n|\A)```[a-zA-Z0-9]*\n)re"), {},
                                         RegularExpression::ErrorReporting::silent);
    return regex;
}

const RegularExpression &closingFence() {
    static const RegularExpression regex(QStringLiteral(R"re(\n```(?=\n|\Z))re"), {},
                                         RegularExpression::ErrorReporting::silent);
    return regex;
}

// A closing fence that did not fit in a stretch began at most this many units before its end.
constexpr qsizetype closingOverhang = 3;
constexpr qsizetype leastStretch = 64 * 1024;

} // namespace

CodeBlockScan::CodeBlockScan(const QString &blockPattern, qsizetype textLength)
    : m_blockRegex(blockPattern, {}, RegularExpression::ErrorReporting::silent),
      m_length(std::max<qsizetype>(textLength, 0)) {}

qsizetype CodeBlockScan::knownBefore() const {
    if (isDone())
        return m_length;
    return m_opening ? *m_opening : m_resume;
}

bool CodeBlockScan::scanTo(const QString &text, qsizetype end) {
    end = std::min(end, m_length);
    if (end <= m_searched)
        return !isDone();
    if (m_opening) {
        const std::optional<RegexMatch> closing =
            closingFence().firstMatch(text, TextRange(m_closingFrom, end - m_closingFrom), asInTheWholeText);
        if (!closing) {
            // Unclosed to the text's end, the fence begins no block, nor does any after it.
            m_closingFrom = std::max(m_closingFrom, end - closingOverhang);
            m_searched = end;
            return !isDone();
        }
        m_resume = *std::exchange(m_opening, std::nullopt);
    }
    // Any block the whole search finds from here on and that ends in the stretch is found: a
    // block that would end after it keeps every later block from ending in it too.
    m_blockRegex.enumerateMatches(text, TextRange(m_resume, end - m_resume), asInTheWholeText,
                                  [&](const RegexMatch &match, bool &) {
                                      m_blocks.append(match.range());
                                      m_resume = match.range().upperBound();
                                  });
    m_searched = end;
    if (isDone())
        return false;
    if (const std::optional<RegexMatch> opening =
            openingFence().firstMatch(text, TextRange(m_resume, end - m_resume), asInTheWholeText)) {
        // Not closed in the stretch, or its block would have been found.
        m_opening = opening->range().location;
        m_closingFrom = std::max(opening->range().upperBound(), end - closingOverhang);
        return true;
    }
    // Blocks begin at line starts; every line that begins in the stretch ends in it, but the last.
    const qsizetype lastLineStart = end > 0 ? text.lastIndexOf(u'\n', end - 1) + 1 : 0;
    m_resume = std::max(m_resume, lastLineStart);
    return true;
}

void CodeBlockScan::scanThrough(const QString &text, qsizetype end) {
    end = std::min(end, m_length);
    while (!isDone() && knownBefore() < end) {
        // A long unclosed fence is searched for its end in ever longer stretches.
        const qsizetype stretch = std::max(leastStretch, m_searched - knownBefore());
        scanTo(text, std::max(end, m_searched + stretch));
    }
}
