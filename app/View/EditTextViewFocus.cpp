// The editor taking and losing the focus.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {

bool isLockedPack(const std::shared_ptr<Note> &note) {
    return note && note->container() == NoteContainer::encryptedTextPack;
}

} // namespace

bool EditTextView::isFirstResponder() const {
    return window()->focusWidget() == this;
}

bool EditTextView::hasFocus() const {
    return qobject_cast<const EditTextView *>(window()->focusWidget()) != nullptr;
}

void EditTextView::updateFocusPolicy() {
    setFocusPolicy(isLockedPack(note) ? Qt::NoFocus : Qt::StrongFocus);
}

void EditTextView::focusInEvent(QFocusEvent *event) {
    const bool preserveScroll = std::exchange(preserveScrollPositionOnNextFocus, false);
    const QPoint origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Only code can still put the focus here; the locked note is left as it is.
    if (isLockedPack(note))
        return;
    // Typing is near: a note short enough is all put in now.
    fillRestNow();

    const QScopedValueRollback mouse(m_handlingMouseDown, event->reason() == Qt::MouseFocusReason);
    if (m_textStorage) {
        m_textStorage->beginEditing();
        m_textStorage->removeHighlight();
        m_textStorage->endEditing();
        // Undo here replays on this editor's text.
        if (TextUndoStack *stack = m_textStorage->undoStack())
            stack->setTarget(m_textStorage.get());
    }
    // By keyboard, menu or code the note's own selection comes back; a click keeps its caret.
    if (!isMouseDownInsideEditor())
        loadSelectedRange(!preserveScroll);
    QTextEdit::focusInEvent(event);
    // After a click the press itself refreshes.
    if (!isMouseDownInsideEditor())
        refreshConcealedSyntax();
    if (preserveScroll) {
        horizontalScrollBar()->setValue(origin.x());
        verticalScrollBar()->setValue(origin.y());
    }
}

void EditTextView::focusOutEvent(QFocusEvent *event) {
    QTextEdit::focusOutEvent(event);
    // Behind the focus all syntax hides again.
    refreshConcealedSyntax();
    if (m_userActivity)
        updateUserActivityState(m_userActivity->userInfo);
}
