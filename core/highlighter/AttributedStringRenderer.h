#pragma once

#include "core/AttributedString.h"
#include "core/highlighter/HighlightStyle.h"
#include "core/highlighter/Match.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Turns matches into text attributes: each match gets the font and colour its scope has in
// the style, and where matches overlap the one that starts later (or, at the same start,
// comes later in the list) wins. The looks of every scope are made with the renderer and only
// read afterwards, so one renderer may style texts on several threads at once.
class AttributedStringRenderer {
public:
    explicit AttributedStringRenderer(const HighlightStyle &style = HighlightStyle());

    const HighlightStyle &style() const { return m_style; }
    const AttributedString::Attributes &baseAttributes() const { return m_baseAttributes; }

    // A new text in the base look with the matches applied.
    AttributedString render(const QString &text, const QList<Match> &matches) const;
    // Applies the matches to the text at offset; a match reaching past the text's end is
    // skipped whole. Only fonts and colours change.
    void apply(const QList<Match> &matches, AttributedString &target, qsizetype offset) const;
    // Over range: the removed attributes dropped, the base attributes added and the matches
    // (found in the range's own text, so counted from its start) applied over them, as
    // removeAttribute, addAttributes and apply one after the other would leave it.
    void restyle(const QList<Match> &matches, AttributedString &target, TextRange range,
                 const AttributedString::Attributes &base, const QStringList &removed) const;

private:
    int lookIndex(const QString &scope) const;
    // The look of each unit from `low` to `high` (-1 where no match lies): that of the last match,
    // in sorted order, that covers it. Matches are taken at offset; those not inside are left out.
    std::vector<int> paint(const QList<Match> &matches, qsizetype offset, qsizetype low, qsizetype high) const;

    HighlightStyle m_style;
    AttributedString::Attributes m_baseAttributes;
    // The look of each scope the style has; the last look is that of every other scope.
    QHash<QString, int> m_lookIndexes;
    QList<AttributedString::Attributes> m_looks;
};
