// How far an edit's restyle reaches: the edited paragraphs, widened over the constructs that reach
// across lines, so the text ends up styled as a fresh load styles it.
#include "core/NotesTextProcessor.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/LineRange.h"
#include "core/QRParser.h"

#include <algorithm>
#include <utility>

namespace Key = AttributedStringKey;

namespace {

bool isTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2029;
}

// The marks of the constructs that reach over lines: setext underlines, quotes, inline links,
// reference definitions and code spans.
bool holdsReachingMark(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'`' || u == u'[' || u == u']' || u == u'>' || u == u'=';
    });
}

bool holdsColon(QStringView text) {
    return text.contains(u':') || text.contains(QChar(0xFF1A));
}

// The lines as the widening walks them. Within a paragraph of Markdown (lines that are neither
// empty nor code) a construct may reach from one line into another; empty lines and code blocks
// end it, except that the empty lines after a quote are part of the quote.
class Lines {
public:
    Lines(const QString &text, const QList<TextRange> &blocks) : m_text(text), m_blocks(blocks) {}

    qsizetype size() const { return m_text.size(); }
    TextRange at(qsizetype position) const { return paragraphRange(m_text, TextRange(position, 0)); }
    QStringView view(qsizetype from, qsizetype to) const { return QStringView(m_text).mid(from, to - from); }
    QStringView view(TextRange range) const { return view(range.location, range.upperBound()); }

    bool isEmpty(TextRange line) const {
        return std::all_of(m_text.begin() + line.location, m_text.begin() + line.upperBound(), isTerminator);
    }
    bool isCode(TextRange line) const {
        // The blocks are in text order: only the first one ending after the line's start can hold it.
        const auto block = std::upper_bound(m_blocks.begin(), m_blocks.end(), line.location,
                                            [](qsizetype at, const TextRange &b) { return at < b.upperBound(); });
        return block != m_blocks.end() && block->location <= line.location;
    }
    bool isText(TextRange line) const { return !isEmpty(line) && !isCode(line); }
    // The first line of the code block holding the line starts it; its last line ends it.
    bool startsBlock(TextRange line) const { return isCode(line) && (line.location == 0 || !isCode(at(line.location - 1))); }
    bool endsBlock(TextRange line) const { return isCode(line) && (line.upperBound() >= size() || !isCode(at(line.upperBound()))); }

    // Where the paragraph holding the line starts, and where it ends.
    qsizetype paragraphStart(TextRange line) const {
        qsizetype start = line.location;
        while (start > 0) {
            const TextRange before = at(start - 1);
            if (!isText(before))
                break;
            start = before.location;
        }
        return start;
    }
    qsizetype paragraphEnd(TextRange line) const {
        qsizetype end = line.upperBound();
        while (end < size()) {
            const TextRange after = at(end);
            if (!isText(after))
                break;
            end = after.upperBound();
        }
        return end;
    }
    // Past the empty lines starting at `end`; before those ending at `start`.
    qsizetype afterEmptyLines(qsizetype end) const {
        while (end < size()) {
            const TextRange after = at(end);
            if (!isEmpty(after) || isCode(after))
                break;
            end = after.upperBound();
        }
        return end;
    }
    qsizetype beforeEmptyLines(qsizetype start) const {
        while (start > 0) {
            const TextRange before = at(start - 1);
            if (!isEmpty(before) || isCode(before))
                break;
            start = before.location;
        }
        return start;
    }
    // The paragraph of text that ends right before the empty lines ending at `start`, if any.
    std::optional<TextRange> paragraphBefore(qsizetype start) const {
        const qsizetype end = beforeEmptyLines(start);
        if (end == 0)
            return std::nullopt;
        const TextRange last = at(end - 1);
        if (!isText(last))
            return std::nullopt;
        const qsizetype from = paragraphStart(last);
        return TextRange(from, end - from);
    }

private:
    const QString &m_text;
    const QList<TextRange> &m_blocks;
};

TextRange widenedOverParagraphs(const Lines &lines, TextRange range, TextRange edited, QStringView replaced) {
    if (range.isEmpty())
        return range;
    const bool quoteReplaced = replaced.contains(u'>');
    // Marks the edit put in or took out: constructs around them may have changed.
    const bool marked = holdsReachingMark(replaced) || holdsReachingMark(lines.view(range));
    // A line end put in or taken out, or a line emptied or filled, joins or parts paragraphs:
    // the paragraph beyond the range's edge may have been one with the range's text before.
    const QStringView inserted = lines.view(edited);
    const TextRange editedLine = lines.at(edited.location);
    const auto isEmptyText = [](QStringView text) { return std::all_of(text.begin(), text.end(), isTerminator); };
    const bool parted = std::any_of(replaced.begin(), replaced.end(), isTerminator) ||
                        std::any_of(inserted.begin(), inserted.end(), isTerminator) ||
                        (isEmptyText(replaced) && isEmptyText(lines.view(editedLine.location, edited.location)) &&
                         isEmptyText(lines.view(edited.upperBound(), editedLine.upperBound())));
    qsizetype start = range.location;
    qsizetype end = range.upperBound();

    const TextRange first = lines.at(start);
    if (lines.isText(first)) {
        // A construct opened above may reach into the range.
        const qsizetype from = lines.paragraphStart(first);
        if (from < start && (marked || holdsReachingMark(lines.view(from, start))))
            start = from;
    } else if (lines.startsBlock(first) && start > 0 && lines.isText(lines.at(start - 1))) {
        // A block that starts or moves ends the paragraph above somewhere else.
        const qsizetype from = lines.paragraphStart(lines.at(start - 1));
        if (marked || holdsReachingMark(lines.view(from, start)))
            start = from;
    } else if (lines.isEmpty(first)) {
        // An empty line after a quote is part of it.
        const std::optional<TextRange> before = lines.paragraphBefore(start);
        if (before && (quoteReplaced || lines.view(*before).contains(u'>') ||
                       ((parted || first.contains(edited.location)) && (marked || holdsReachingMark(lines.view(*before))))))
            start = before->location;
    }

    const TextRange last = lines.at(end - 1);
    if (lines.isText(last)) {
        // A construct the range opens may reach below it, and a quote above it may now reach
        // lines it did not.
        const qsizetype to = lines.paragraphEnd(last);
        if (to > end && (marked || holdsReachingMark(lines.view(end, to)) ||
                         (parted && lines.view(start, end).contains(u'>'))))
            end = to;
    } else if (lines.endsBlock(last) && end < lines.size() && lines.isText(lines.at(end))) {
        // ...and starts the paragraph below elsewhere.
        const qsizetype to = lines.paragraphEnd(lines.at(end));
        if (marked || holdsReachingMark(lines.view(end, to)))
            end = to;
    } else if (lines.isEmpty(last)) {
        // An empty line the edit left may end a quote that the next paragraph continued.
        const std::optional<TextRange> before = lines.paragraphBefore(last.location);
        const qsizetype next = lines.afterEmptyLines(end);
        if (next < lines.size() && lines.isText(lines.at(next))) {
            const qsizetype to = lines.paragraphEnd(lines.at(next));
            if ((before && (quoteReplaced || lines.view(*before).contains(u'>'))) ||
                ((parted || last.contains(edited.location)) && (marked || holdsReachingMark(lines.view(next, to)))))
                end = lines.afterEmptyLines(to);
        }
    }
    // The empty lines after a quote are part of it.
    if (end < lines.size() && (quoteReplaced || lines.view(start, end).contains(u'>')))
        end = lines.afterEmptyLines(end);
    return TextRange(start, end - start);
}

// Whether the line may be an account label with its value on the next line: it ends in a colon.
bool mayBeBareLabel(QStringView line) {
    while (!line.isEmpty() && (isTerminator(line.back()) || line.back().isSpace()))
        line.chop(1);
    return !line.isEmpty() && (line.back() == u':' || line.back() == QChar(0xFF1A));
}

// The range widened over paragraphs, and over the line after it while that may be the value of a
// bare account label the range ends with (or, when the edit took a colon out, ended with).
TextRange widenedOverLines(const Lines &lines, TextRange range, TextRange edited, QStringView replaced) {
    bool colonReplaced = holdsColon(replaced);
    for (;;) {
        range = widenedOverParagraphs(lines, range, edited, replaced);
        const qsizetype end = range.upperBound();
        if (range.isEmpty() || end >= lines.size() ||
            !(std::exchange(colonReplaced, false) || mayBeBareLabel(lines.view(lines.at(end - 1)))))
            return range;
        range = range.unionWith(lines.at(end));
    }
}

// Front matter is styled whole: as far as it reaches now, and as far as its marks reached before.
TextRange widenedOverFrontMatter(const AttributedString &attributed, TextRange range, TextRange edited) {
    const QString &text = attributed.string();
    qsizetype reach = 0;
    if (text.startsWith(u"---")) {
        const auto match = QRParser::yamlBlockRegex().regularExpression().firstMatch(
            text, TextRange(0, text.size()), RegularExpression::MatchingOption::anchored);
        if (match && !match->range(1).isNotFound())
            reach = match->range(1).upperBound();
    }
    for (const qsizetype at : {qsizetype(0), edited.upperBound()}) {
        // The run is asked for only where the mark is: where it is absent the run is most of the text.
        if (at >= text.size() || !attributed.attribute(Key::yamlBlock, at).isValid())
            continue;
        TextRange run;
        attributed.attribute(Key::yamlBlock, at, &run);
        reach = std::max(reach, run.upperBound());
    }
    // An edit right after it may have cut its end off.
    if (reach == 0 || range.location > reach)
        return range;
    return range.unionWith(paragraphRange(text, TextRange(0, reach)));
}

} // namespace

TextRange NotesTextProcessor::restyleRange(const AttributedString &attributedString, TextRange editedRange,
                                           QStringView replaced, const QList<TextRange> &codeBlockRanges,
                                           const QList<TextRange> &alsoRestyled) {
    const QString &text = attributedString.string();
    const qsizetype length = text.size();
    if (length == 0)
        return TextRange();
    const TextRange edited = editedRange.clampedTo(length);
    // The edited paragraphs, and the one the edit ends before: a line end typed or pasted splits
    // it off from the paragraph it was part of.
    TextRange range = paragraphRange(
        text, TextRange(edited.location, edited.length + (edited.upperBound() < length ? 1 : 0)));
    for (const TextRange &stretch : alsoRestyled)
        range = range.unionWith(paragraphRange(text, stretch.clampedTo(length)));
    const Lines lines(text, codeBlockRanges);
    range = widenedOverLines(lines, range, edited, replaced);
    const TextRange withFrontMatter = widenedOverFrontMatter(attributedString, range, edited);
    if (withFrontMatter != range)
        range = widenedOverLines(lines, withFrontMatter, edited, replaced);
    return range;
}
