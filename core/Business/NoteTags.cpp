// Inline tags of a note's text.
#include "core/Business/Note.h"

#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringTags.h"
#include "core/Extensions/StringTrimming.h"

#include <QSet>

#include <mutex>

namespace {

const QString noTagsWord = QStringLiteral("notags");

// Thousands of notes name the same few tags, many times each: their lists share one string for
// each name.
QString sharedTagName(const QString &tag) {
    static std::mutex lock;
    static QSet<QString> names;
    const std::lock_guard guard(lock);
    if (const auto found = names.constFind(tag); found != names.cend())
        return *found;
    names.insert(tag);
    return tag;
}

} // namespace

std::pair<QStringList, QStringList> Note::scanContentTags() {
    // Without blocks a fenced "#include" would be a tag; a loaded note's editor keeps them fresh.
    if (!isLoaded() || !codeBlockRangesCache())
        cacheCodeBlocks();

    QStringList found;
    for (const TagMark &mark : tagMarks(content(), codeBlockRangesCache()))
        found.append(sharedTagName(mark.tag));
    // Kept with the note for as long as it is listed: of the exact size, as shrinking in place
    // would leave the rest behind it as a small free piece.
    found = QStringList(found.cbegin(), found.cend());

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
