/*
 * Replays recorded text changes by swapping one stored string for another at a fixed location.
 * Pushing a step on a QUndoStack calls its redo, which skips the first time, and then offers it to
 * the previous step's mergeWith when their ids agree. Undo and redo both end in replace, which
 * reaches the text through the stack's target and first checks that the expected characters still
 * stand there.
 */
#include "core/TextEditCommand.h"

#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QMetaObject>

namespace {
// QUndoStack tries a merge just for equal ids other than -1, so plain edits stay separate steps.
constexpr int typingId = 1;
}

TextUndoStack::~TextUndoStack() {
    if (m_target)
        m_target->forgetUndoStack(this);
}

TextEditCommand::TextEditCommand(TextUndoStack &stack, qsizetype location, AttributedString removed,
                                 AttributedString inserted, bool typing, bool joinsTyping)
    : m_stack(stack), m_location(location), m_removed(std::move(removed)), m_inserted(std::move(inserted)),
      m_typing(typing), m_joinsTyping(typing && joinsTyping) {}

int TextEditCommand::id() const {
    return m_typing ? typingId : -1;
}

bool TextEditCommand::mergeWith(const QUndoCommand *other) {
    const auto *next = dynamic_cast<const TextEditCommand *>(other);
    if (!next || !next->m_joinsTyping || &next->m_stack != &m_stack)
        return false;
    // Both ends are measured in the text as this step left it: "abc" typed at 10 ends at 13, so
    // "d" inserted at 13 carries on, and erasing "c" at 12 shortens the step to "ab".
    const qsizetype end = m_location + m_inserted.length();
    const qsizetype nextEnd = next->m_location + next->m_removed.length();
    if (next->m_removed.isEmpty() && next->m_location == end) {
        // Typed on.
        m_inserted.append(next->m_inserted);
    } else if (next->m_inserted.isEmpty() && nextEnd == end && next->m_location >= m_location) {
        // Deleted back into what this step typed.
        m_inserted = m_inserted.attributedSubstring(TextRange(0, next->m_location - m_location));
    } else if (next->m_inserted.isEmpty() && m_inserted.isEmpty() && nextEnd == m_location) {
        // Deleted further back.
        AttributedString removed = next->m_removed;
        // The newer deletion stood before the older one, so its text goes first: "c" removed at
        // 12, then "b" at 11, gives "bc" at 11.
        removed.append(m_removed);
        m_removed = std::move(removed);
        m_location = next->m_location;
    } else if (next->m_inserted.isEmpty() && m_inserted.isEmpty() && next->m_location == m_location) {
        // Deleted forward.
        m_removed.append(next->m_removed);
    } else {
        return false;
    }
    // Typing that was wholly erased again leaves nothing to undo; QUndoStack drops an obsolete
    // step.
    setObsolete(m_removed.isEmpty() && m_inserted.isEmpty());
    return true;
}

void TextEditCommand::undo() {
    replace(m_inserted, m_removed);
}

void TextEditCommand::redo() {
    if (std::exchange(m_done, false))
        return;
    replace(m_removed, m_inserted);
}

void TextEditCommand::replace(const AttributedString &from, const AttributedString &to) {
    // Typing after an undo or redo is a step of its own.
    m_stack.breakCoalescing();
    TextStorage *storage = m_stack.target();
    if (!storage)
        return;
    const TextRange range(m_location, from.length());
    if (range.upperBound() > storage->length() ||
        QStringView(storage->string()).mid(range.location, range.length) != from.string()) {
        // The text changed outside this history (read again from its file): its steps no
        // longer fit and would garble it.
        QMetaObject::invokeMethod(&m_stack, &QUndoStack::clear, Qt::QueuedConnection);
        return;
    }
    storage->replayEdit(range, to);
}
