#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"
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

void EditorViewController::viewDidResize() {}
