// Each note's own undo history in the editor: typing joins steps, the keys reach the history.
#include "app/View/EditTextView.h"

#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace {

// Keys whose edits join the typing step before them; a paste or a command is a step of its own.
bool isTyping(const QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// Holds the storage's typing mark for the length of one event.
class Typing {
public:
    Typing(TextStorage *storage, bool typing) : m_storage(storage) {
        if (m_storage)
            m_storage->setTyping(typing);
    }
    ~Typing() {
        if (m_storage)
            m_storage->setTyping(false);
    }
    Typing(const Typing &) = delete;
    Typing &operator=(const Typing &) = delete;

private:
    TextStorage *m_storage;
};

} // namespace

void EditTextView::typeKey(QKeyEvent *event) {
    if (handleUndoKey(event) || handleFormattingKey(event) || handleClipboardKey(event))
        return;
    const Typing typing(m_textStorage.get(), isTyping(event));
    const QScopedValueRollback typingKey(m_typingKey, true);
    QTextEdit::keyPressEvent(event);
    textCheckingAfterTyping(isTyping(event) ? event->text() : QString());
}

void EditTextView::typeInputMethod(QInputMethodEvent *event) {
    const Typing typing(m_textStorage.get(), true);
    QTextEdit::inputMethodEvent(event);
    textCheckingAfterTyping(event->commitString());
}

bool EditTextView::handleUndoKey(QKeyEvent *event) {
    const bool undo = event->matches(QKeySequence::Undo);
    const bool redo = event->matches(QKeySequence::Redo);
    if ((!undo && !redo) || isReadOnly() || !m_textStorage)
        return false;
    if (TextUndoStack *stack = m_textStorage->undoStack()) {
        stack->setTarget(m_textStorage.get());
        if (undo)
            stack->undo();
        else
            stack->redo();
    }
    event->accept();
    return true;
}

void EditTextView::breakUndoCoalescing() {
    if (m_textStorage)
        m_textStorage->breakUndoCoalescing();
}

// What an undo or redo put back is selected, as the text system does; removed text leaves the
// caret where it stood.
void EditTextView::textWasReplayed(TextRange range) {
    setSelectedRange(range);
    ensureCursorVisible();
}
