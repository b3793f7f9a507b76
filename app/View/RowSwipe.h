#pragma once

#include <QRectF>

#include <memory>

class Note;

// The trailing swipe of one note-list row: the row slides to the left and shows the red
// "Delete" action behind it. Plain state: the list feeds it the distances a touchpad or a
// finger moves and asks it what to draw and what the end of a swipe means.
class RowSwipe {
public:
    // How wide the action stands once the row is left open.
    static constexpr qreal actionWidth = 80;
    // Slid this share of the row's width or more, the swipe deletes as it ends.
    static constexpr qreal fullSwipeShare = 0.6;

    enum class Ending { closed, open, fullSwipe };

    // The swiped row's note; none while every row lies closed.
    const std::shared_ptr<Note> &note() const { return m_note; }
    // How far the row is slid to the left, 0 when closed.
    qreal offset() const { return m_offset; }
    // The fingers are on it: later distances still move it.
    bool isSwiping() const { return m_swiping; }

    // A swipe starts on the row of `note`, `width` wide; another open row closes.
    void begin(const std::shared_ptr<Note> &note, qreal width);
    // The row moves by `dx`; to the left (negative) it opens, never past its width, and a
    // closed row does not move right: the leading edge has no action.
    void move(qreal dx);
    // The fingers left: at a full swipe the note is to be deleted; past half the action's
    // width the row stays open at that width; else it closes.
    Ending end();
    void close();

    // Where the action lies within the row's rectangle; empty while the row is closed.
    QRectF actionRect(const QRectF &row) const;

private:
    std::shared_ptr<Note> m_note;
    qreal m_width = 0;
    qreal m_offset = 0;
    bool m_swiping = false;
};
