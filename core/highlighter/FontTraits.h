#pragma once

#include <QFlags>
#include <QtGlobal>

// Symbolic font traits of a code scope's look. The values are the stored ones; of all
// traits a set may carry, only italic and bold change a font.
enum class FontTrait : quint32 {
    italic = 1,
    bold = 2,
};
Q_DECLARE_FLAGS(FontTraits, FontTrait)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontTraits)
