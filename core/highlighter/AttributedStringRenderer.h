#pragma once

#include "core/AttributedString.h"
#include "core/highlighter/HighlightStyle.h"
#include "core/highlighter/Match.h"

#include <QHash>
#include <QList>
#include <QString>

// Turns matches into text attributes: each match gets the font and colour its scope has in
// the style, and where matches overlap the one that starts later (or, at the same start,
// comes later in the list) wins.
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

private:
    int lookIndex(const QString &scope) const;

    HighlightStyle m_style;
    AttributedString::Attributes m_baseAttributes;
    // Looks per scope, made on first use: converting a font is not cheap.
    mutable QHash<QString, int> m_lookIndexes;
    mutable QList<AttributedString::Attributes> m_looks;
};
