// The trailing swipe of a row: a horizontal two-finger scroll on a touchpad, or a finger moved
// sideways on a touch screen, slides the row open on its red "Delete".
#include "app/View/NotesTableView.h"

#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"

#include <QApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Touchpads under X11 tell no end of a scroll: a pause this long ends the swipe.
constexpr int swipePause = 200;

bool fromTouchScreen(const QMouseEvent &event) {
    const QInputDevice *device = event.device();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

} // namespace

void NotesTableView::configureSwipe() {
    m_swipeEnd.setSingleShot(true);
    m_swipeEnd.setInterval(swipePause);
    connect(&m_swipeEnd, &QTimer::timeout, this, &NotesTableView::endSwipe);
}

qreal NotesTableView::swipeOffset(int row) const {
    const std::shared_ptr<Note> &swiped = m_swipe.note();
    return swiped && getNote(row) == swiped ? m_swipe.offset() : 0;
}

void NotesTableView::deleteSwipedNote() {
    const std::shared_ptr<Note> note = m_swipe.note();
    closeSwipe();
    // The row may have left the list since it was swiped.
    if (!note || !host || !getIndex(note))
        return;
    host->removeNotes({note}, false, std::nullopt, true);
}

void NotesTableView::wheelEvent(QWheelEvent *event) {
    if (swipeWheel(*event)) {
        event->accept();
        return;
    }
    QListView::wheelEvent(event);
}

bool NotesTableView::swipeWheel(const QWheelEvent &event) {
    const QPoint pixels = event.pixelDelta();
    if (m_swipe.isSwiping()) {
        if (event.phase() == Qt::ScrollEnd) {
            endSwipe();
            return true;
        }
        // The row moves as a page would under the same scroll.
        m_swipe.move(pixels.x());
        m_swipeEnd.start();
        viewport()->update();
        return true;
    }
    // What coasts on after the fingers left an open row does not move it again.
    if (event.phase() == Qt::ScrollMomentum && m_swipe.note())
        return true;
    const bool sideways = pixels.x() != 0 && std::abs(pixels.x()) > std::abs(pixels.y());
    if (!sideways) {
        // Scrolling the list closes an open row.
        if (m_swipe.note() && (pixels.y() != 0 || event.angleDelta().y() != 0))
            closeSwipe();
        return false;
    }
    // Only over a row, and not while a drag or a selection by the mouse goes on.
    if (event.buttons() != Qt::NoButton || state() == DraggingState || state() == DragSelectingState)
        return false;
    const QModelIndex index = indexAt(event.position().toPoint());
    const std::shared_ptr<Note> note = index.isValid() ? getNote(index.row()) : nullptr;
    if (!note)
        return false;
    m_swipe.begin(note, visualRect(index).width());
    m_swipe.move(pixels.x());
    m_swipeEnd.start();
    viewport()->update();
    return true;
}

bool NotesTableView::swipePress(const QMouseEvent &event) {
    if (m_swipe.note() && !m_swipe.isSwiping() && event.button() == Qt::LeftButton) {
        const std::optional<int> row = getIndex(m_swipe.note());
        const QRectF action = row ? m_swipe.actionRect(visualRect(m_model.index(*row))) : QRectF();
        if (action.contains(event.position())) {
            deleteSwipedNote();
            return true;
        }
        // A press anywhere else closes the open row and is a press as usual.
        closeSwipe();
    }
    m_touchDown.reset();
    if (fromTouchScreen(event) && event.button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event.position().toPoint());
        if (index.isValid())
            m_touchDown = TouchDown{event.position().toPoint(), event.position().toPoint(), getNote(index.row()),
                                    qreal(visualRect(index).width())};
    }
    return false;
}

bool NotesTableView::swipeTouchMove(const QMouseEvent &event) {
    if (!m_touchDown)
        return false;
    const QPoint at = event.position().toPoint();
    if (!m_swipe.isSwiping()) {
        const QPoint moved = at - m_touchDown->start;
        const int distance = QApplication::startDragDistance();
        // Up or down first: the finger scrolls, drags or selects as before.
        if (std::abs(moved.y()) >= distance && std::abs(moved.y()) >= std::abs(moved.x())) {
            m_touchDown.reset();
            return false;
        }
        if (std::abs(moved.x()) < distance || !m_touchDown->note)
            return false;
        m_swipe.begin(m_touchDown->note, m_touchDown->width);
    }
    m_swipe.move(at.x() - m_touchDown->last.x());
    m_touchDown->last = at;
    viewport()->update();
    return true;
}

void NotesTableView::mouseMoveEvent(QMouseEvent *event) {
    if (swipeTouchMove(*event)) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void NotesTableView::mouseReleaseEvent(QMouseEvent *event) {
    const bool swiped = m_touchDown && m_swipe.isSwiping();
    m_touchDown.reset();
    if (swiped)
        endSwipe();
    QListView::mouseReleaseEvent(event);
}

void NotesTableView::endSwipe() {
    m_swipeEnd.stop();
    if (!m_swipe.isSwiping())
        return;
    const RowSwipe::Ending ending = m_swipe.end();
    viewport()->update();
    if (ending == RowSwipe::Ending::fullSwipe)
        deleteSwipedNote();
}

void NotesTableView::closeSwipe() {
    m_swipeEnd.stop();
    m_touchDown.reset();
    if (!m_swipe.note())
        return;
    m_swipe.close();
    viewport()->update();
}
