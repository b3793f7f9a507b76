#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"

EditorViewController::EditorViewController(QObject *parent) : QObject(parent) {}

EditorViewController::~EditorViewController() = default;

void EditorViewController::initView() {}

void EditorViewController::focusEditArea() {
    EditTextView *editor = vcEditor.data();
    if (!editor || !editor->note || editor->isPreviewEnabled() || editor->note->isEncryptedAndLocked())
        return;
    editor->setFocus(Qt::OtherFocusReason);
}

void EditorViewController::refillEditArea(bool force) {
    if (EditTextView *editor = vcEditor.data(); editor && editor->note)
        editor->fill(editor->note, false, force);
}

void EditorViewController::viewDidResize() {}

std::optional<QList<std::shared_ptr<Note>>> EditorViewController::getSelectedNotes() const {
    ViewController *main = ViewController::shared();
    if (!main || !main->notesTableView)
        return std::nullopt;
    return main->notesTableView->getSelectedNotes();
}

void EditorViewController::unLock(const QList<std::shared_ptr<Note>> &) {}
