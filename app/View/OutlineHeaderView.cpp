/*
 * Turns mouse events on the strip into window actions by way of one remembered point: a left press
 * sets it, and a long enough drag, a release or a double click clears it.
 */
#include "app/View/OutlineHeaderView.h"

#include "app/Helpers/WindowSizeHelper.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

OutlineHeaderView::OutlineHeaderView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("outlineHeaderView"));
}

void OutlineHeaderView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

// The distance is the sum of both axes: with a drag distance of 10, 6 right and 4 down starts the
// move.
void OutlineHeaderView::mouseMoveEvent(QMouseEvent *event) {
    // Moving on the press itself would let the window manager take the second click of a
    // double click.
    if (m_pressedAt && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first, so one press asks for at most one move.
        m_pressedAt.reset();
        if (QWindow *window = this->window()->windowHandle())
            window->startSystemMove();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void OutlineHeaderView::mouseReleaseEvent(QMouseEvent *event) {
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void OutlineHeaderView::mouseDoubleClickEvent(QMouseEvent *event) {
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton) {
        WindowSizeHelper::handleTitleBarDoubleClick(window());
        return;
    }
    // The base class calls mousePressEvent(), which stores no point for these other buttons.
    QWidget::mouseDoubleClickEvent(event);
}
