// Return: lists and quotes continue, an empty item ends its list, indentation carries over.
#include "core/TextFormatter.h"

#include "core/TextFormatterPatterns.h"

#include <algorithm>
#include <limits>

std::optional<TextEdit> TextFormatter::newLine() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QString text = paragraphText(*paragraph);
    const bool lineBreak = text.endsWith(QLatin1Char('\n'));
    const qsizetype lineEnd = paragraph->upperBound() - (lineBreak ? 1 : 0);
    const qsizetype caret = m_range.location;
    const TextEdit plain = replaceSelection(QStringLiteral("\n"), 1);

    // Only a caret at the end of an item's text continues the list; elsewhere the line splits.
    if (caret != paragraph->location && m_range.upperBound() == lineEnd) {
        RegexMatch match = TextFormatterPatterns::firstMatch(TextFormatterPatterns::bulletAndTask(), text);
        const bool numbered = match.numberOfRanges() == 0;
        if (numbered)
            match = TextFormatterPatterns::firstMatch(TextFormatterPatterns::number(), text);
        if (match.numberOfRanges() > 0) {
            QString prefix = text.mid(match.range().location, match.range().length);
            if (text.length() - (lineBreak ? 1 : 0) == prefix.length()) {
                // An empty item ends the list: the line stays, empty.
                return TextEdit{*paragraph, lineBreak ? QStringLiteral("\n") : QString(), TextRange(paragraph->location, 0)};
            }
            if (numbered) {
                QString digits;
                for (const QChar c : prefix)
                    if (c.isDigit())
                        digits += c;
                bool ok = false;
                const qulonglong n = digits.toULongLong(&ok);
                if (!ok || n == std::numeric_limits<qulonglong>::max())
                    return std::nullopt;
                prefix.replace(digits, QString::number(n + 1));
            } else {
                // A done task continues as an open one.
                prefix.replace(QStringLiteral("- [x] "), QStringLiteral("- [ ] "));
            }
            return replaceSelection(QLatin1Char('\n') + prefix, prefix.length() + 1);
        }
    }

    qsizetype run = 0;
    if (text.startsWith(QLatin1Char('\t'))) {
        while (run < text.length() && text.at(run) == QLatin1Char('\t'))
            ++run;
    } else if (text.startsWith(QStringLiteral("  "))) {
        while (run < text.length() && text.at(run) == QLatin1Char(' '))
            ++run;
    }
    if (run == 0 || caret == paragraph->location)
        return plain;
    const QString inserted = QLatin1Char('\n') + text.left(run);
    return replaceSelection(inserted, inserted.length());
}
