/*
 * Fills two hashed bit sets from a text and tests other texts against them. After "abca" the pairs
 * ab, bc and ca are set, so "cab" passes although the text lacks it, while "ac" fails.
 */
#include "core/highlighter/UnitPairs.h"

UnitPairs::UnitPairs(QStringView text) {
    if (text.isEmpty())
        return;
    char16_t previous = text.front().unicode();
    m_units[unitBit(previous)] = true;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        m_units[unitBit(unit)] = true;
        m_pairs[pairBit(previous, unit)] = true;
        previous = unit;
    }
}

bool UnitPairs::mayHold(QStringView needed) const {
    for (qsizetype i = 0; i < needed.size(); ++i) {
        if (!m_units[unitBit(needed[i].unicode())])
            return false;
        if (i > 0 && !m_pairs[pairBit(needed[i - 1].unicode(), needed[i].unicode())])
            return false;
    }
    return true;
}
