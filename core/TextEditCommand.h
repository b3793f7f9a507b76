#pragma once

#include "core/AttributedString.h"

#include <QUndoCommand>

class TextUndoStack;

// One recorded change of a note's text: at `location`, `removed` gave way to `inserted` (their
// characters and content attributes; presentation is restyled after each replay). It was done
// when it was recorded, so the first redo does nothing. Typing joins the step before it while
// it carries on where that step ended.
class TextEditCommand : public QUndoCommand {
public:
    TextEditCommand(TextUndoStack &stack, qsizetype location, AttributedString removed, AttributedString inserted,
                    bool typing, bool joinsTyping);

    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;
    void undo() override;
    void redo() override;

    qsizetype location() const { return m_location; }
    const AttributedString &removed() const { return m_removed; }
    const AttributedString &inserted() const { return m_inserted; }

private:
    // Puts `to` where `from` stands; nothing when the text there is not `from` any more.
    void replace(const AttributedString &from, const AttributedString &to);

    TextUndoStack &m_stack;
    qsizetype m_location;
    AttributedString m_removed;
    AttributedString m_inserted;
    bool m_typing;
    bool m_joinsTyping;
    bool m_done = true;
};
