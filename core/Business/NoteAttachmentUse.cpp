/*
 * Compares standardized paths to tell whether a file lies in a note's own attachment place and
 * whether another note refers to it. The first test looks at paths alone, while the second walks
 * the shared note list and may read the texts of notes that are not loaded, so it can cost far
 * more.
 */
#include "core/Business/NoteAttachmentUse.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/UrlPaths.h"

namespace {

QList<QUrl> linkedFiles(const Note &note) {
    QList<QUrl> files;
    if (note.isLoaded()) {
        for (const AttachmentDetails &attachment : getImagesAndFiles(note.content()))
            files.append(attachment.url);
    } else if (std::optional<AttributedString> text = note.getContent()) {
        const LoadedAttachments loaded = loadImagesAndFiles(*text, attachmentContext(note));
        files += loaded.imageUrl;
        files += loaded.attachments;
    }
    // Added whether or not a text could be had. Duplicates do no harm, since the caller only looks
    // for one match.
    files += note.imageUrl().value_or(QList<QUrl>());
    files += note.attachments().value_or(QList<QUrl>());
    return files;
}

} // namespace

AttachmentNoteContext attachmentContext(const Note &note) {
    AttachmentNoteContext context;
    context.folderUrl = note.project()->url;
    context.noteUrl = note.getURL();
    context.isTextBundle = note.isTextBundle();
    context.isEncrypted = note.isEncrypted();
    return context;
}

bool isInOwnAttachmentFolder(const Note &note, const QUrl &file) {
    const QString path = standardizedPath(file);
    // The slash keeps "A.textbundle" from matching "A.textbundle2".
    if (note.isTextBundle())
        return path.startsWith(standardizedPath(note.getURL()) + u'/');
    const QString folder = standardizedPath(note.project()->url);
    return path.startsWith(folder + QStringLiteral("/i/")) || path.startsWith(folder + QStringLiteral("/files/"));
}

bool isLinkedByAnotherNote(const Note &note, const QUrl &file) {
    const QString wanted = standardizedPath(file);
    const QUrl folder = note.project()->url;
    for (const std::shared_ptr<Note> &other : Storage::shared().noteList()) {
        // Notes are told apart by address, so `note` must be the registered object itself; a
        // second object for the same note would count as another note.
        if (other.get() == &note || other->project()->url != folder)
            continue;
        for (const QUrl &linked : linkedFiles(*other)) {
            if (standardizedPath(linked) == wanted)
                return true;
        }
    }
    return false;
}
