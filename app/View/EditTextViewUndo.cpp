// Each note's own undo history in the editor: typing joins steps, the keys reach the history.
#include "app/View/EditTextView.h"

#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace {

// A printable character without Ctrl, Alt or Meta is no standard shortcut on any platform, so
// it skips the shortcut look-ups, each of which builds the platform's key bindings.
bool isPlainCharacter(const QKeyEvent *event) {
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Keys whose edits join the typing step before them; a paste or a command is a step of its own.
bool isTyping(const QKeyEvent *event) {
    if (isPlainCharacter(event))
        return true;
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
    const bool character = isPlainCharacter(event);
    if ((!character && handleUndoKey(event)) || handleFormattingKey(event) || (!character && handleClipboardKey(event)))
        return;
    const bool typingKey = isTyping(event);
    const Typing typing(m_textStorage.get(), typingKey);
    const QScopedValueRollback typingKeyMark(m_typingKey, true);
    QTextEdit::keyPressEvent(event);
    textCheckingAfterTyping(typingKey ? event->text() : QString());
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
