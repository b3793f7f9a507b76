/*
 * Tracks one swiped row through begin, move and end, and its note tells whether a row is open at
 * all. Ending a swipe leaves the row open or closes it, but a full swipe keeps note and offset
 * until close is called.
 */
#include "app/View/RowSwipe.h"

#include <algorithm>

void RowSwipe::begin(const std::shared_ptr<Note> &note, qreal width) {
    if (note != m_note)
        m_offset = 0;
    m_note = note;
    m_width = width;
    m_swiping = true;
}

void RowSwipe::move(qreal dx) {
    if (!m_note)
        return;
    m_offset = std::clamp(m_offset - dx, qreal(0), m_width);
}

RowSwipe::Ending RowSwipe::end() {
    m_swiping = false;
    // On a row 300 wide, 200 is a full swipe, 50 settles at 80 and 30 closes.
    if (m_note && m_width > 0 && m_offset >= m_width * fullSwipeShare)
        return Ending::fullSwipe;
    if (m_note && m_offset >= actionWidth / 2) {
        m_offset = std::min(actionWidth, m_width);
        return Ending::open;
    }
    close();
    return Ending::closed;
}

void RowSwipe::close() {
    m_note.reset();
    m_offset = 0;
    m_width = 0;
    m_swiping = false;
}

QRectF RowSwipe::actionRect(const QRectF &row) const {
    if (!m_note || m_offset <= 0)
        return {};
    return QRectF(row.right() - m_offset, row.top(), m_offset, row.height());
}
