/*
 * Gathers each folder's set of tags in one walk, keeping the note list and change count it was
 * built from.
 */
#include "app/View/SidebarCollectedTags.h"

#include "core/Business/Note.h"
#include "core/Business/NoteSearchRevision.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

SidebarCollectedTags SidebarCollectedTags::collect(const Storage &storage) {
    SidebarCollectedTags collected;
    // The count first: a change made during the walk makes the result stale.
    collected.changes = noteSearchChanges();
    collected.notes = storage.noteList();
    for (const auto &note : std::as_const(collected.notes)) {
        const std::shared_ptr<Project> project = note->project();
        if (!project)
            continue;
        // The lookup makes an entry even when the note has no tags, so such a folder is present
        // with an empty set.
        QSet<QString> &tags = collected.byFolder[project.get()];
        const QStringList marks = note->tags();
        for (const QString &tag : marks)
            tags.insert(tag);
    }
    return collected;
}
