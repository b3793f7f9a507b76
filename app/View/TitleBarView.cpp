/*
 * Turns left clicks on the strip into a title-bar double click for the window that holds it, and
 * passes the pointer's coming and going to two optional closures. Both press handlers feed one
 * counter, which alone decides when the action runs.
 */
#include "app/View/TitleBarView.h"

#include "app/Helpers/WindowSizeHelper.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

TitleBarView::TitleBarView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("titleBarView"));
    setAttribute(Qt::WA_Hover);
}

void TitleBarView::performDoubleClickAction() {
    // The window the strip belongs to: the main window or a note window.
    WindowSizeHelper::handleTitleBarDoubleClick(window());
}

void TitleBarView::enterEvent(QEnterEvent *) {
    if (onMouseEnteredClosure)
        onMouseEnteredClosure();
}

void TitleBarView::leaveEvent(QEvent *) {
    if (onMouseExitedClosure)
        onMouseExitedClosure();
}

void TitleBarView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        click(event->position().toPoint());
}

void TitleBarView::mouseDoubleClickEvent(QMouseEvent *event) {
    // Qt sends this instead of the second press.
    if (event->button() == Qt::LeftButton)
        click(event->position().toPoint());
}

// A click continues the series when it is near the previous one in time and place, measured from
// that click and not from the first. Three quick clicks count 1, 2, 3, so the action runs once, at
// 2.
void TitleBarView::click(const QPoint &at) {
    const bool sameSeries = m_sinceClick.isValid()
                            && m_sinceClick.elapsed() <= QApplication::doubleClickInterval()
                            && (at - m_lastClick).manhattanLength() <= QApplication::styleHints()->mouseDoubleClickDistance();
    m_clickCount = sameSeries ? m_clickCount + 1 : 1;
    m_lastClick = at;
    m_sinceClick.start();
    if (m_clickCount == 2)
        performDoubleClickAction();
}
