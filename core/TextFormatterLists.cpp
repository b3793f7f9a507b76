// Lists, quotes and indentation: whole paragraphs rewritten line by line.
#include "core/TextFormatter.h"

#include "core/TextFormatterPatterns.h"

#include <algorithm>
#include <limits>

namespace {

// Matches at the very start of the line; an indented task is not seen as one here.
bool isTaskLine(const QString &line) {
    return line.startsWith(QStringLiteral("- [ ] ")) || line.startsWith(QStringLiteral("- [x] "));
}

// Whether a line counts as already listed: "-" after blanks for bullets, digits and "." for numbers.
bool hasPrefix(const QString &line, bool numbers) {
    // A task is neither a bullet nor a number, so a list command turns it into an item and does
    // not strip it: "- [ ] a" becomes "- a".
    if (isTaskLine(line))
        return false;
    bool sawNumber = false;
    for (const QChar c : line) {
        if (c.isSpace())
            continue;
        if (c.isDigit()) {
            sawNumber = true;
            continue;
        }
        // Blanks and digits are passed over, and the first other character settles the answer:
        // "12. a" reaches the dot with a number seen, so it counts for numbered lists and not for
        // bullets.
        if (c == QLatin1Char('.') && sawNumber)
            return numbers;
        return c == QLatin1Char('-') ? !numbers : false;
    }
    return false;
}

// Answers -1 for a blank line, which listLines uses to leave such lines without a marker.
qsizetype firstNonBlank(const QString &line) {
    for (qsizetype i = 0; i < line.length(); ++i)
        if (!line.at(i).isSpace())
            return i;
    return -1;
}

bool hasLetter(const QString &text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The indentation unit of the "indentUsing" setting.
QString indentUnit(int indentUsing) {
    switch (indentUsing) {
    case 1:
        return QStringLiteral("  ");
    case 2:
        return QStringLiteral("    ");
    default:
        return QStringLiteral("\t");
    }
}

// How much a line's start loses on unindenting; 0 when it is not indented that way.
qsizetype unindentWidth(const QString &line, int indentUsing) {
    // A leading tab goes whatever the setting is. Two spaces count just for setting 1, and are
    // tested before four so that one unit goes at a time: four spaces then lose two. Under the
    // other settings four spaces go together.
    if (line.startsWith(QLatin1Char('\t')))
        return 1;
    if (indentUsing == 1 && line.startsWith(QStringLiteral("  ")))
        return 2;
    if (line.startsWith(QStringLiteral("    ")))
        return 4;
    return 0;
}

}

// A match without ranges means that nothing was found, so either pattern having a range makes this
// a list.
bool TextFormatter::isListParagraph() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return false;
    const QString text = paragraphText(*paragraph);
    return TextFormatterPatterns::firstMatch(TextFormatterPatterns::bulletAndTask(), text).numberOfRanges() > 0 ||
           TextFormatterPatterns::firstMatch(TextFormatterPatterns::number(), text).numberOfRanges() > 0;
}

std::optional<TextEdit> TextFormatter::list() const { return listLines(false); }

std::optional<TextEdit> TextFormatter::orderedList() const { return listLines(true); }

// The last line decides for the whole paragraph range: if it already has this kind of marker, the
// lines lose theirs, otherwise they get one. Markers at a line's start are taken off first in both
// cases, so switching between bullets and numbers does not stack them.
std::optional<TextEdit> TextFormatter::listLines(bool numbers) const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QString marker = numbers ? QStringLiteral("1. ") : QStringLiteral("- ");
    // With no letter to list, the marker goes in at the selection and the caret behind it, ready
    // for typing.
    if (!hasLetter(paragraphText(*paragraph)))
        return replaceSelection(marker, marker.length());

    const QStringList lines = paragraphLines(*paragraph);
    const bool add = !hasPrefix(lines.last(), numbers);
    QString result;
    qsizetype counter = 1;
    qsizetype indentation = 0;
    for (const QString &line : lines) {
        QString cleaned = TextFormatterPatterns::cleanListItem(line);
        if (add) {
            const qsizetype at = firstNonBlank(cleaned);
            if (at >= 0 && numbers) {
                // A deeper or shallower line starts its own numbering.
                const qsizetype n = at == indentation ? counter : 1;
                cleaned.insert(at, QString::number(n) + QStringLiteral(". "));
                counter = n;
                indentation = at;
            } else if (at >= 0) {
                cleaned.insert(at, marker);
            }
        }
        ++counter;
        // Adds a break after the last line too, even if it had none; rewrite counts on it when
        // placing the caret.
        result += cleaned + QLatin1Char('\n');
    }
    return rewrite(*paragraph, result, lines.size());
}

std::optional<TextEdit> TextFormatter::quote() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    if (!hasLetter(paragraphText(*paragraph)))
        return replaceSelection(QStringLiteral("> "), 2);
    const QStringList lines = paragraphLines(*paragraph);
    // The last line decides again, for quoting as well as unquoting.
    const bool unquote = lines.last().startsWith(QStringLiteral("> "));
    QString result;
    for (const QString &line : lines) {
        // An existing mark comes off before a new one goes on, so with "> a" and "b" selected the
        // result is "> a" and "> b", without a doubled mark.
        const QString cleaned = line.startsWith(QLatin1Char('>')) ? line.mid(2) : line;
        result += (unquote ? QString() : QStringLiteral("> ")) + cleaned + QLatin1Char('\n');
    }
    return rewrite(*paragraph, result, lines.size());
}

std::optional<TextEdit> TextFormatter::tab() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QString unit = indentUnit(m_options.indentUsing);
    const QStringList lines = paragraphLines(*paragraph);
    QString result;
    for (const QString &line : lines)
        result += unit + line + QLatin1Char('\n');
    // The first line's unit pushes the start along and the further lines' units lengthen the
    // selection: three lines indented by four spaces move it by 4 and make it 8 longer.
    const TextRange selection(m_range.location + unit.length(), m_range.length + unit.length() * (lines.size() - 1));
    return TextEdit{*paragraph, result, selection};
}

std::optional<TextEdit> TextFormatter::unTab() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QStringList lines = paragraphLines(*paragraph);
    const qsizetype first = unindentWidth(lines.first(), m_options.indentUsing);
    // An unindented first line stops the command, even when later lines are indented.
    if (first == 0)
        return std::nullopt;
    QString result;
    qsizetype shrink = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype width = unindentWidth(lines.at(i), m_options.indentUsing);
        // The first line's loss moves the selection's start, so just the later lines shorten it.
        if (i > 0)
            shrink += width;
        result += lines.at(i).mid(width) + QLatin1Char('\n');
    }
    if (m_range.length == 0)
        shrink = 0;
    // The start is held at the paragraph's start, for a caret inside the removed indentation. For
    // "\ta\n\tb\n" with location 1 and length 4, first and shrink are both 1, giving location 0
    // and length 3: "a\nb".
    const qsizetype start = std::max(paragraph->location, m_range.location - first);
    const qsizetype length = std::min(m_range.length - shrink, result.length());
    return TextEdit{*paragraph, result, TextRange(start, std::max<qsizetype>(0, length))};
}
