// Inline tags of a note's text.
#include "core/Business/Note.h"

#include "core/Business/SharedTagNames.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringTags.h"
#include "core/Extensions/StringTrimming.h"

namespace {

const QString noTagsWord = QStringLiteral("notags");

} // namespace

std::pair<QStringList, QStringList> Note::scanContentTags() {
    // Without blocks a fenced "#include" would be a tag; a loaded note's editor keeps them fresh.
    if (!isLoaded() || !codeBlockRangesCache())
        cacheCodeBlocks();

    QStringList marked;
    for (const TagMark &mark : tagMarks(content(), codeBlockRangesCache()))
        marked.append(mark.tag);
    // Made anew rather than shrunk in place, which would leave the rest behind it as a small
    // free piece.
    const QStringList found = sharedTagNames(marked);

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
    // An equal list stays, as in load().
    if (found != old)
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
