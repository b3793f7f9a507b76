// What the editors of every window ask of the main window.
#include "app/ViewController.h"

#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"

// Null when there is no list, so callers need not check for it first.
std::shared_ptr<Note> ViewController::listSelectedNote() const {
    if (!notesTableView)
        return nullptr;
    return notesTableView->getSelectedNote();
}

const QLineEdit *ViewController::searchField() const {
    return search.data();
}

// No value means there is no sidebar, which callers can tell apart from an empty list of tags.
std::optional<QStringList> ViewController::sidebarTags() const {
    if (!sidebarOutlineView)
        return std::nullopt;
    return sidebarOutlineView->getAllTags();
}

// Returned by reference: callers change the controller's own queue.
QList<std::shared_ptr<Note>> &ViewController::tagsScanQueue() {
    return tagsScannerQueue;
}

bool ViewController::isNoteListShown() const {
    return isVisibleNoteList();
}
