#include "core/Extensions/StringMeasuring.h"

#include <QTextLayout>

#include <algorithm>

namespace {
constexpr qreal defaultTabInterval = 28.0;
// Lines are never wrapped; they only need room to lay out their text.
constexpr qreal unboundedLineWidth = 1e7;

// QTextLayout does not break at line feeds, so every newline form becomes a line separator.
QString withLineSeparators(const QString &text) {
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const char16_t newline : {u'\n', u'\r', u'\u0085', u'\u2029'})
        result.replace(QChar(newline), QChar::LineSeparator);
    return result;
}
}

qreal widthOfString(const QString &text, const QFont &font, const std::optional<QList<QTextOption::Tab>> &tabs) {
    if (text.isEmpty())
        return 0;
    QTextLayout layout(withLineSeparators(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    if (tabs)
        option.setTabs(*tabs);
    else
        option.setTabStopDistance(defaultTabInterval);
    layout.setTextOption(option);

    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(unboundedLineWidth);
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return width;
}
