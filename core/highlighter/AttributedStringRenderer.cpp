/*
 * Lays the looks of matches over a text by first working out one look number for each text unit
 * and then setting each run of equal numbers in one go. The constructor turns the style into a
 * numbered list of looks, and the later calls only read it. Both render and apply leave unmatched
 * units as they were, while restyle also drops attributes and sets a base under the matches. The
 * two ways share paint, which alone decides who wins where matches overlap.
 */
#include "core/highlighter/AttributedStringRenderer.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/highlighter/ColorExtensions.h"

#include <algorithm>
#include <numeric>
#include <vector>

AttributedStringRenderer::AttributedStringRenderer(const HighlightStyle &style) : m_style(style) {
    m_baseAttributes.insert(AttributedStringKey::font, m_style.font);
    // The base colour is labelColor(), not the style's foregroundColor. It shows in render and for
    // scopes without a look, even in restyle, where it goes over the caller's base.
    m_baseAttributes.insert(AttributedStringKey::foregroundColor, labelColor());
    // Converting a font is not cheap: each look is made once, here.
    for (auto it = m_style.styles.cbegin(); it != m_style.styles.cend(); ++it) {
        // The number is taken before the append, so it is the position the look is about to get.
        m_lookIndexes.insert(it.key(), int(m_looks.size()));
        m_looks.append(m_style.attributes(it.key()));
    }
    // A scope the style lacks.
    m_looks.append(m_baseAttributes);
}

int AttributedStringRenderer::lookIndex(const QString &scope) const {
    // With 28 scopes the looks 0 to 27 are theirs and 28 is the fallback, so an unknown scope
    // still gives a valid index. This holds only while the fallback is appended last.
    return m_lookIndexes.value(scope, int(m_looks.size()) - 1);
}

AttributedString AttributedStringRenderer::render(const QString &text, const QList<Match> &matches) const {
    AttributedString result(text, m_baseAttributes);
    apply(matches, result, 0);
    return result;
}

// Needs low <= high, since the difference is the size of the result.
std::vector<int> AttributedStringRenderer::paint(const QList<Match> &matches, qsizetype offset, qsizetype low,
                                                qsizetype high) const {
    std::vector<qsizetype> order;
    order.reserve(size_t(matches.size()));
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const TextRange range = matches.at(i).nsRange();
        const qsizetype location = range.location + offset;
        if (range.length > 0 && location >= low && location + range.length <= high)
            order.push_back(i);
    }
    // A stable sort keeps list order among matches with the same start, which is what lets the
    // later one in the list win.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return matches.at(a).nsRange().location < matches.at(b).nsRange().location;
    });
    // Each unit ends with the look of the last match, in sorted order, that covers it; painting
    // those looks first and setting each run once gives the same text as applying one by one.
    std::vector<int> looks(size_t(high - low), -1);
    for (qsizetype i : order) {
        const Match &match = matches.at(i);
        const qsizetype start = match.nsRange().location + offset - low;
        // Later matches overwrite earlier ones: with A at 0 to 10 and B at 4 to 7, units 4 to 6
        // end with B's look and units 7 to 9 keep A's.
        std::fill_n(looks.begin() + start, match.nsRange().length, lookIndex(match.scope));
    }
    return looks;
}

void AttributedStringRenderer::apply(const QList<Match> &matches, AttributedString &target,
                                     qsizetype offset) const {
    const qsizetype textLength = target.length();
    // These start crossed over, so if no match fits, low stays at or above high and the text is
    // left alone.
    qsizetype low = textLength;
    qsizetype high = 0;
    for (const Match &match : matches) {
        const TextRange range = match.nsRange();
        const qsizetype location = range.location + offset;
        if (range.length <= 0 || location < 0 || location + range.length > textLength)
            continue;
        low = std::min(low, location);
        high = std::max(high, location + range.length);
    }
    if (low >= high)
        return;
    const std::vector<int> looks = paint(matches, offset, low, high);
    std::vector<AttributedString::Restyling> spans;
    for (size_t start = 0; start < looks.size();) {
        size_t end = start + 1;
        while (end < looks.size() && looks[end] == looks[start])
            ++end;
        // A run that no match covers carries a null pointer: it has no attributes to set but still
        // counts towards the length, so the spans add up to high - low.
        spans.push_back({qsizetype(end - start), looks[start] >= 0 ? &m_looks.at(looks[start]) : nullptr});
        start = end;
    }
    target.restyle(TextRange(low, high - low), {}, spans);
}

void AttributedStringRenderer::restyle(const QList<Match> &matches, AttributedString &target, TextRange range,
                                       const AttributedString::Attributes &base, const QStringList &removed) const {
    // Matches are counted from the start of range, so its location serves both as their offset and
    // as the lower bound. One that reaches past the range is left out whole.
    const std::vector<int> looks = paint(matches, range.location, range.location, range.upperBound());
    // Over a match the base and then the match's look are added: its look merged over the base.
    QList<AttributedString::Attributes> merged;
    const auto over = [&](int look) -> const AttributedString::Attributes * {
        if (look < 0)
            return &base;
        // Fills the list up to the wanted look, so a position in merged is the same number as in
        // m_looks. Asking for look 3 first makes 0 to 3; asking for 1 afterwards makes nothing.
        while (merged.size() <= look) {
            AttributedString::Attributes both = base;
            const AttributedString::Attributes &own = m_looks.at(merged.size());
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                both.insert(it.key(), it.value());
            merged.append(both);
        }
        return &merged.at(look);
    };
    std::vector<int> runLooks;
    std::vector<qsizetype> runLengths;
    for (size_t start = 0; start < looks.size();) {
        size_t end = start + 1;
        while (end < looks.size() && looks[end] == looks[start])
            ++end;
        runLooks.push_back(looks[start]);
        runLengths.push_back(qsizetype(end - start));
        start = end;
    }
    // Every merged look is made before any pointer into the list is taken.
    for (int look : runLooks)
        over(look);
    std::vector<AttributedString::Restyling> spans;
    spans.reserve(runLooks.size());
    for (size_t i = 0; i < runLooks.size(); ++i)
        spans.push_back({runLengths[i], over(runLooks[i])});
    target.restyle(range, removed, spans);
}
