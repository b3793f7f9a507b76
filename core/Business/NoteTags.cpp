// Inline tags of a note's text.
#include "core/Business/Note.h"

#include "core/Business/Storage.h"
#include "core/Extensions/StringTrimming.h"
#include "core/QRParser.h"
#include "platform/Log.h"

namespace {

const QString noTagsWord = QStringLiteral("notags");

bool overlapsAny(TextRange range, const std::optional<QList<TextRange>> &blocks) {
    if (!blocks)
        return false;
    for (const TextRange &block : *blocks) {
        if (range.intersects(block))
            return true;
    }
    return false;
}

// Indented code: the paragraph starts with four blanks or a tab.
bool isIndentedCode(const QString &text, TextRange paragraph) {
    const QStringView start = QStringView(text).mid(paragraph.location, paragraph.length);
    return start.startsWith(u'\t') || start.startsWith(u"    ");
}

} // namespace

std::pair<QStringList, QStringList> Note::scanContentTags() {
    // Without blocks a fenced "#include" would be a tag; a loaded note's editor keeps them fresh.
    if (!isLoaded() || !codeBlockRangesCache())
        cacheCodeBlocks();

    const AttributedString text = content();
    const QString &plain = text.string();
    const std::optional<QList<TextRange>> codeBlocks = codeBlockRangesCache();

    QStringList found;
    const auto &regex = QRParser::tagsInlineRegex();
    if (!regex.regularExpression().isValid())
        Log::line(QStringLiteral("Tags parsing: the tag expression does not compile"));
    regex.matches(plain, TextRange(0, plain.size()), [&](const RegexMatch &match) {
        const TextRange tagRange = match.range(1);
        if (tagRange.isNotFound() || tagRange.location == 0)
            return;
        const TextRange occurrence(tagRange.location - 1, tagRange.length + 1);
        if (overlapsAny(occurrence, codeBlocks))
            return;
        if (QRParser::getSpanCodeBlockRange(text, occurrence))
            return;
        QString tag = plain.mid(tagRange.location, tagRange.length);
        if (!isValid(tag))
            return;
        if (isIndentedCode(plain, text.paragraphRange(occurrence)))
            return;
        if (tag.endsWith(u'/'))
            tag.chop(1);
        // "#/" leaves nothing to name a tag by.
        if (!tag.isEmpty())
            found.append(tag);
    });

    const QStringList old = tags();
    if (found.contains(noTagsWord)) {
        setTags({});
        return {{}, old};
    }

    QStringList added;
    QStringList removed;
    for (const QString &tag : old) {
        if (!found.contains(tag))
            removed.append(tag);
    }
    for (const QString &tag : found) {
        if (!old.contains(tag))
            added.append(tag);
    }
    setTags(found);
    return {added, removed};
}

void Note::addTag(const QString &tag) {
    if (tags().contains(tag))
        return;
    modifyContent([&](AttributedString &text) {
        const TextRange last = text.paragraphRange(TextRange(text.length(), 0));
        const QString paragraph = trim(text.string().mid(last.location, last.length));
        QString addition = u'#' + tag;
        if (paragraph.startsWith(u'#') && !paragraph.startsWith(QStringLiteral("# ")))
            addition.prepend(u' ');
        else if (!paragraph.isEmpty())
            addition.prepend(QStringLiteral("\n\n"));
        text.append(AttributedString(addition));
    });
    if (!save())
        return;
    // Only a shared note can be registered; a note held otherwise is nobody's to list.
    if (const std::shared_ptr<Note> self = weak_from_this().lock())
        Storage::shared().add(self);
}
