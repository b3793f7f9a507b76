/*
 * Turns tables drawn with box characters or with plus, minus and pipe signs into Markdown pipe
 * tables, and leaves the rest of the text as it was. The text is cut into lines, and a border line
 * opens a block that runs for as long as borders and framed rows follow. Borders divide the block
 * into sections of rows, which become table rows that are then written out with a delimiter row
 * after the first. Matching is done on whole characters as Graphemes bounds them, held as strings,
 * not on UTF-16 units.
 */
#include "core/BoxTable.h"

#include "core/Extensions/Graphemes.h"

#include <QList>

#include <algorithm>

namespace {

// Each pair of neighbouring boundaries encloses one character, so fewer than two boundaries give
// an empty list.
QList<QString> characters(const QString &text) {
    const QList<qsizetype> bounds = Graphemes::boundaries(text);
    QList<QString> result;
    result.reserve(bounds.size());
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        result.append(text.mid(bounds[i], bounds[i + 1] - bounds[i]));
    return result;
}

QSet<QString> setOf(const QString &text) {
    const QList<QString> list = characters(text);
    return QSet<QString>(list.begin(), list.end());
}

const QSet<QString> &boxVerticals() {
    static const QSet<QString> set = setOf(QStringLiteral("│┃║"));
    return set;
}

const QSet<QString> &asciiVerticals() {
    static const QSet<QString> set = setOf(QStringLiteral("|"));
    return set;
}

const QSet<QString> &borderChars() {
    static const QSet<QString> set = setOf(QStringLiteral("─━═┌┐└┘├┤┬┴┼╔╗╚╝╠╣╦╩╬╒╕╘╛╞╡╤╧╪╓╖╙╜╟╢╥╨╫┏┓┗┛┣┫┳┻╋+-=: "));
    return set;
}

const QSet<QString> &borderStarters() {
    static const QSet<QString> set = setOf(QStringLiteral("┌├└╔╠╚╒╞╘╓╟╙┏┣┗+"));
    return set;
}

// The plus sign is absent: a border drawn with plus and minus signs has to select the pipe as its
// vertical.
const QSet<QString> &boxMarkers() {
    static const QSet<QString> set = setOf(QStringLiteral("┌├└╔╠╚╒╞╘╓╟╙┏┣┗│┃║"));
    return set;
}

const QSet<QString> &horizontals() {
    static const QSet<QString> set = setOf(QStringLiteral("─━═-"));
    return set;
}

bool isHorizontalSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmed(const QString &text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Split at line feeds only: a CRLF pair is one character and no line feed.
QList<QString> lines(const QString &text) {
    QList<QString> result;
    QString line;
    for (const QString &character : characters(text)) {
        if (character == u"\n") {
            result.append(line);
            line.clear();
        } else {
            line += character;
        }
    }
    // The rest after the last line feed is a line even when empty: "a\n" gives "a" and "", so
    // joining with line feeds restores the text exactly.
    result.append(line);
    return result;
}

// Tells whether a wrapped cell needs a space at the join: both sides must pass. "red" and "fox"
// become "red fox", while "well-" and "known" become "well-known", and text outside ASCII is
// joined directly.
bool joinsWithSpace(char32_t c) {
    if (c > 127)
        return false;
    const char ascii = char(c);
    return (ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= '0' && ascii <= '9') ||
           QByteArrayView(".,;:)(").contains(ascii);
}

char32_t lastScalar(const QString &text) {
    const QList<uint> scalars = text.toUcs4();
    return scalars.isEmpty() ? 0 : scalars.last();
}

char32_t firstScalar(const QString &text) {
    const QList<uint> scalars = text.toUcs4();
    return scalars.isEmpty() ? 0 : scalars.first();
}

using Row = QStringList;
using Section = QList<Row>;

// A section written over several lines, cell by cell, as one row of `width` cells.
Row merged(const Section &section, qsizetype width) {
    Row row(width);
    for (const Row &line : section) {
        for (qsizetype at = 0; at < line.size() && at < width; ++at) {
            const QString &cell = line[at];
            // A continuation line often fills one column only; its blank cells must add nothing to
            // the others.
            if (cell.isEmpty())
                continue;
            QString &gathered = row[at];
            if (gathered.isEmpty())
                gathered = cell;
            else if (joinsWithSpace(lastScalar(gathered)) && joinsWithSpace(firstScalar(cell)))
                gathered += u' ' + cell;
            else
                gathered += cell;
        }
    }
    return row;
}

} // namespace

// A border has at least three characters, begins with a left corner, left junction or plus, and
// holds nothing but border characters. One horizontal stroke is required too, so "+ + +" does not
// count.
bool BoxTable::isBorder(const QString &line) {
    const QList<QString> chars = characters(trimmed(line));
    if (chars.size() < 3 || !borderStarters().contains(chars.first()))
        return false;
    bool horizontal = false;
    for (const QString &c : chars) {
        if (!borderChars().contains(c))
            return false;
        horizontal = horizontal || horizontals().contains(c);
    }
    return horizontal;
}

QStringList BoxTable::cells(const QString &line, const QSet<QString> &verticals) {
    QStringList pieces{QString()};
    for (const QString &c : characters(trimmed(line))) {
        if (verticals.contains(c))
            pieces.append(QString());
        else
            pieces.last() += c;
    }
    // The frame's outer strokes leave one blank piece at each end. Just one is dropped per side,
    // so a blank outer cell survives: "│ │ b │" gives "" and "b".
    if (!pieces.isEmpty() && trimmed(pieces.first()).isEmpty())
        pieces.removeFirst();
    if (!pieces.isEmpty() && trimmed(pieces.last()).isEmpty())
        pieces.removeLast();
    for (QString &piece : pieces)
        piece = trimmed(piece);
    return pieces;
}

// A pipe inside a cell, possible when the frame uses box strokes, would otherwise start a new
// column.
QString BoxTable::md(const QStringList &cells) {
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString &cell : cells)
        escaped.append(QString(cell).replace(u'|', QStringLiteral("\\|")));
    return QStringLiteral("| ") + escaped.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// Returns nullopt when no table was converted, so the caller can tell that from a changed text.
std::optional<QString> BoxTable::convert(const QString &text) {
    const QList<QString> input = lines(text);
    QStringList output;
    bool converted = false;
    qsizetype p = 0;
    while (p < input.size()) {
        const QString &line = input[p];
        const QList<QString> chars = characters(line);
        // The opening border decides the vertical for its whole block.
        const bool box = std::any_of(chars.begin(), chars.end(), [](const QString &c) { return boxMarkers().contains(c); });
        const QSet<QString> &verticals = box ? boxVerticals() : asciiVerticals();
        if (!isBorder(line)) {
            output.append(line);
            ++p;
            continue;
        }

        QList<Section> sections;
        Section current;
        qsizetype rows = 0;
        qsizetype j = p;
        // The line at p is itself a border, so j ends beyond p and the outer loop advances. The
        // line that breaks the block is examined afresh as the next p.
        for (; j < input.size(); ++j) {
            if (isBorder(input[j])) {
                // Borders in direct succession add no empty section.
                if (!current.isEmpty())
                    sections.append(std::exchange(current, {}));
                continue;
            }
            const QList<QString> row = characters(trimmed(input[j]));
            if (row.size() < 2 || !verticals.contains(row.first()) || !verticals.contains(row.last()))
                break;
            current.append(cells(input[j], verticals));
            ++rows;
        }
        // A block may end without a closing border; its last rows still count.
        if (!current.isEmpty())
            sections.append(current);
        const qsizetype n = j - p;
        qsizetype t = 0;
        for (const Section &section : std::as_const(sections))
            for (const Row &row : section)
                t = std::max(t, row.size());

        // Borders without rows and frames of a single column are copied through unchanged.
        if (n < 2 || rows < 1 || t < 2) {
            for (qsizetype at = p; at < j; ++at)
                output.append(input[at]);
            p = j;
            continue;
        }

        QList<Row> table;
        for (qsizetype s = 0; s < sections.size(); ++s) {
            // With three or more sections, borders separate the rows, so each section is one row,
            // possibly wrapped. With fewer, the first section is the heading and each line of the
            // second is its own row: a three-line body gives four table rows in all.
            if (sections.size() < 3 && s > 0) {
                for (Row row : sections[s]) {
                    // Short rows are filled up to the widest one, to match the delimiter row's t
                    // columns.
                    while (row.size() < t)
                        row.append(QString());
                    table.append(row);
                }
            } else {
                table.append(merged(sections[s], t));
            }
        }
        output.append(md(table.first()));
        output.append(QStringLiteral("|") + QStringLiteral(" --- |").repeated(t));
        for (qsizetype at = 1; at < table.size(); ++at)
            output.append(md(table[at]));
        converted = true;
        p = j;
    }
    if (!converted)
        return std::nullopt;
    return output.join(u'\n');
}
