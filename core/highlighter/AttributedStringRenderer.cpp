#include "core/highlighter/AttributedStringRenderer.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/highlighter/ColorExtensions.h"

#include <algorithm>
#include <numeric>
#include <vector>

AttributedStringRenderer::AttributedStringRenderer(const HighlightStyle &style) : m_style(style) {
    m_baseAttributes.insert(AttributedStringKey::font, m_style.font);
    m_baseAttributes.insert(AttributedStringKey::foregroundColor, labelColor());
}

int AttributedStringRenderer::lookIndex(const QString &scope) const {
    const auto found = m_lookIndexes.constFind(scope);
    if (found != m_lookIndexes.constEnd())
        return *found;
    const int index = int(m_looks.size());
    m_looks.append(m_style.attributes(scope));
    m_lookIndexes.insert(scope, index);
    return index;
}

AttributedString AttributedStringRenderer::render(const QString &text, const QList<Match> &matches) const {
    AttributedString result(text, m_baseAttributes);
    apply(matches, result, 0);
    return result;
}

void AttributedStringRenderer::apply(const QList<Match> &matches, AttributedString &target,
                                     qsizetype offset) const {
    const qsizetype textLength = target.length();
    std::vector<qsizetype> order;
    order.reserve(size_t(matches.size()));
    qsizetype low = textLength;
    qsizetype high = 0;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const TextRange range = matches.at(i).nsRange();
        const qsizetype location = range.location + offset;
        if (range.length <= 0 || location < 0 || location + range.length > textLength)
            continue;
        order.push_back(i);
        low = std::min(low, location);
        high = std::max(high, location + range.length);
    }
    if (order.empty())
        return;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return matches.at(a).nsRange().location < matches.at(b).nsRange().location;
    });

    // Each unit ends with the look of the last match, in sorted order, that covers it; painting
    // those looks first and setting each run once gives the same text as applying one by one.
    std::vector<int> looks(size_t(high - low), -1);
    for (qsizetype i : order) {
        const Match &match = matches.at(i);
        const qsizetype start = match.nsRange().location + offset - low;
        std::fill_n(looks.begin() + start, match.nsRange().length, lookIndex(match.scope));
    }
    qsizetype runStart = 0;
    while (runStart < qsizetype(looks.size())) {
        const int look = looks[size_t(runStart)];
        qsizetype runEnd = runStart + 1;
        while (runEnd < qsizetype(looks.size()) && looks[size_t(runEnd)] == look)
            ++runEnd;
        if (look >= 0)
            target.addAttributes(m_looks.at(look), TextRange(low + runStart, runEnd - runStart));
        runStart = runEnd;
    }
}
