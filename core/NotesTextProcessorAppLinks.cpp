/*
 * Rewrites wiki links and inline tags as Markdown links. Both conversions work in two steps on a
 * copy: matches in the original text first become link attributes, which leave the characters and
 * so the match positions alone; rewriteLinks then replaces those runs with Markdown, leaving code
 * out. The encoded name travels between the steps inside the link target.
 */
#include "core/NotesTextProcessor.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/QRParser.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/StringPredicates.h"
#include "core/Extensions/StringTrimming.h"

namespace {

const QString findPrefix = QStringLiteral("quirnel://find?id=");
const QString tagPrefix = QStringLiteral("quirnel://open/?tag=");

bool meetsCodeBlock(const std::optional<QList<TextRange>> &codeBlockRanges, TextRange range) {
    // Without block ranges nothing counts as fenced code; code spans are still checked separately.
    if (!codeBlockRanges)
        return false;
    for (const TextRange &block : *codeBlockRanges)
        if (block.intersects(range))
            return true;
    return false;
}

// Turns every link run whose value is a text starting with `prefix` into Markdown. The
// code-block ranges describe the text before any replacement, so each run is compared at its
// location in that text.
void rewriteLinks(AttributedString &copy, qsizetype length, const QString &prefix, const QString &opening,
                  const std::optional<QList<TextRange>> &codeBlockRanges) {
    qsizetype shift = 0;
    copy.enumerateAttribute(AttributedStringKey::link, TextRange(0, length),
                            [&](const QVariant &value, TextRange run, bool &) {
                                // Links stored as another type, or as text with another prefix,
                                // were not set by the conversion under way and stay as they are.
                                if (value.typeId() != QMetaType::QString)
                                    return;
                                const QString target = value.toString();
                                if (!target.startsWith(prefix))
                                    return;
                                const std::optional<QString> name = removingPercentEncoding(target.mid(prefix.size()));
                                if (!name)
                                    return;
                                // This search reads the copy as it stands now, so it takes the run
                                // unshifted, unlike the block test below.
                                if (NotesTextProcessor::getSpanCodeBlockRange(copy, run))
                                    return;
                                if (meetsCodeBlock(codeBlockRanges, TextRange(run.location - shift, run.length)))
                                    return;
                                const QString markdown = opening + *name + QStringLiteral("](") + target + u')';
                                copy.replaceCharacters(run, markdown);
                                shift += markdown.size() - run.length;
                            });
}

}

std::optional<TextRange> NotesTextProcessor::getSpanCodeBlockRange(const AttributedString &content, TextRange range) {
    const TextRange paragraph = content.paragraphRange(range);
    if (!QStringView(content.string()).mid(paragraph.location, paragraph.length).contains(u'`'))
        return std::nullopt;
    std::optional<TextRange> result;
    codeSpanRegex().matches(content.string(), paragraph, [&](const RegexMatch &match) {
        // Each overlapping span overwrites the one before, so the last one is returned.
        if (match.range().intersects(range))
            result = match.range();
    });
    return result;
}

AttributedString NotesTextProcessor::convertAppLinks(const AttributedString &attributedString,
                                                     const std::optional<QList<TextRange>> &codeBlockRanges) {
    AttributedString copy = attributedString;
    const QString &text = attributedString.string();
    const qsizetype length = text.size();

    appUrlRegex().matches(text, TextRange(0, length), [&](const RegexMatch &match) {
        const TextRange range = match.range();
        QString name = text.mid(range.location, range.length);
        name.remove(QStringLiteral("[[")).remove(QStringLiteral("]]"));
        // Encoding keeps spaces and brackets in a name from breaking the Markdown target: "[[My
        // Note]]" gives "My%20Note", which rewriteLinks decodes again for the visible text.
        const std::optional<QString> encoded = addingPercentEncoding(trim(name), PercentEncodingSet::alphanumerics);
        if (!encoded)
            return;
        copy.addAttribute(AttributedStringKey::link, findPrefix + *encoded, range);
    });

    rewriteLinks(copy, length, findPrefix, QStringLiteral("["), codeBlockRanges);
    return copy;
}

AttributedString NotesTextProcessor::convertAppTags(const AttributedString &attributedString,
                                                    const std::optional<QList<TextRange>> &codeBlockRanges) {
    AttributedString copy = attributedString;
    const QString &text = attributedString.string();
    const qsizetype length = text.size();

    QRParser::tagsInlineRegex().matches(text, TextRange(0, length), [&](const RegexMatch &match) {
        const TextRange group = match.range(1);
        const QString name = text.mid(group.location, group.length);
        if (!name.isEmpty() && isNumber(name))
            return;
        // Group 1 holds the name without its hash, so the range is widened by one to the left: for
        // "#work" at 4, the group is at 5 with length 4 and the result at 4 with length 5.
        const TextRange hashAndName(group.location - 1, group.length + 1);
        QString tag = text.mid(hashAndName.location, hashAndName.length);
        tag.remove(u'#').remove(u'\n');
        const std::optional<QString> encoded = addingPercentEncoding(trim(tag), PercentEncodingSet::urlPathAllowed);
        if (!encoded)
            return;
        copy.addAttribute(AttributedStringKey::link, tagPrefix + *encoded, hashAndName);
    });

    rewriteLinks(copy, length, tagPrefix, QStringLiteral("[#"), codeBlockRanges);
    return copy;
}
