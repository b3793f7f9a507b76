// What the search field asks of the main window.
#include "app/ViewController.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"

bool ViewController::firstListShown() const {
    return isFirstListShown;
}

QMetaObject::Connection ViewController::onFirstListApplied(QObject *receiver, const std::function<void()> &slot) {
    return connect(this, &ViewController::firstListApplied, receiver, slot);
}

void ViewController::refillEditor(bool force) {
    refillEditArea(force);
}

NotesTableView *ViewController::noteListView() const {
    return notesTableView;
}

EditTextView *ViewController::mainEditor() const {
    return editor;
}

SidebarOutlineView *ViewController::sidebarView() const {
    return sidebarOutlineView;
}
