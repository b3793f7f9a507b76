/*
 * Finds the tags in a text and renames or removes them. tagMarks runs the shared tag expression
 * over the plain string and drops matches that lie in code or that isValidTag refuses. replaceTag
 * then edits the text through such marks, so they must come from the text as it stands and be in
 * text order.
 */
#include "core/Extensions/AttributedStringTags.h"

#include "core/Extensions/StringPredicates.h"
#include "core/Extensions/TagPaths.h"
#include "core/QRParser.h"
#include "platform/Log.h"

namespace {

// Indented code: the paragraph starts with four blanks or a tab.
bool isIndentedCode(const QString &text, TextRange paragraph) {
    const QStringView start = QStringView(text).mid(paragraph.location, paragraph.length);
    return start.startsWith(u'\t') || start.startsWith(u"    ");
}

} // namespace

bool isValidTag(const QString &tag) {
    return !isNumber(tag) && !isHexColor(tag);
}

QList<TagMark> tagMarks(const AttributedString &text, const std::optional<QList<TextRange>> &codeBlocks) {
    const QString &plain = text.string();
    QList<TagMark> found;
    const auto &regex = QRParser::tagsInlineRegex();
    if (!regex.regularExpression().isValid())
        Log::line(QStringLiteral("Tags parsing: the tag expression does not compile"));
    regex.matches(plain, TextRange(0, plain.size()), [&](const RegexMatch &match) {
        // Group 1 is the name alone; the occurrence reaches one unit further back to take in the
        // "#", so a name at location 0 is refused.
        const TextRange tagRange = match.range(1);
        if (tagRange.isNotFound() || tagRange.location == 0)
            return;
        const TextRange occurrence(tagRange.location - 1, tagRange.length + 1);
        if (codeBlocks && intersectsAny(occurrence, *codeBlocks))
            return;
        if (QRParser::getSpanCodeBlockRange(text, occurrence))
            return;
        QString tag = plain.mid(tagRange.location, tagRange.length);
        if (!isValidTag(tag))
            return;
        if (isIndentedCode(plain, text.paragraphRange(occurrence)))
            return;
        // The slash is cut from the name but not from the range: "#a/" gives the tag "a" with a
        // range of three units.
        if (tag.endsWith(u'/'))
            tag.chop(1);
        // "#/" leaves nothing to name a tag by.
        if (!tag.isEmpty())
            found.append(TagMark{occurrence, tag});
    });
    return found;
}

bool replaceTag(AttributedString &text, const QList<TagMark> &marks, const QString &name, const QString &replacement) {
    const QStringView bare = name.startsWith(u'#') ? QStringView(name).mid(1) : QStringView(name);
    if (bare.isEmpty())
        return false;
    bool changed = false;
    // From the end, so the ranges before each edit still hold.
    for (auto mark = marks.crbegin(); mark != marks.crend(); ++mark) {
        if (!isTagAtOrBelow(mark->tag, bare, Qt::CaseInsensitive))
            continue;
        // A rename covers only the "#" and the name: for "a", the mark "#a/b" has four units, of
        // which two are replaced, so "/b" stays.
        const TextRange edited = replacement.isEmpty() ? mark->range : TextRange(mark->range.location, bare.size() + 1);
        // This comparison minds letter case, so renaming "#A" to "#a" still counts as a change.
        if (text.string().mid(edited.location, edited.length) == replacement)
            continue;
        text.replaceCharacters(edited, replacement);
        changed = true;
    }
    return changed;
}
