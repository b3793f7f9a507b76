// Once typing pauses, the tags of the edited notes reach the sidebar and their files follow
// their titles when automatic renaming is on.
#include "app/View/EditTextView.h"

#include "app/View/SidebarOutlineView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"

#include <QTimer>

// Each call restarts the one single-shot timer, so the scan runs only once tagsScanInterval has
// gone by without another call. Notes gather meanwhile in the host's queue, each at most once:
// three edits to one note and one to another leave two entries.
void EditTextView::scheduleTagScan(const std::shared_ptr<Note> &scanned) {
    if (QList<std::shared_ptr<Note>> *queue = host ? host->tagScanQueue() : nullptr; queue && scanned &&
                                                                                    !queue->contains(scanned))
        queue->append(scanned);
    if (!tagsTimer) {
        tagsTimer = new QTimer(this);
        tagsTimer->setSingleShot(true);
        connect(tagsTimer, &QTimer::timeout, this, &EditTextView::scanTagsAndAutoRename);
    }
    tagsTimer->start(tagsScanInterval);
}

void EditTextView::scanTagsAndAutoRename() {
    if (!host || !host->tagScanQueue())
        return;
    // A copy, because the loop below takes notes out of the queue itself as it goes.
    const QList<std::shared_ptr<Note>> notes = *host->tagScanQueue();
    if (notes.isEmpty())
        return;
    // The list is captured by value, so the operation holds its own shared pointers to the notes,
    // whatever happens to the queue.
    attributesCachingQueue.addOperation([notes] {
        for (const std::shared_ptr<Note> &cached : notes)
            cached->cache();
    });
    for (const std::shared_ptr<Note> &scanned : notes) {
        // Looked up again for each note, since the host may change between rounds. Returning early
        // leaves this note and those after it queued for a later scan.
        QList<std::shared_ptr<Note>> *queue = host ? host->tagScanQueue() : nullptr;
        SidebarOutlineView *sidebar = host ? host->sidebarView() : nullptr;
        if (!queue || !sidebar)
            return;
        // A note trashed or removed meanwhile brings no tags and keeps its name.
        if (storage.getBy(scanned->url()) == scanned && !scanned->isTrash()) {
            const auto [added, removed] = scanned->scanContentTags();
            if (!removed.isEmpty())
                sidebar->removeTags(removed);
            if (!added.isEmpty())
                sidebar->addTags(added, false);
            if (const std::optional<QString> title = scanned->getAutoRenameTitle()) {
                scanned->rename(*title);
                if (EditorHost *window = getEVC()) {
                    if (auto *field = qobject_cast<TitleTextField *>(window->titleField()))
                        field->updateNotesTableView();
                    window->updateTitle(scanned);
                }
            }
        }
        // Notes skipped above leave the queue too, or every later scan would take them up again.
        queue->removeAll(scanned);
    }
}
