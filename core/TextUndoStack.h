#pragma once

#include <QUndoStack>

#include <utility>

class TextStorage;

// The undo history of one note's text. Its steps were recorded by the editors that showed the
// note; they replay on the storage that shows it now (the one used last, when two do).
class TextUndoStack : public QUndoStack {
public:
    explicit TextUndoStack(QObject *parent = nullptr) : QUndoStack(parent) {}
    ~TextUndoStack() override;

    TextStorage *target() const { return m_target; }
    void setTarget(TextStorage *storage) { m_target = storage; }

    // The next recorded edit starts a step of its own instead of joining the typing before it.
    void breakCoalescing() { m_coalescingBroken = true; }
    bool takeCoalescingBroken() { return std::exchange(m_coalescingBroken, false); }

private:
    TextStorage *m_target = nullptr;
    bool m_coalescingBroken = false;
};
