// Task items: "- [ ] " open, "- [x] " done.
#include "core/TextFormatter.h"

#include "core/TextFormatterPatterns.h"

namespace {

// Both markers are six characters long, so swapping one for the other moves no later text; the
// toggles rely on this to keep the selection as it is.
const QString openMarker = QStringLiteral("- [ ] ");
const QString doneMarker = QStringLiteral("- [x] ");

struct ParsedTodo {
    bool ticked = false;
    bool open = false;
    QString line;
};

// The state is read from the marker right after the indentation, before the markers are removed.
// The indentation is put back, so "  - [x] a" gives ticked and "  a".
ParsedTodo parseTodo(const QString &line) {
    qsizetype indent = 0;
    while (indent < line.length() && line.at(indent).isSpace())
        ++indent;
    QString body = line.mid(indent);
    ParsedTodo parsed{body.startsWith(doneMarker), body.startsWith(openMarker), {}};
    body.remove(openMarker);
    body.remove(doneMarker);
    parsed.line = line.left(indent) + body;
    return parsed;
}

}

// Cycles through plain, open, done and back to plain, with the last line's state deciding for all
// lines.
std::optional<TextEdit> TextFormatter::todo() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QString text = paragraphText(*paragraph);
    // A caret on text without a marker needs no rewrite: the open marker goes in behind the
    // indentation and the caret moves along by its six characters.
    if (m_range.length == 0 && !text.contains(openMarker) && !text.contains(doneMarker)) {
        qsizetype n = 0;
        while (n < text.length() && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
            ++n;
        return TextEdit{TextRange(paragraph->location + n, 0), openMarker,
                        TextRange(m_range.location + openMarker.length(), m_range.length)};
    }

    const QStringList lines = paragraphLines(*paragraph);
    const ParsedTodo last = parseTodo(lines.last());
    // "a" becomes "- [ ] a", that becomes "- [x] a", and a ticked last line makes the lines lose
    // their markers.
    const bool add = !last.ticked;
    const QString marker = last.open ? doneMarker : openMarker;
    QString result;
    for (const QString &line : lines) {
        // The task marker goes first and then a bullet or number, so a selected "- milk" becomes
        // "- [ ] milk" and not a task inside a bullet.
        QString cleaned = TextFormatterPatterns::cleanListItem(parseTodo(line).line);
        if (add) {
            const qsizetype at = [&cleaned] {
                for (qsizetype i = 0; i < cleaned.length(); ++i)
                    if (!cleaned.at(i).isSpace())
                        return i;
                // A blank line has no text to go before, so its marker goes at the end, behind the
                // blanks.
                return cleaned.length();
            }();
            cleaned.insert(at, marker);
        }
        result += cleaned + QLatin1Char('\n');
    }
    // The result ends in a break; stepping back one keeps the caret on the item.
    if (m_range.length == 0 || lines.size() == 1)
        return TextEdit{*paragraph, result, TextRange(paragraph->location + result.length() - 1, 0)};
    return TextEdit{*paragraph, result, TextRange(paragraph->location, result.length())};
}

std::optional<TextEdit> TextFormatter::toggleTodo() const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QString text = paragraphText(*paragraph);
    qsizetype at = text.indexOf(openMarker);
    const bool ticking = at >= 0;
    // Done markers are looked for just when no open one is left: over "- [x] a" and "- [ ] b" the
    // second line is ticked first.
    if (!ticking)
        at = text.indexOf(doneMarker);
    if (at < 0)
        return std::nullopt;
    return TextEdit{TextRange(paragraph->location + at, openMarker.length()), ticking ? doneMarker : openMarker, m_range};
}

std::optional<TextEdit> TextFormatter::toggleTodo(qsizetype location) const {
    if (location < 0 || location >= m_text.length())
        return std::nullopt;
    // Held at 0 because lastIndexOf reads -1 as the last character. Without a break before the
    // location the search gives -1, and adding 1 makes the start 0.
    const qsizetype start = m_text.lastIndexOf(QLatin1Char('\n'), std::max<qsizetype>(location - 1, 0)) + 1;
    // A six-character marker holding the location begins at most five before it, and not before
    // its line. For location 12 in a line starting at 10, the places tried are 10, 11 and 12.
    const qsizetype from = std::max(start, location - openMarker.length() + 1);
    for (qsizetype at = from; at <= location; ++at) {
        // Near the end of the text mid gives fewer characters, which equal neither marker.
        const QStringView here = QStringView(m_text).mid(at, openMarker.length());
        if (here == openMarker || here == doneMarker)
            return TextEdit{TextRange(at, openMarker.length()), here == openMarker ? doneMarker : openMarker, m_range};
    }
    return std::nullopt;
}
