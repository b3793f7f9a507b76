// Switching between the text and the page, and rendering the page again.
#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"

void EditorViewController::viewDidResize() {
    const EditTextView *editor = vcEditor;
    if (!editor || !editor->isPreviewEnabled() || noteLoading == ProgressState::incomplete)
        return;
    previewResizeTimer.start();
}

void EditorViewController::reloadPreview() {
    QMetaObject::invokeMethod(this, [this] { refillEditArea(true); }, Qt::QueuedConnection);
}

void EditorViewController::togglePreview(QObject *) {
    // Switching a shown note between its text and its page comes with the page container.
}
