// What the widgets around an editor ask of its controller.
#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"
#include "app/ViewController.h"

#include <QLineEdit>

std::shared_ptr<Note> EditorViewController::editorNote() const {
    return vcEditor ? vcEditor->note : nullptr;
}

bool EditorViewController::isTitleLabel(const QLineEdit *field) const {
    return vcTitleLabel == field;
}

void EditorViewController::reloadRow(const std::shared_ptr<Note> &note) {
    if (ViewController *main = mainViewController())
        main->reloadRow(note);
}

void EditorViewController::reSort(const std::shared_ptr<Note> &note) {
    if (ViewController *main = mainViewController())
        main->reSort(note);
}

void EditorViewController::editorPanesResized() {
    if (!vcEditor)
        return;
    vcEditor->updateTextContainerInset();
    viewDidResize();
}
