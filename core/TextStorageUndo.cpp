// The text storage's undo steps: recording user edits and replaying them.
#include "core/TextStorage.h"

#include "core/TextEditCommand.h"
#include "core/TextUndoStack.h"

void TextStorage::setUndoStack(TextUndoStack *stack) {
    // Two storages may share a stack. The target is cleared only while it is this storage, or the
    // other one would lose its replays.
    if (m_undoStack && m_undoStack != stack && m_undoStack->target() == this)
        m_undoStack->setTarget(nullptr);
    m_undoStack = stack;
    if (stack)
        stack->setTarget(this);
}

TextUndoStack *TextStorage::undoStack() const {
    return m_undoStack.data();
}

void TextStorage::breakUndoCoalescing() {
    if (m_undoStack)
        m_undoStack->breakCoalescing();
}

void TextStorage::forgetUndoStack(const TextUndoStack *stack) {
    if (m_undoStack == stack)
        m_undoStack = nullptr;
}

bool TextStorage::isRecording() const {
    // A replayed step changes the text through replaceCharacters() too, and must not be recorded
    // as a new one.
    return m_undoStack && !m_replaying;
}

void TextStorage::recordEdit(qsizetype location, const AttributedString &removed, const AttributedString &inserted) {
    if (removed == inserted)
        return;
    // Taken after the check above, so an edit that changes nothing does not use up the break. An
    // undo stack must be set here.
    const bool broken = m_undoStack->takeCoalescingBroken();
    // This storage is where the note is being edited now.
    m_undoStack->setTarget(this);
    m_undoStack->push(new TextEditCommand(*m_undoStack, location, removed, inserted, m_typing, !broken));
}

void TextStorage::replayEdit(TextRange range, const AttributedString &text) {
    m_replaying = true;
    replaceCharacters(range, text);
    m_replaying = false;
    // Replacing 3 units at 10 by 5 reports 10 to 15.
    if (m_replayHandler)
        m_replayHandler(TextRange(range.location, text.length()));
}
