/*
 * Styles the account lines and rule lines of a note, one line at a time. highlightAccountLines
 * cuts the range into lines, passes over those in code blocks, then tries a rule line, a line of
 * labels with values, and last a value standing below a bare label. Cheap character tests run
 * before the patterns. A value gets a fixed-width font, its own text as an attribute and room at
 * its end. The work is done with attributes, so the characters stay as they are.
 */
#include "core/NotesTextProcessor.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/LineRange.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Key = AttributedStringKey;

namespace {

// The palette belongs to the main thread; background styling takes the colour it last gave.
QColor secondaryLabelColor() {
    // Mid grey until a call on the main thread has stored the palette's colour. Atomic because
    // background passes may read it while the main thread writes.
    static std::atomic<QRgb> known = qRgba(0x80, 0x80, 0x80, 0xFF);
    if (qGuiApp && QThread::currentThread() == qGuiApp->thread())
        known.store(QGuiApplication::palette().color(QPalette::PlaceholderText).rgba());
    return QColor::fromRgba(known.load());
}

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The range without blanks at its ends; empty when it holds nothing else.
TextRange trimmed(const QString &text, TextRange range) {
    qsizetype start = range.location;
    qsizetype end = range.upperBound();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return TextRange(start, end - start);
}

// The lines of the range, each without its terminator ("\r\n" ends one line).
template <typename Visit>
void forEachLine(const QString &text, TextRange range, Visit visit) {
    qsizetype position = range.location;
    const qsizetype end = range.upperBound();
    // A terminator at the very end of the range yields no further empty line, while an empty line
    // between two others is visited with length 0.
    while (position < end) {
        qsizetype lineEnd = position;
        while (lineEnd < end && !isLineBreak(text.at(lineEnd)))
            ++lineEnd;
        visit(TextRange(position, lineEnd - position));
        if (lineEnd < end && text.at(lineEnd) == u'\r' && lineEnd + 1 < end && text.at(lineEnd + 1) == u'\n')
            ++lineEnd;
        position = lineEnd + 1;
    }
}

bool hasMatch(const RegularExpression &regex, const QString &text, TextRange range) {
    return regex.firstMatch(text, range).has_value();
}

// Cheap tests that must hold for the patterns to match at all.
bool mayBeRuleLine(const QString &text, TextRange line) {
    qsizetype i = line.location;
    // At most three leading spaces are skipped: "   ---" passes, but with four spaces the
    // character tested is itself a space and the line is turned down.
    while (i < line.upperBound() && i - line.location < 3 && text.at(i) == u' ')
        ++i;
    return i < line.upperBound() && QStringView(u"-*_=~").contains(text.at(i));
}

bool hasColon(const QString &text, TextRange line) {
    const QStringView view = QStringView(text).mid(line.location, line.length);
    return view.contains(u':') || view.contains(QChar(0xFF1A));
}

// Tells whether a line ends in an account label with nothing after it, and whether that label is a
// secret one, so that the next line can be styled as its value.
struct BareLabel {
    bool bare = false;
    bool secret = false;
};

BareLabel previousLineIsBareLabel(const QString &text, qsizetype location) {
    if (location <= 0)
        return {};
    // location is the start of a line, so location - 1 falls on the terminator of the line before
    // and selects that line.
    const TextRange line = lineRange(text, TextRange(location - 1, 0));
    qsizetype end = line.upperBound();
    while (end > line.location && (text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r'))
        --end;
    const TextRange content(line.location, end - line.location);
    if (content.isEmpty() || !hasColon(text, content) ||
        !hasMatch(NotesTextProcessor::accountLineStartRegex(), text, content))
        return {};
    const QList<RegexMatch> labels = NotesTextProcessor::accountLabelRegex().matches(text, content);
    if (labels.isEmpty())
        return {};
    // What follows the last label decides. If only blanks are left, its value may stand on the
    // next line, and this label alone settles whether that value is secret.
    const TextRange last = labels.last().range();
    const bool bare = trimmed(text, TextRange(last.upperBound(), content.upperBound() - last.upperBound())).isEmpty();
    return {bare, hasMatch(NotesTextProcessor::secretLabelRegex(), text, last)};
}

bool isInsideBlock(TextRange line, const QList<TextRange> &blocks) {
    // Blocks are in text order: only the first one ending after the line's start can hold it.
    const auto block = std::upper_bound(blocks.begin(), blocks.end(), line.location,
                                        [](qsizetype location, const TextRange &b) { return location < b.upperBound(); });
    return block != blocks.end() && (line.intersects(*block) || block->contains(line.location));
}

} // namespace

double NotesTextProcessor::accountButtonSpace(double pointSize) {
    // For 12 points: 12 * 1.55 = 18.6, rounded up to 19, plus 14 gives 33.
    return std::ceil(pointSize * 1.55) + 14;
}

void NotesTextProcessor::highlightAccountLines(AttributedString &attributedString, TextRange paragraphRange,
                                               const std::optional<QList<TextRange>> &codeBlockRanges) {
    const QString text = attributedString.string();
    // Both ends are cut to the text, and the end is kept from falling before the start. In a text
    // of 10 characters, a range at 8 with length 5 becomes 8 with length 2.
    const qsizetype start = std::clamp<qsizetype>(paragraphRange.location, 0, text.size());
    const TextRange range(start, std::clamp<qsizetype>(paragraphRange.upperBound(), start, text.size()) - start);
    const QList<TextRange> blocks = codeBlockRanges.value_or(QList<TextRange>());

    const double pointSize = font().pointSizeF();
    const double space = accountButtonSpace(pointSize);
    QFont valueFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    valueFont.setPointSizeF(pointSize);
    valueFont.setWeight(QFont::Normal);
    const QColor labelColor = secondaryLabelColor();

    const auto styleValue = [&](TextRange value, bool secret) {
        attributedString.addAttribute(Key::font, valueFont, value);
        attributedString.addAttribute(Key::accountValue, text.mid(value.location, value.length), value);
        // The room goes after the whole last character, not between the halves of a pair.
        const qsizetype last = value.upperBound() - 1;
        const bool pair = value.length >= 2 && text.at(last).isLowSurrogate() && text.at(last - 1).isHighSurrogate();
        attributedString.addAttribute(Key::kern, space, pair ? TextRange(last - 1, 2) : TextRange(last, 1));
        if (secret)
            attributedString.addAttribute(Key::accountSecret, true, value);
    };

    forEachLine(text, range, [&](TextRange line) {
        if (line.isEmpty() || isInsideBlock(line, blocks))
            return;
        // Tested first, and returns, so a rule line is not also read as an account line. Its
        // characters stay in the text and are only made transparent.
        if (mayBeRuleLine(text, line) && hasMatch(ruleLineRegex(), text, line)) {
            attributedString.addAttribute(Key::ruleLine, true, line);
            attributedString.addAttribute(Key::foregroundColor, QColor(Qt::transparent), line);
            return;
        }
        if (hasColon(text, line) && hasMatch(accountLineStartRegex(), text, line)) {
            const QList<RegexMatch> labels = accountLabelRegex().matches(text, line);
            for (qsizetype i = 0; i < labels.size(); ++i) {
                const TextRange label = labels.at(i).range();
                // A value reaches from the end of its label to the next label, or to the line's
                // end. With labels at 0–5 and 10–15 in a line ending at 20, the values are cut
                // from 5–10 and 15–20, then trimmed.
                const qsizetype next = i + 1 < labels.size() ? labels.at(i + 1).range().location : line.upperBound();
                attributedString.addAttribute(Key::foregroundColor, labelColor, label);
                const bool secret = hasMatch(secretLabelRegex(), text, label);
                const TextRange value = trimmed(text, TextRange(label.upperBound(), next - label.upperBound()));
                if (!value.isEmpty())
                    styleValue(value, secret);
            }
            return;
        }
        // Looks at the whole text, not just the range, so restyling the value's line alone still
        // finds the label above it. An empty line in between breaks the link, as it is no label
        // line.
        const BareLabel previous = previousLineIsBareLabel(text, line.location);
        if (!previous.bare)
            return;
        const TextRange value = trimmed(text, line);
        if (!value.isEmpty())
            styleValue(value, previous.secret);
    });
}
