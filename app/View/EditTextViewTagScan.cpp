// Once typing pauses, the tags of the edited notes reach the sidebar and their files follow
// their titles when automatic renaming is on.
#include "app/View/EditTextView.h"

#include "app/EditorViewController.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/TitleTextField.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"

#include <QTimer>

void EditTextView::scheduleTagScan(const std::shared_ptr<Note> &scanned) {
    if (ViewController *controller = ViewController::shared(); controller && scanned &&
                                                               !controller->tagsScannerQueue.contains(scanned))
        controller->tagsScannerQueue.append(scanned);
    if (!tagsTimer) {
        tagsTimer = new QTimer(this);
        tagsTimer->setSingleShot(true);
        connect(tagsTimer, &QTimer::timeout, this, &EditTextView::scanTagsAndAutoRename);
    }
    tagsTimer->start(tagsScanInterval);
}

void EditTextView::scanTagsAndAutoRename() {
    if (!ViewController::shared())
        return;
    const QList<std::shared_ptr<Note>> notes = ViewController::shared()->tagsScannerQueue;
    if (notes.isEmpty())
        return;
    attributesCachingQueue.addOperation([notes] {
        for (const std::shared_ptr<Note> &cached : notes)
            cached->cache();
    });
    for (const std::shared_ptr<Note> &scanned : notes) {
        ViewController *controller = ViewController::shared();
        if (!controller || !controller->sidebarOutlineView)
            return;
        // A note trashed or removed meanwhile brings no tags and keeps its name.
        if (storage.getBy(scanned->url()) == scanned && !scanned->isTrash()) {
            const auto [added, removed] = scanned->scanContentTags();
            if (!removed.isEmpty())
                controller->sidebarOutlineView->removeTags(removed);
            if (!added.isEmpty())
                controller->sidebarOutlineView->addTags(added, false);
            if (const std::optional<QString> title = scanned->getAutoRenameTitle()) {
                scanned->rename(*title);
                if (EditorViewController *window = getEVC()) {
                    if (auto *field = qobject_cast<TitleTextField *>(window->vcTitleLabel.data()))
                        field->updateNotesTableView();
                    window->updateTitle(scanned);
                }
            }
        }
        controller->tagsScannerQueue.removeAll(scanned);
    }
}
