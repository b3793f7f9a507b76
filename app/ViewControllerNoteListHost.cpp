// What the note list asks of the main window.
#include "app/ViewController.h"

#include "app/MenuContext.h"
#include "app/View/ClickableTextField.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/UserDataService.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

void ViewController::deselectSidebarAfterEscape() {
    if (!sidebarOutlineView)
        return;
    if (!sidebarOutlineView->selectedRow().isValid())
        UserDataService::instance().setIsNotesTableEscape(false);
    sidebarOutlineView->deselectAllRows();
    sidebarOutlineView->reloadTags();
}

void ViewController::deselectAllTags() {
    if (sidebarOutlineView)
        sidebarOutlineView->deselectAllTags();
}

void ViewController::selectInSidebar(const std::shared_ptr<Note> &note) {
    if (sidebarOutlineView)
        sidebarOutlineView->select(note);
}

void ViewController::toggleFolderLock(QAction *sender) {
    if (sidebarOutlineView)
        sidebarOutlineView->toggleFolderLock(sender);
}

void ViewController::showLockedFolderLabel(bool shown) {
    if (lockedFolder)
        lockedFolder->setVisible(shown);
}

void ViewController::showInEditor(const std::shared_ptr<Note> &note) {
    // A search that lists the shown note first again only moves the marks of its text.
    if (editor && !editor->markSearchAgain(note)) {
        editor->changePreviewState(note->previewState());
        editor->fill(note, true, false);
    }
}

void ViewController::hideEditorFindBar() {
    if (editor && editor->isFindBarVisible())
        editor->performTextFinderAction(11);
}

void ViewController::focusEditArea() {
    // Into the note the list has selected, not the one shown before it.
    if (notesTableView)
        notesTableView->showSelectedNoteNow();
    EditorViewController::focusEditArea();
}

void ViewController::focusEditorFromList() {
    EditTextView *textView = editor;
    if (textView && textView->isPreviewEnabled()) {
        QTimer::singleShot(0, textView, [textView] {
            if (QWidget *preview = textView->markdownView)
                preview->setFocus(Qt::TabFocusReason);
        });
        return;
    }
    focusEditArea();
}

QHash<QUrl, QUrl> ViewController::removeNotes(const QList<std::shared_ptr<Note>> &notes, bool forceRemove,
                                              const std::optional<QList<int>> &rows, bool registerUndo) {
    return EditorViewController::removeNotes(notes, forceRemove, rows, registerUndo);
}

void ViewController::saveTextAtClipboard() {
    EditorViewController::saveTextAtClipboard();
}

void ViewController::validateNoteListMenu(QMenu &menu) {
    const MenuContext context = MenuContext::current();
    for (QAction *item : menu.actions()) {
        if (!item->isSeparator())
            item->setEnabled(processFileMenuItems(item, menu.objectName(), context)
                             || processShareMenuItems(item, menu.objectName(), context));
    }
}
