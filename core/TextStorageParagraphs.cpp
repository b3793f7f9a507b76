// Paragraph styles, tab stops and the search highlight of the text storage.
#include "core/TextStorage.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/StringMeasuring.h"
#include "core/Extensions/StringTrimming.h"
#include "core/NamedColors.h"
#include "core/ParagraphStyle.h"
#include "core/RegularExpression.h"
#include "core/TextAttachment.h"
#include "core/UserDefaultsManagement.h"

#include <algorithm>
#include <cstdio>

namespace Key = AttributedStringKey;

namespace {

// Only this many characters are searched for a number marker. Eighteen digits, the dot and one
// space just fit; with nineteen digits there is no room left for the space, so the pattern finds
// nothing.
constexpr qsizetype numberedMarkerReach = 20;

const RegularExpression &numberListRegex() {
    static const RegularExpression regex(QStringLiteral(R"re(^(\s*)(\d+)(\.)(\s+))re"));
    return regex;
}

ParagraphStyle editorStyle(const QList<QTextOption::Tab> &tabs, double headIndent) {
    ParagraphStyle style;
    style.lineSpacing = UserDefaultsManagement::editorLineSpacing();
    style.alignment = Qt::AlignLeft;
    style.tabStops = tabs;
    style.headIndent = headIndent;
    return style;
}

// Whether the first character past the leading spaces could open a marker. Most paragraphs open
// with a letter, and for them neither the font nor the pattern is needed. Spaces here are all of
// Unicode's, as the number pattern's are; a surrogate may be a digit, so it goes on to the check.
bool mayOpenWithMarker(QStringView paragraph) {
    // The first character that is not a space decides alone. A yes is only a maybe: "-x" passes
    // here and still gets no indent from hangingIndent.
    for (const QChar c : paragraph) {
        if (c.isSpace())
            continue;
        return c == u'*' || c == u'-' || c == u'+' || c == u'>' || c.isDigit() || c.isSurrogate();
    }
    return false;
}

// The width of a list, quote or number marker that opens the paragraph, or 0.
double hangingIndent(const QString &paragraph, const QList<QTextOption::Tab> &tabs) {
    // A marker is a symbol and a space at the least, so a lone "-" hangs by nothing.
    if (paragraph.size() < 2)
        return 0;
    const QFont font = UserDefaultsManagement::noteFont();
    // The prefix is measured together with the marker, so an indented item hangs further in than
    // one at the margin.
    const QString prefix = getSpacePrefix(paragraph);
    for (const QStringView marker : {u"* ", u"- ", u"+ ", u"> "}) {
        const QString opening = prefix + marker.toString();
        if (paragraph.startsWith(opening))
            return widthOfString(opening, font, tabs);
    }
    const qsizetype reach = std::min(paragraph.size(), numberedMarkerReach);
    // The match takes in the spaces on both sides of the number: for "  12. text" the six
    // characters "  12. " are measured. "12.text" has no space after the dot and gives 0.
    if (const auto match = numberListRegex().firstMatch(paragraph, TextRange(0, reach)))
        return widthOfString(paragraph.mid(match->range().location, match->range().length), font, tabs);
    return 0;
}

} // namespace

QList<QTextOption::Tab> TextStorage::getTabStops() {
    // Made once: every keystroke asks for them.
    static const QList<QTextOption::Tab> tabs = [] {
        QList<QTextOption::Tab> stops;
        // The stops run from 40 to 1000 in steps of 40.
        for (int stop = 1; stop <= 25; ++stop)
            stops.append(QTextOption::Tab(stop * 40.0, QTextOption::LeftTab));
        return stops;
    }();
    return tabs;
}

// Works on whole paragraphs, however little of them the range covers. All get the plain style
// first, then those that open with a marker get their own indent over it; in the other order the
// plain style would wipe the indents out.
void TextStorage::addTabStops(TextRange range, const QList<QTextOption::Tab> &tabs) {
    const TextRange paragraphs = m_mirror.paragraphRange(range);
    beginEditing();
    m_mirror.addAttribute(Key::paragraphStyle, QVariant::fromValue(editorStyle(tabs, 0)), paragraphs);
    const QString &text = m_mirror.string();
    for (qsizetype start = paragraphs.location; start < paragraphs.upperBound();) {
        const TextRange whole = m_mirror.paragraphRange(TextRange(start, 0));
        qsizetype end = whole.upperBound();
        // The line end is left out of the measured and indented part and keeps the plain style.
        // For "- a\n" at 10, the end moves from 14 to 13 and the paragraph is 10 to 13; "\r\n"
        // takes two steps.
        while (end > whole.location && (text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r'))
            --end;
        const TextRange paragraph(whole.location, end - whole.location);
        const QStringView opening = QStringView(text).mid(paragraph.location, paragraph.length);
        const double indent = mayOpenWithMarker(opening) ? hangingIndent(opening.toString(), tabs) : 0;
        // Most paragraphs hang by nothing: they already have the style given to all above.
        if (indent != 0)
            m_mirror.addAttribute(Key::paragraphStyle, QVariant::fromValue(editorStyle(tabs, indent)), paragraph);
        // An empty paragraph would leave start where it is, and the loop would not end.
        if (whole.isEmpty())
            break;
        start = whole.upperBound();
    }
    endEditing();
}

// Without a range the whole text is styled. Task paragraphs are done after addTabStops, since the
// style it gives to every paragraph would replace theirs.
void TextStorage::updateParagraphStyle(std::optional<TextRange> range) {
    const TextRange r = range.value_or(TextRange(0, length()));
    if (r.isEmpty() || isEmpty())
        return;
    beginEditing();
    addTabStops(r, getTabStops());
    std::optional<double> space;
    const TextRange paragraphs = m_mirror.paragraphRange(r);
    m_mirror.enumerateAttribute(Key::attachment, paragraphs, [&](const QVariant &value, TextRange run, bool &) {
        if (!value.isValid() || !m_mirror.attribute(Key::todo, run.location).isValid())
            return;
        const TextAttachmentRef attachment = value.value<TextAttachmentRef>();
        // Measured at the first task found and kept for the rest, so text without tasks costs no
        // measuring here.
        if (!space)
            space = widthOfString(QStringLiteral(" "), UserDefaultsManagement::noteFont());
        ParagraphStyle task;
        task.lineSpacing = UserDefaultsManagement::editorLineSpacing();
        // Wrapped lines start past the box and one space: a box 16 wide and a space of 4 give 20.
        task.headIndent = *space + (attachment ? attachment->bounds.width() : 0);
        m_mirror.addAttribute(Key::paragraphStyle, QVariant::fromValue(task), m_mirror.paragraphRange(run));
    });
    endEditing();
}

void TextStorage::updateParagraphStyleOfDrawnText(TextRange range) {
    beginEditing();
    // Taken before the styles are updated, so that the edits updateParagraphStyle makes go to
    // m_formatsToWrite and not to m_toDraw.
    takeAttributeEdits(m_toDraw);
    updateParagraphStyle(range);
    takeAttributeEdits(m_formatsToWrite);
    endEditing();
}

QColor TextStorage::highlightColor() {
    return NamedColors::color(QStringLiteral("highlight")).value_or(QColor(Qt::yellow));
}

bool TextStorage::marksKeyword(const QString &search) {
    return search.size() >= 2 && UserDefaultsManagement::searchHighlight();
}

// Marks each hit by its background colour and keeps the colour it had under Key::highlight, from
// which removeHighlight restores it. Old marks must be removed before a second call, or the mark's
// own colour would be kept as the earlier one.
void TextStorage::highlightKeyword(const QString &search) {
    if (!marksKeyword(search))
        return;
    QString term = search;
    // A quoted search looks for the words inside the quotes; a bare pair of quotes, two characters
    // long, is searched as it stands.
    if (term.startsWith(u'"') && term.endsWith(u'"') && term.size() > 2)
        term = term.mid(1, term.size() - 2);
    const qsizetype textLength = length();
    const RegularExpression regex(u'(' + RegularExpression::escapedPattern(term) + u')',
                                  RegularExpression::Option::caseInsensitive);
    if (!regex.isValid()) {
        std::printf("Could not highlight the search text\n");
        return;
    }
    const QList<RegexMatch> found = regex.matches(m_mirror.string(), TextRange(0, textLength));
    const QColor marked = highlightColor();
    beginEditing();
    for (const RegexMatch &match : found) {
        const TextRange hit = match.range();
        if (hit.location >= length())
            continue;
        noteMarked(hit);
        // Each stretch of the hit keeps its own background, so all of them come back as they were.
        m_mirror.enumerateAttribute(Key::backgroundColor, hit, [&](const QVariant &before, TextRange run, bool &) {
            // A null pointer makes a valid value, which tells "marked, had no background" from
            // "not marked". This has to come before the new colour is set below, or that colour
            // would be saved.
            m_mirror.addAttribute(Key::highlight, before.isValid() ? before : QVariant::fromValue(nullptr), run);
        });
        m_mirror.addAttribute(Key::backgroundColor, marked, hit);
    }
    endEditing();
}

void TextStorage::removeHighlight() {
    // Every edit removes the marks: only where they may be is the text looked at.
    if (m_markedRanges.isEmpty())
        return;
    QList<TextRange> marked = std::exchange(m_markedRanges, {});
    std::sort(marked.begin(), marked.end(), [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    beginEditing();
    qsizetype done = 0;
    for (const TextRange &range : std::as_const(marked)) {
        // Hits noted more than once or overlapping are gone over once: after 5 to 10, the range 8
        // to 12 is taken from 10, and one that ends by 10 is skipped.
        const qsizetype from = std::max(range.location, done);
        if (range.upperBound() <= from)
            continue;
        done = range.upperBound();
        m_mirror.enumerateAttribute(Key::highlight, TextRange(from, done - from), [&](const QVariant &value, TextRange run, bool &) {
            if (!value.isValid())
                return;
            // The exact type is asked for as well, since a QVariant holding a string also converts
            // to QColor. The null pointer saved by highlightKeyword goes to the other branch.
            if (value.canConvert<QColor>() && value.metaType() == QMetaType::fromType<QColor>())
                m_mirror.addAttribute(Key::backgroundColor, value, run);
            else
                m_mirror.removeAttribute(Key::backgroundColor, run);
            m_mirror.removeAttribute(Key::highlight, run);
        });
    }
    endEditing();
}
