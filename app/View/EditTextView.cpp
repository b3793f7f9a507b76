#include "app/View/EditTextView.h"

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/View/NotesTableView.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"

#include <QEvent>

EditTextView::EditTextView(QWidget *parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("editor"));
    setReadOnly(true);
}

void EditTextView::initTextStorage() {}

void EditTextView::configure() {}

void EditTextView::fill(const std::shared_ptr<Note> &shown, bool, bool force) {
    if (!shown || (shown == note && !force))
        return;
    // The editor proper styles the text, marks the search terms, restores the caret, shows
    // locked notes and saves edits; until it exists the plain text stands in, read-only, so
    // nothing typed is lost unsaved.
    if (!shown->isLoaded())
        shown->load(true);
    note = shown;
    setPlainText(shown->isEncryptedAndLocked() ? QString() : shown->contentString());
}

void EditTextView::performTextFinderAction(int tag) {
    // The find bar itself comes with the editor's find commands; its shown state is kept here.
    if (tag == 1 || tag == 12)
        m_findBarVisible = true;
    else if (tag == 11)
        m_findBarVisible = false;
}

void EditTextView::clear() {
    QTextEdit::clear();
    note.reset();
    setReadOnly(true);
}

std::shared_ptr<Note> EditTextView::getSelectedNote() const {
    const MainWindowController *main = AppDelegate::mainWindowController;
    const ViewController *controller = main ? main->viewController() : nullptr;
    if (!controller || !controller->notesTableView)
        return nullptr;
    return controller->notesTableView->getSelectedNote();
}

void EditTextView::disablePreviewEditorAndNote() {
    m_previewEnabled = false;
    if (note)
        note->setPreviewState(false);
}

double EditTextView::getInsetWidth() const {
    const float lineWidth = static_cast<float>(UserDefaultsManagement::lineWidth());
    const float margin = static_cast<float>(UserDefaultsManagement::marginSize());
    const float width = static_cast<float>(this->width());
    // 1000 stands for no limit.
    if (lineWidth == 1000.0f || lineWidth >= width - 2 * margin)
        return margin;
    return (width - lineWidth) / 2;
}

void EditTextView::updateTextContainerInset() {
    const int inset = static_cast<int>(getInsetWidth());
    const QMargins current = viewportMargins();
    setViewportMargins(inset, current.top(), inset, current.bottom());
}

void EditTextView::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        emit editableChanged();
}
