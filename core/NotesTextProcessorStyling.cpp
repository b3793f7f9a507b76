/*
 * Turns a stretch of a note's Markdown into fonts, colours, links and concealed marks on an
 * attributed text, and keeps the colours and the code font that can be set from outside.
 * highlightMarkdown builds a Pass, which holds the text, the clamped range and the settings, and
 * runs its rules in a fixed order over the same attributes, so what a later rule lays replaces
 * what an earlier one laid. The rules write attributes and leave the characters alone, which is
 * why ranges found early still fit later. Some rules depend on what others collected: inline links
 * found by plainUrls, code spans found by quotes.
 */
#include "core/NotesTextProcessor.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/LineRange.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/StringPredicates.h"
#include "core/NamedColors.h"
#include "core/QRParser.h"
#include "core/UserDefaultsManagement.h"

#include <QUrl>

#include <algorithm>
#include <mutex>

namespace Key = AttributedStringKey;

namespace {

// The values that outlive a pass. `made` guards the one-time defaults, `lock` the reads and writes
// after that. An empty codeFont means that nobody has asked for it or set it yet.
struct StoredStyle {
    std::once_flag made;
    std::mutex lock;
    QColor syntaxColor;
    QColor yamlOpenerColor;
    std::optional<QFont> codeFont;
};

// Hands out the one store with its default colours in place: call_once makes a second thread wait
// until the first has filled them, so the defaults need no lock. Reading or writing a field
// afterwards does.
StoredStyle &storedStyle() {
    static StoredStyle style;
    std::call_once(style.made, [] {
        style.syntaxColor = QColor(Qt::lightGray);
        style.yamlOpenerColor = QColor(Qt::red);
    });
    return style;
}

// Returns a copy made while the lock is held. A reference would let the caller read the field
// after the lock is gone, while writeStored changes it.
template <typename T>
T readStored(T StoredStyle::*member) {
    StoredStyle &style = storedStyle();
    const std::lock_guard lock(style.lock);
    return style.*member;
}

// T is deduced from the member and from the value, and both must give exactly the same type; see
// setCodeFont.
template <typename T>
void writeStored(T StoredStyle::*member, const T &value) {
    StoredStyle &style = storedStyle();
    const std::lock_guard lock(style.lock);
    style.*member = value;
}

// Compares the exact type and converts nothing: a string that QVariant could turn into a font is
// no font here, and neither is the invalid value of a run without one.
bool isFont(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<QFont>();
}

// A group that took no part in the match is "not found", and one that matched nothing has length
// 0; neither may be used for offsets such as location - 1.
bool isEmptyGroup(TextRange range) {
    return range.isNotFound() || range.isEmpty();
}

QString textOf(const QString &text, TextRange range) {
    return text.mid(range.location, range.length);
}

// Whether the range meets any of the ranges, which are in text order and do not overlap.
bool meetsAny(TextRange range, const QList<TextRange> &sorted) {
    // Finds the first range that ends after the location. With [0, 5) and [10, 20) and a location
    // of 5, the first is passed over, since its end is not after 5, and the search lands on the
    // second.
    auto it = std::upper_bound(sorted.begin(), sorted.end(), range.location,
                               [](qsizetype location, const TextRange &r) { return location < r.upperBound(); });
    // Ranges that start at or after the end cannot meet this one, so the walk stops there. Both
    // searches rely on the order of the list; in an unsorted one they would miss ranges.
    for (; it != sorted.end() && it->location < range.upperBound(); ++it) {
        if (range.intersects(*it))
            return true;
    }
    return false;
}

// Every font run of the range rewritten by make.
template <typename Make>
void rewriteFonts(AttributedString &text, TextRange range, Make make) {
    // make gets the font of each run, so a trait or size laid by an earlier rule survives unless
    // make changes it. Runs without a font stay without one, which is why reset lays the base font
    // first.
    text.enumerateAttribute(Key::font, range, [&](const QVariant &value, TextRange run, bool &) {
        if (isFont(value))
            text.addAttribute(Key::font, make(value.value<QFont>()), run);
    });
}

// A size of zero or less leaves the font's own size alone: pointSizeF() is -1 for a font sized in
// pixels, and a multiple of that is no size to set.
QFont boldAt(QFont font, double pointSize) {
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

// The clamp keeps the index inside the table: level 3 reads factors[2], so a base of 12 points
// gives 16.8, and a level of 9 is treated as 6.
double atxFactor(int level) {
    static constexpr double factors[] = {2.0, 1.7, 1.4, 1.2, 1.1, 1.05};
    return factors[std::clamp(level, 1, 6) - 1];
}

// Counts the run of "#" from the first one found, since the header's range need not start with it:
// "### a" gives 3. The search runs on past the header's end, hence the check against upperBound();
// without a "#" inside, the level is 1.
int atxLevel(const QString &text, TextRange header) {
    const qsizetype first = text.indexOf(u'#', header.location);
    if (first < 0 || first >= header.upperBound())
        return 1;
    int level = 0;
    for (qsizetype i = first; i < header.upperBound() && text.at(i) == u'#'; ++i)
        ++level;
    return level;
}

// The link attribute gets one of two types: a QUrl where the text parses strictly, otherwise the
// percent-encoded string. Code that reads the attribute has to take both. Text that was trimmed
// down to nothing, or that cannot be encoded, gets no link.
void setLinkFromText(AttributedString &attributed, const QString &linkText, TextRange range) {
    if (linkText.isEmpty() || range.length <= 0)
        return;
    const QUrl url(linkText, QUrl::StrictMode);
    if (url.isValid()) {
        attributed.addAttribute(Key::link, url, range);
        return;
    }
    if (const auto encoded = addingPercentEncoding(linkText, PercentEncodingSet::urlFragmentAllowed))
        attributed.addAttribute(Key::link, *encoded, range);
}

// The range outside code blocks, in whole lines: the constructs that reach over lines end where
// a code block starts. The blocks are in text order and disjoint.
QList<TextRange> outsideBlocks(const QString &text, TextRange range, const QList<TextRange> &blocks) {
    // For a range [0, 100) and a block whose lines are [20, 40), the result is [0, 20) and [40,
    // 100). A range that lies wholly in a block gives an empty list.
    QList<TextRange> segments;
    qsizetype from = range.location;
    auto block = std::upper_bound(blocks.begin(), blocks.end(), range.location,
                                  [](qsizetype at, const TextRange &b) { return at < b.upperBound(); });
    for (; block != blocks.end() && block->location < range.upperBound(); ++block) {
        // The block is widened to whole lines, so that no segment starts or ends in the middle of
        // a fence's line.
        const TextRange lines = lineRange(text, *block);
        if (lines.location > from)
            segments.append(TextRange(from, lines.location - from));
        // The maximum keeps the position from moving back when two blocks touch the same line. A
        // block that began before the range adds no segment, but still moves the start past its
        // lines.
        from = std::max(from, lines.upperBound());
    }
    if (from < range.upperBound())
        segments.append(TextRange(from, range.upperBound() - from));
    return segments;
}

// The same, each cut where a paragraph starts after empty lines: inline links, code spans and
// reference definitions stay inside their paragraph.
QList<TextRange> cutAtEmptyLines(const QString &text, const QList<TextRange> &segments) {
    // The empty lines stay with the paragraph above them: "a\n\nb" is cut into [0, 3) and [3, 4).
    // Only line feeds in direct succession cut, so a line holding a space does not part paragraphs
    // here.
    QList<TextRange> paragraphs;
    for (const TextRange &segment : segments) {
        const QStringView view = QStringView(text).mid(segment.location, segment.length);
        qsizetype from = 0;
        for (qsizetype at = view.indexOf(u"\n\n"); at >= 0; at = view.indexOf(u"\n\n", at)) {
            qsizetype next = at + 1;
            while (next < view.size() && view.at(next) == u'\n')
                ++next;
            // Empty lines that run to the segment's end have no paragraph after them; they stay in
            // the last piece, appended below, instead of leaving an empty one.
            if (next >= view.size())
                break;
            paragraphs.append(TextRange(segment.location + from, next - from));
            // The search goes on from the new paragraph's start, so the run of line feeds just
            // passed is not found a second time.
            from = next;
            at = next;
        }
        paragraphs.append(TextRange(segment.location + from, view.size() - from));
    }
    return paragraphs;
}

// Everything the pass reads once and uses throughout.
struct Pass {
    // The fields down to codeSpanMatches are filled by position in highlightMarkdown, so a field
    // added or moved here has to be added or moved there too.
    AttributedString &attributed;
    const QString text;
    // Already clamped to the text by highlightMarkdown, so the rules may index the text with it
    // without further checks.
    const TextRange range;
    // Must be in text order and disjoint: meetsAny and outsideBlocks search it by halves.
    const QList<TextRange> blocks;
    const std::optional<TextRange> caret;
    const QFont baseFont;
    const double baseSize;
    const QFont codeFont;
    const QColor syntaxColor;
    const QColor textColor;
    // The inline links in text order, filled at the start of plainUrls so that it can leave their
    // targets alone.
    QList<TextRange> linkRanges;
    // Empty until quotes has run, and until then meetsSpan says no to everything. The rules that
    // ask it therefore have to come after quotes.
    QList<TextRange> codeSpans;
    // Two rules each search the whole range for inline links and for code spans; the text
    // stays as it is throughout, so the second one takes the matches the first one found.
    std::optional<QList<RegexMatch>> inlineLinkMatches;
    // No value means not searched yet; an empty list means searched and nothing found, so a note
    // without code spans is not searched again.
    std::optional<QList<RegexMatch>> codeSpanMatches;
    // Where the constructs reaching over lines are looked for (see outsideBlocks, cutAtEmptyLines).
    const QList<TextRange> markdownSegments = outsideBlocks(text, range, blocks);
    // Members are initialised in the order they are declared, so this one must stay below
    // markdownSegments, and both below text, range and blocks.
    const QList<TextRange> paragraphSegments = cutAtEmptyLines(text, markdownSegments);

    void colour(TextRange r, const QColor &color) { attributed.addAttribute(Key::foregroundColor, color, r); }
    // For marks that may be hidden and not just coloured: the caret paragraph goes along, so that
    // concealSyntax can take it into account.
    void markSyntax(TextRange r) { NotesTextProcessor::concealSyntax(attributed, r, caret); }
    bool meetsBlock(TextRange r) const { return meetsAny(r, blocks); }
    bool meetsSpan(TextRange r) const { return meetsAny(r, codeSpans); }

    // Patterns that need a certain text are not run over a range without it.
    bool rangeContains(QStringView needle) const {
        return QStringView(text).mid(range.location, range.length).contains(needle);
    }

    void matches(const MarklightRegex &regex, TextRange within, const MarklightRegex::Callback &callback) const {
        regex.matches(text, within, callback);
    }
    // Each segment that holds the needle: a pattern that needs it cannot match elsewhere.
    void matchesIn(const MarklightRegex &regex, const QList<TextRange> &segments, QStringView needle,
                   const MarklightRegex::Callback &callback) const {
        // The needle must be part of whatever the pattern can match; with a needle that some
        // matches lack, those would be lost without a sign.
        for (const TextRange &segment : segments) {
            if (QStringView(text).mid(segment.location, segment.length).contains(needle))
                regex.matches(text, segment, callback);
        }
    }
    void matchesInParagraphs(const MarklightRegex &regex, QStringView needle, std::optional<QList<RegexMatch>> &found,
                             const MarklightRegex::Callback &callback) {
        // The pattern and the needle count only on the first call; later calls replay what is in
        // `found`. Two rules may share a list only if they pass the same pattern.
        if (!found) {
            found.emplace();
            matchesIn(regex, paragraphSegments, needle, [&](const RegexMatch &match) { found->append(match); });
        }
        // The callbacks start after the search is complete. as_const keeps the loop from detaching
        // the list, which would copy it.
        for (const RegexMatch &match : std::as_const(*found))
            callback(match);
    }
    void emphasisMatches(const MarklightRegex &regex, QStringView marker, QStringView otherMarker,
                         const MarklightRegex::Callback &callback) const;

    void reset();
    void plainUrls();
    void frontMatter();
    void setextHeaders();
    void atxHeaders();
    void referencesAndLists();
    void inlineLinks();
    void wikiLinks();
    void quotes();
    void emphasis();
    void strikeThrough();
    void emailAddresses();
    void tags();
    void doneTasks();
    void codeSpansAndAccounts();
};

void Pass::reset() {
    AttributedString::Attributes cleared;
    for (const QString &key : {Key::concealedSyntaxFont, Key::concealedSyntaxHidden, Key::collapsedCodeFence,
                               Key::ruleLine, Key::accountValue, Key::accountSecret, Key::kern, Key::strikethrough,
                               Key::strikethroughColor, Key::tag, Key::yamlBlock})
        cleared.insert(key, QVariant());
    // Code span backgrounds are the pass's own.
    if (UserDefaultsManagement::codeBlockHighlight())
        cleared.insert(Key::backgroundColor, QVariant());
    // The rules build on this font: the header rules and addFontTraits change only runs that have
    // one.
    cleared.insert(Key::font, baseFont);
    cleared.insert(Key::foregroundColor, textColor);
    attributed.addAttributes(cleared, range);

    // Links of attachment characters belong to them; all others are rebuilt.
    attributed.enumerateAttribute(Key::link, range, [&](const QVariant &value, TextRange run, bool &) {
        if (value.isValid() && !attributed.attribute(Key::attachment, run.location).isValid())
            attributed.removeAttribute(Key::link, run);
    });
}

// Links bare URLs. The inline links are gathered first, because the target inside "[a](...)" looks
// like a bare URL too and is left to inlineLinks.
void Pass::plainUrls() {
    matchesInParagraphs(NotesTextProcessor::anchorInlineGFMRegex(), u"](", inlineLinkMatches,
                        [&](const RegexMatch &match) { linkRanges.append(match.range()); });

    matches(NotesTextProcessor::autolinkRegex(), range, [&](const RegexMatch &match) {
        TextRange r = match.range();
        // Only the start of the URL is tested: one that begins inside an inline link is skipped.
        for (const TextRange &link : std::as_const(linkRanges)) {
            if (r.location >= link.location && r.location - link.location < link.length)
                return;
        }
        QString linkText = textOf(text, r);
        if (linkText.isEmpty())
            return;
        // One closing punctuation mark is taken as part of the sentence. It goes before the
        // parentheses are looked at, as the ")" in ")." would otherwise not be last. Text and
        // range shrink together: a match "(URL)." at 10 with length 20 ends up at 11 with length
        // 17.
        if (QStringLiteral("!?;:.,_").contains(linkText.back())) {
            linkText.chop(1);
            r.length -= 1;
        }
        // The parentheses around a URL are neither linked nor part of its target.
        if (linkText.startsWith(u'(')) {
            linkText.remove(0, 1);
            r.location += 1;
            r.length -= 1;
        }
        if (linkText.endsWith(u')')) {
            linkText.chop(1);
            r.length -= 1;
        }
        setLinkFromText(attributed, linkText, r);
    });
}

void Pass::frontMatter() {
    // Front matter opens the text or is not front matter: one anchored try instead of a scan.
    const auto match = QRParser::yamlBlockRegex().regularExpression().firstMatch(
        text, TextRange(0, text.size()), RegularExpression::MatchingOption::anchored);
    if (!match)
        return;
    // Group 1 is the block itself. The search above covers the whole text, not just the range, so
    // that a pass over a part of the block still sees all of it.
    const TextRange block = match->range(1);
    // Restyling paragraphs after it leaves it as the later passes over it left it.
    if (isEmptyGroup(block) || !block.intersects(range))
        return;
    // The writes below cover the whole block, even where the range holds only a part of it.
    colour(block, textColor);
    // What follows counts from 0 and takes block.length as the block's end, which holds only for a
    // block at the very start.
    if (block.location != 0)
        return;
    const QColor opener = NotesTextProcessor::yamlOpenerColor();
    const RegularExpression keys(QStringLiteral("([a-zA-Z_]+):"), RegularExpression::Option::allowCommentsAndWhitespace);
    // The colon is coloured along with the key: "title: x" gets six coloured characters.
    keys.enumerateMatches(text, TextRange(0, block.length),
                          [&](const RegexMatch &key, bool &) { colour(key.range(), opener); });
    colour(TextRange(0, 3), opener);
    // Counts on group 1 ending with its closing marks and no line end: a block of 40 characters
    // has them at [37, 40).
    colour(TextRange(block.length - 3, 3), opener);
    // The mark is how restyleRange later learns how far the block reached before an edit, when the
    // text itself may no longer show it.
    attributed.addAttribute(Key::yamlBlock, QVariant::fromValue(TextRange(0, block.length)), TextRange(0, block.length));
}

void Pass::setextHeaders() {
    // A line of text over a line of "=".
    if (!rangeContains(u"\n=="))
        return;
    // Searched in segments that may hold empty lines but no code block, so a row of "=" inside a
    // code block does not turn the text above it into a header.
    matchesIn(NotesTextProcessor::headersSetextRegex(), markdownSegments, u"\n==", [&](const RegexMatch &match) {
        rewriteFonts(attributed, match.range(), [&](const QFont &font) { return boldAt(font, baseSize * 2); });
        matches(NotesTextProcessor::headersSetextUnderlineRegex(), match.range(),
                [&](const RegexMatch &underline) { colour(underline.range(), syntaxColor); });
    });
}

void Pass::atxHeaders() {
    matches(NotesTextProcessor::headersAtxRegex(), range, [&](const RegexMatch &match) {
        // The size comes from the base font and not from the run's own, so styling the same header
        // again does not make it grow.
        const double size = baseSize * atxFactor(atxLevel(text, match.range()));
        rewriteFonts(attributed, match.range(), [&](const QFont &font) { return boldAt(font, size); });
        matches(NotesTextProcessor::headersAtxOpeningRegex(), match.range(),
                [&](const RegexMatch &opening) { markSyntax(opening.range()); });
        // Closing hashes need a "#" after the opening ones.
        const TextRange header = match.range();
        // In "## a ##" the first space is at offset 2 and a "#" follows it, so the closing pattern
        // is run; in "## a" nothing follows and the search is saved. indexOf may find a space
        // beyond the header, hence the second check.
        const qsizetype opening = text.indexOf(u' ', header.location);
        if (opening >= 0 && opening < header.upperBound() &&
            QStringView(text).mid(opening, header.upperBound() - opening).contains(u'#'))
            matches(NotesTextProcessor::headersAtxClosingRegex(), header,
                    [&](const RegexMatch &closing) { markSyntax(closing.range()); });
    });
}

void Pass::referencesAndLists() {
    matchesIn(NotesTextProcessor::referenceLinkRegex(), paragraphSegments, u"]:",
              [&](const RegexMatch &match) { colour(match.range(), syntaxColor); });
    // The opening pattern is run inside each item found, so that only the list mark is coloured
    // and the item's text keeps its colour.
    matches(NotesTextProcessor::listRegex(), range, [&](const RegexMatch &match) {
        matches(NotesTextProcessor::listOpeningRegex(), match.range(),
                [&](const RegexMatch &opening) { colour(opening.range(), syntaxColor); });
    });
}

void Pass::inlineLinks() {
    // The bracket patterns match single "[" and "]": a scan finds the same, without two
    // searches per link.
    const auto brackets = [&](TextRange within) {
        for (qsizetype i = within.location; i < within.upperBound(); ++i) {
            if (text.at(i) == u'[' || text.at(i) == u']')
                colour(TextRange(i, 1), syntaxColor);
        }
    };

    // The font laid here replaces the one a header rule gave the same characters, so a link inside
    // a header does not keep the header's size.
    matchesIn(NotesTextProcessor::anchorInlineRegex(), paragraphSegments, u"](", [&](const RegexMatch &match) {
        const TextRange whole = match.range();
        attributed.addAttribute(Key::font, codeFont, whole);
        // Filled only if a pair of parentheses is found and group 3 holds something; without a
        // target the label gets no link.
        std::optional<QString> target;
        const TextRange targetRange = match.range(3);
        matches(NotesTextProcessor::coupleRoundRegex(), whole, [&](const RegexMatch &round) {
            colour(round.range(), syntaxColor);
            if (!isEmptyGroup(targetRange)) {
                target = textOf(text, targetRange);
                attributed.addAttribute(Key::link, *target, targetRange);
            }
        });
        brackets(whole);
        if (!target)
            return;
        // The link goes on the text between the brackets: "[ab]" at 5 gives the range at 6 with
        // length 2, and "[]" gives none.
        matches(NotesTextProcessor::coupleSquareRegex(), whole, [&](const RegexMatch &square) {
            const TextRange inner(square.range().location + 1, square.range().length - 2);
            if (inner.length > 0)
                attributed.addAttribute(Key::link, *target, inner);
        });
    });

    // Takes the matches plainUrls found, so it must run after it to save the search. Where both
    // patterns match the same link, the attributes laid here are the ones that stay.
    matchesInParagraphs(NotesTextProcessor::anchorInlineGFMRegex(), u"](", inlineLinkMatches, [&](const RegexMatch &match) {
        const TextRange whole = match.range();
        attributed.addAttribute(Key::font, codeFont, whole);
        std::optional<QString> target;
        // Two ways to write the target, of which the angled one is tried first: group 3 is the
        // target between angle brackets, group 4 the one without them.
        const TextRange angled = match.range(3);
        const TextRange plain = match.range(4);
        matches(NotesTextProcessor::coupleRoundRegex(), whole, [&](const RegexMatch &round) {
            colour(round.range(), syntaxColor);
            if (!isEmptyGroup(angled)) {
                target = textOf(text, angled);
                attributed.addAttribute(Key::link, *target, angled);
                // Group 3 leaves the angle brackets out, so they are the characters right before
                // and right after it.
                colour(TextRange(angled.location - 1, 1), syntaxColor);
                colour(TextRange(angled.upperBound(), 1), syntaxColor);
            } else if (!isEmptyGroup(plain)) {
                target = textOf(text, plain);
                attributed.addAttribute(Key::link, *target, plain);
            }
        });
        brackets(whole);
        const TextRange label = match.range(2);
        if (target && !isEmptyGroup(label))
            attributed.addAttribute(Key::link, *target, label);
    });
}

void Pass::wikiLinks() {
    matches(NotesTextProcessor::appUrlRegex(), range, [&](const RegexMatch &match) {
        const TextRange whole = match.range();
        // Two characters of bracket go at each end: a match at 10 with length 6 leaves the name at
        // 12 with length 2. A match shorter than four characters would give a negative length and
        // is dropped.
        const TextRange inner(whole.location + 2, whole.length - 4);
        if (inner.length < 0)
            return;
        const QString name = textOf(text, inner);
        if (name.startsWith(u'`'))
            return;
        // Whatever is not a letter or digit is encoded, so that a name such as "a&b" becomes
        // "a%26b" and does not break the query apart.
        const auto encoded = addingPercentEncoding(name, PercentEncodingSet::alphanumerics);
        if (!encoded)
            return;
        attributed.addAttribute(Key::link, QStringLiteral("quirnel://find?id=") + *encoded, inner);
        colour(whole, QColor(Qt::gray));
    });
}

// The quote's colour covers what earlier rules coloured inside it; its opening marks are coloured
// after that, or they would vanish in it.
void Pass::quotes() {
    const QColor quote = NotesTextProcessor::quoteColor();
    matchesIn(NotesTextProcessor::blockQuoteRegex(), markdownSegments, u">", [&](const RegexMatch &match) {
        colour(match.range(), quote);
        matches(NotesTextProcessor::blockQuoteOpeningRegex(), match.range(),
                [&](const RegexMatch &opening) { colour(opening.range(), syntaxColor); });
    });
    // Collected here because emphasis, which comes next, must leave the inside of code spans
    // alone. This does not depend on the code highlighting setting.
    matchesInParagraphs(NotesTextProcessor::codeSpanRegex(), u"`", codeSpanMatches,
                        [&](const RegexMatch &match) { codeSpans.append(match.range()); });
}

// Runs the pattern over parts of lines instead of the whole range. Both markers the pattern
// accepts have to be named, since a line with neither is not searched.
void Pass::emphasisMatches(const MarklightRegex &regex, QStringView marker, QStringView otherMarker,
                           const MarklightRegex::Callback &callback) const {
    for (const TextRange &stretch : NotesTextProcessor::stretchesOfLinesHolding(text, range, marker, otherMarker))
        regex.matches(text, stretch, callback);
}

// Italic goes first and looks for bold inside itself; the bold rule then checks for italic. It
// needs the links laid before it, as isLink keeps the underscores and asterisks of a link from
// being read as emphasis.
void Pass::emphasis() {
    emphasisMatches(NotesTextProcessor::strictItalicRegex(), u"*", u"_", [&](const RegexMatch &match) {
        const TextRange inner = match.range(3);
        if (isEmptyGroup(inner) || meetsSpan(inner) || meetsBlock(inner) ||
            NotesTextProcessor::isLink(attributed, inner))
            return;
        NotesTextProcessor::addFontTraits(FontTrait::italic, inner, attributed);
        matches(NotesTextProcessor::strictBoldRegex(), inner, [&](const RegexMatch &bold) {
            NotesTextProcessor::addFontTraits(FontTrait::bold, bold.range(), attributed);
        });
        // Group 3 is the text between the marks: for "*ab*" at 4 it is at 5 with length 2, so the
        // marks are at 4 and 7.
        markSyntax(TextRange(inner.location - 1, 1));
        markSyntax(TextRange(inner.upperBound(), 1));
    });

    emphasisMatches(NotesTextProcessor::strictBoldRegex(), u"**", u"__", [&](const RegexMatch &match) {
        const TextRange inner = match.range(3);
        if (isEmptyGroup(inner) || meetsSpan(inner))
            return;
        const QString innerText = textOf(text, inner);
        // Keeps a row of underscores from being read as bold: "_____" would be two marks at each
        // end around a single "_".
        if (innerText.contains(QStringLiteral("__")) || innerText == u"_" || meetsBlock(inner) ||
            NotesTextProcessor::isLink(attributed, inner))
            return;
        // An italic first character is taken to mean that the italic rule has been here and has
        // set the bold inside it. The fonts are then left as they are and only the marks are
        // handled.
        const QVariant first = attributed.attribute(Key::font, inner.location);
        if (!(isFont(first) && first.value<QFont>().italic())) {
            NotesTextProcessor::addFontTraits(FontTrait::bold, inner, attributed);
            matches(NotesTextProcessor::strictItalicRegex(), inner, [&](const RegexMatch &italic) {
                NotesTextProcessor::addFontTraits(FontTrait::italic, italic.range(), attributed);
            });
        }
        // Two characters at each end this time: for "**ab**" at 4 the inner text is at 6 with
        // length 2, and the marks are at 4 and 8.
        markSyntax(TextRange(inner.location - 2, 2));
        markSyntax(TextRange(inner.upperBound(), 2));
    });
}

void Pass::strikeThrough() {
    matches(NotesTextProcessor::strikeRegex(), range, [&](const RegexMatch &match) {
        const TextRange whole = match.range();
        // Fewer than four characters cannot hold both pairs of marks, and the length below would
        // be negative. For "~~ab~~" at 0 the struck text is at 2 with length 2, and the closing
        // marks are at 4.
        if (whole.length < 4 || meetsSpan(whole) || meetsBlock(whole))
            return;
        attributed.addAttribute(Key::strikethrough, 1, TextRange(whole.location + 2, whole.length - 4));
        markSyntax(TextRange(whole.location, 2));
        markSyntax(TextRange(whole.upperBound() - 2, 2));
    });
}

void Pass::emailAddresses() {
    // The pattern is run word by word, so its match cannot reach beyond the word it was given.
    for (const TextRange &word : NotesTextProcessor::wordsHolding(text, range, u'@')) {
        matches(NotesTextProcessor::autolinkEmailRegex(), word, [&](const RegexMatch &match) {
            const QString address = textOf(text, match.range());
            if (address.isEmpty() || !QUrl(address, QUrl::StrictMode).isValid())
                return;
            // The scheme is put in front only if isValidEmail agrees; otherwise the matched text
            // becomes the target as it stands.
            const QString link = isValidEmail(address) ? QStringLiteral("mailto:") + address : address;
            attributed.addAttribute(Key::link, link, match.range());
        });
    }
}

void Pass::tags() {
    if (!UserDefaultsManagement::inlineTags())
        return;
    QRParser::tagsInlineRegex().matches(text, range, [&](const RegexMatch &match) {
        const TextRange name = match.range(1);
        if (isEmptyGroup(name))
            return;
        // The whole paragraph decides: one that is indented by four spaces or a tab, or that meets
        // a code block, has no tags.
        const TextRange paragraph = attributed.paragraphRange(name);
        const QStringView paragraphText = QStringView(text).mid(paragraph.location, paragraph.length);
        if (paragraphText.startsWith(u"    ") || paragraphText.startsWith(u'\t'))
            return;
        if (NotesTextProcessor::getSpanCodeBlockRange(attributed, name) || meetsBlock(paragraph))
            return;
        const QString nameText = textOf(text, name);
        // The name is tested without its hash, as group 1 leaves it out.
        if (isNumber(nameText) || isHexColor(nameText))
            return;
        // Steps back over the hash: a name at 8 with length 3 gives 7 and length 4, so the hash is
        // part of the link.
        const TextRange withHash(name.location - 1, name.length + 1);
        QString tag = textOf(text, withHash);
        tag.remove(u'#').remove(u'\n');
        const auto encoded = addingPercentEncoding(tag.trimmed(), PercentEncodingSet::urlPathAllowed);
        if (!encoded)
            return;
        attributed.addAttribute(Key::link, QStringLiteral("quirnel://open/?tag=") + *encoded, withHash);
        // Holds the name percent-encoded, the same string as in the link, so "ö" is stored as
        // "%C3%B6".
        attributed.addAttribute(Key::tag, *encoded, withHash);
    });
}

void Pass::doneTasks() {
    // Attachments are object characters: look at those rather than at every run of the range.
    const QStringView view = QStringView(text).mid(range.location, range.length);
    for (qsizetype at = view.indexOf(QChar::ObjectReplacementCharacter); at >= 0;
         at = view.indexOf(QChar::ObjectReplacementCharacter, at + 1)) {
        // `at` counts from the start of the range; the attributes are asked for by position in the
        // text.
        const qsizetype i = range.location + at;
        // The run's extent only for a real attachment: a bare object character's "none" would
        // reach across the whole range, once per character.
        if (!attributed.attribute(Key::attachment, i).isValid())
            continue;
        TextRange attachment;
        attributed.attribute(Key::attachment, i, &attachment, range);
        // An attachment run may span several characters; only its first one goes on, so its
        // paragraph is not struck again for the others.
        if (attachment.location != i)
            continue;
        const QVariant todo = attributed.attribute(Key::todo, i);
        if (!todo.isValid())
            continue;
        // In the colour a load strikes a done task's line with.
        const bool done = todo.toInt() == 1;
        // An open task is written too, not skipped: its value 0 sets the strike to 0 and leaves
        // its colour without a value. Only 1 counts as done and gets the colour.
        const AttributedString::Attributes strike{{Key::strikethrough, todo.toInt()},
                                                  {Key::strikethroughColor, done ? doneTaskStrikeColor() : QVariant()}};
        attributed.addAttributes(strike, attributed.paragraphRange(attachment));
    }
}

// Comes last because a code span overrules what other rules did inside it: their concealing is
// removed and the code font replaces theirs.
void Pass::codeSpansAndAccounts() {
    if (!UserDefaultsManagement::codeBlockHighlight())
        return;
    const QColor background = NotesTextProcessor::codeSpanBackground();
    matchesInParagraphs(NotesTextProcessor::codeSpanRegex(), u"`", codeSpanMatches, [&](const RegexMatch &match) {
        const TextRange whole = match.range();
        // Three backticks at the start are a fence's, and the text of a code block is not this
        // rule's to style.
        if (QStringView(text).mid(whole.location, whole.length).startsWith(u"```") || meetsBlock(whole))
            return;
        // Has to happen before markSyntax below, which may conceal the backticks; the other way
        // round this would undo it.
        attributed.removeAttribute(Key::concealedSyntaxFont, whole);
        attributed.removeAttribute(Key::concealedSyntaxHidden, whole);
        attributed.addAttribute(Key::font, codeFont, whole);
        const TextRange code = match.range(2);
        if (!isEmptyGroup(code))
            attributed.addAttribute(Key::backgroundColor, background, code);
        const TextRange opening = match.range(1);
        if (isEmptyGroup(opening))
            return;
        markSyntax(opening);
        // The closing backticks are as many as the opening ones: "``a``" at 0 opens with [0, 2)
        // and closes with [3, 5).
        markSyntax(TextRange(whole.upperBound() - opening.length, opening.length));
    });

    NotesTextProcessor::highlightAccountLines(attributed, range, blocks);
}

} // namespace

QFont NotesTextProcessor::font() {
    return UserDefaultsManagement::noteFont();
}

// The named colour is looked up on each call, and the fallback serves where the name gives none;
// quoteColor and codeSpanBackground work the same way.
QColor NotesTextProcessor::fontColor() {
    return NamedColors::color(QStringLiteral("mainText")).value_or(QColor(Qt::black));
}

QColor NotesTextProcessor::syntaxColor() {
    return readStored(&StoredStyle::syntaxColor);
}

void NotesTextProcessor::setSyntaxColor(const QColor &color) {
    writeStored(&StoredStyle::syntaxColor, color);
}

QColor NotesTextProcessor::yamlOpenerColor() {
    return readStored(&StoredStyle::yamlOpenerColor);
}

void NotesTextProcessor::setYamlOpenerColor(const QColor &color) {
    writeStored(&StoredStyle::yamlOpenerColor, color);
}

QColor NotesTextProcessor::quoteColor() {
    return NamedColors::color(QStringLiteral("quoteColor")).value_or(QColor(Qt::darkGray));
}

QColor NotesTextProcessor::codeSpanBackground() {
    return NamedColors::color(QStringLiteral("code")).value_or(QColor::fromRgbF(0.97f, 0.97f, 0.97f, 1));
}

// Made from the settings on first use and then kept until setCodeFont replaces it.
// highlightMarkdown does not go through here but asks codeFontOfSettings, so a pass takes the font
// the settings hold at that moment.
QFont NotesTextProcessor::codeFont() {
    StoredStyle &style = storedStyle();
    const std::lock_guard lock(style.lock);
    if (!style.codeFont)
        style.codeFont = codeFontOfSettings();
    return *style.codeFont;
}

// Wrapped in an optional by hand because writeStored needs the field's exact type; a bare QFont
// would not compile.
void NotesTextProcessor::setCodeFont(const QFont &font) {
    writeStored(&StoredStyle::codeFont, std::optional<QFont>(font));
}

QFont NotesTextProcessor::codeFontOfSettings() {
    return UserDefaultsManagement::codeFont();
}

// Without a range the whole text is styled; without block ranges no part of it counts as a code
// block.
void NotesTextProcessor::highlightMarkdown(AttributedString &attributedString, std::optional<TextRange> paragraphRange,
                                           const std::optional<QList<TextRange>> &codeBlockRanges,
                                           std::optional<TextRange> caretParagraph) {
    const qsizetype length = attributedString.length();
    TextRange range = paragraphRange.value_or(TextRange(0, length));
    // Cuts the range to the text: in a text of 100, a range at 90 with length 30 becomes length
    // 10, one that starts beyond the end becomes empty at 100, and one at -5 with length 10
    // becomes [0, 5).
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    range = TextRange(start, std::clamp<qsizetype>(range.upperBound(), start, length) - start);

    const QFont base = font();
    // The two segment lists are not given here: they take the initialisers in Pass, which compute
    // them from the text, range and blocks above.
    Pass pass{attributedString,
              attributedString.string(),
              range,
              codeBlockRanges.value_or(QList<TextRange>()),
              caretParagraph,
              base,
              base.pointSizeF(),
              codeFontOfSettings(),
              syntaxColor(),
              fontColor(),
              {},
              {},
              std::nullopt,
              std::nullopt};

    // The order decides who wins: a link's bracket inside a quote is first given the syntax colour
    // by inlineLinks and then the quote's colour by quotes.
    pass.reset();
    pass.plainUrls();
    pass.frontMatter();
    pass.setextHeaders();
    pass.atxHeaders();
    pass.referencesAndLists();
    pass.inlineLinks();
    pass.wikiLinks();
    pass.quotes();
    pass.emphasis();
    pass.strikeThrough();
    pass.emailAddresses();
    pass.tags();
    pass.doneTasks();
    pass.codeSpansAndAccounts();
}

// Only adds traits and keeps the size and the other traits of each run, so bold inside a header
// stays as large as the header, and italic laid on bold gives both.
void NotesTextProcessor::addFontTraits(FontTraits traits, TextRange range, AttributedString &attributedString) {
    rewriteFonts(attributedString, range, [&](QFont font) {
        if (traits.testFlag(FontTrait::bold))
            font.setWeight(QFont::Bold);
        if (traits.testFlag(FontTrait::italic))
            font.setItalic(true);
        return font;
    });
}

// Replaces the font alone; colours, links and concealing stay as they are.
void NotesTextProcessor::resetFont(AttributedString &attributedString, TextRange paragraphRange) {
    attributedString.addAttribute(Key::font, font(), paragraphRange);
}

namespace {

// The line ends of the patterns' engine: "." and "\S" match none of them, "^" holds after each.
bool isPatternLineEnd(QChar c) {
    // The range 0x0A to 0x0D takes in line feed, vertical tab, form feed and carriage return.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

// The emphasis patterns try every position and cost more than all other rules together on a long
// note, yet each of their matches lies inside one line (at most it also takes the line end before
// it, as its leading non-word character) and starts at its opening marker or one character
// before it. So only the stretch of each line from just before its first marker to just after
// its last one is searched: where the stretch starts at the line start, "^" holds there as in the
// whole range; where it starts one character before the first marker, "^" holds there too but
// that character is no marker, so a match cannot begin with it at a line start; and the character
// after the last marker, which the closing look-aheads read, stays inside.
QList<TextRange> NotesTextProcessor::stretchesOfLinesHolding(const QString &text, TextRange range, QStringView marker,
                                                             QStringView otherMarker) {
    QList<TextRange> stretches;
    const qsizetype end = std::min<qsizetype>(range.upperBound(), text.size());
    qsizetype lineStart = std::max<qsizetype>(range.location, 0);
    while (lineStart < end) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < end && !isPatternLineEnd(text.at(lineEnd)))
            ++lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        qsizetype opening = -1;
        qsizetype closingEnd = -1;
        for (const QStringView m : {marker, otherMarker}) {
            // An empty marker is skipped, since indexOf finds an empty string at 0 and every line
            // would seem to hold it.
            const qsizetype at = m.isEmpty() ? -1 : line.indexOf(m);
            if (at < 0)
                continue;
            // The stretch covers both markers together: in "_a *b* c_" it runs from the first "_"
            // to the last one.
            opening = opening < 0 ? at : std::min(opening, at);
            closingEnd = std::max(closingEnd, line.lastIndexOf(m) + m.size());
        }
        if (opening >= 0) {
            // In "say *hi* now" at 100 the first marker is at offset 4 and the last ends at 8; one
            // character more on either side gives [103, 109). The limits keep it inside the line
            // when a marker is its first or last character.
            const qsizetype from = lineStart + std::max<qsizetype>(0, opening - 1);
            const qsizetype to = lineStart + std::min<qsizetype>(line.size(), closingEnd + 1);
            stretches.append(TextRange(from, to - from));
        }
        // Steps over one line end. "\r\n" counts as two with an empty line between them, which
        // holds no marker and so adds nothing.
        lineStart = lineEnd + 1;
    }
    return stretches;
}

// The e-mail pattern tries every position of the range and was a quarter of a long note's
// styling, yet it matches no white space and needs an "@": each of its matches lies inside one
// stretch without white space that holds one, and a search of such a stretch alone finds what
// the search of the whole range finds there.
QList<TextRange> NotesTextProcessor::wordsHolding(const QString &text, TextRange range, QChar needle) {
    QList<TextRange> words;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(range.upperBound(), start, text.size());
    const QStringView view(text);
    qsizetype searched = start;
    // The search itself looks to the end of the text, so a needle beyond the range has to end the
    // loop.
    for (qsizetype at = view.indexOf(needle, searched); at >= 0 && at < end; at = view.indexOf(needle, searched)) {
        qsizetype from = at;
        // Going back stops where the last word ended, or at the range's start, so words do not
        // overlap or leave the range.
        while (from > searched && !text.at(from - 1).isSpace())
            --from;
        qsizetype to = at + 1;
        while (to < end && !text.at(to).isSpace())
            ++to;
        words.append(TextRange(from, to - from));
        // Going on after the word returns it once however many needles it holds: "a@b@c d@e" gives
        // [0, 5) and [6, 9).
        searched = to;
    }
    return words;
}

// Looks at the first character only: a range that starts outside a link and runs into one does not
// count as a link.
bool NotesTextProcessor::isLink(const AttributedString &attributedString, TextRange range) {
    return attributedString.attribute(Key::link, range.location).isValid();
}
