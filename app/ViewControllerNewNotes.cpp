// The main window's new-note commands.
#include "app/ViewController.h"

#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItemType.h"

#include <QAction>

namespace {

// A note made while the trash is shown would be listed nowhere.
void leaveTrash(SidebarOutlineView *sidebar) {
    if (sidebar && sidebar->selectedItemTypes().contains(SidebarItemType::Trash))
        sidebar->deselectAllRows();
}

} // namespace

void ViewController::makeNote(SearchTextField *field) {
    if (!field)
        return;
    leaveTrash(sidebarOutlineView);
    const QString name = field->text();
    createNote(name);
    field->clear();
}

void ViewController::makeMenu() {
    leaveTrash(sidebarOutlineView);
    createNote();
}

void ViewController::fileMenuNewNote() {
    if (QWidget *content = view()) {
        content->window()->raise();
        content->window()->activateWindow();
    }
    const auto folder = sidebarOutlineView ? sidebarOutlineView->getSelectedProject() : nullptr;
    if (folder && folder->isEncrypted && folder->isLocked()) {
        // The sidebar makes the note once the folder is unlocked.
        QAction item;
        item.setObjectName(QStringLiteral("menu.newNote"));
        sidebarOutlineView->toggleFolderLock(&item);
        return;
    }
    makeMenu();
}
