/*
 * Paints the area behind the editor and passes mouse events from it to the editor's viewport. A
 * press gives the editor the focus first; moves with a button held and releases follow, so a drag
 * begun in the margin can select text.
 */
#include "app/View/EditorView.h"

#include "app/View/EditTextView.h"
#include "core/NamedColors.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

EditorView::EditorView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editorAreaView"));
}

void EditorView::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    const auto background = NamedColors::color(QStringLiteral("mainBackground"));
    painter.fillRect(event->rect(), background.value_or(palette().base().color()));
}

// Only the window's own editor: another window's would pull the focus out of this one.
void EditorView::mousePressEvent(QMouseEvent *event) {
    if (!m_editor || m_editor->window() != window() || !m_editor->isVisible()) {
        // An ignored mouse event goes on to the parent widget.
        event->ignore();
        return;
    }
    m_editor->setFocus(Qt::MouseFocusReason);
    forward(event);
}

void EditorView::mouseMoveEvent(QMouseEvent *event) {
    if (m_editor && event->buttons() != Qt::NoButton)
        forward(event);
}

void EditorView::mouseReleaseEvent(QMouseEvent *event) {
    if (m_editor)
        forward(event);
}

// Callers must have checked m_editor. Positions are clamped: over a viewport 300 wide, x = -20
// becomes 0 and x = 350 becomes 298, as right() is 299 and the adjustment takes off one more.
void EditorView::forward(QMouseEvent *event) {
    QWidget *area = m_editor->viewport();
    const QRect inside = area->rect().adjusted(0, 0, -1, -1);
    const QPoint at = area->mapFrom(this, event->position().toPoint());
    const QPointF clamped(std::clamp(at.x(), inside.left(), inside.right()),
                          std::clamp(at.y(), inside.top(), inside.bottom()));
    QMouseEvent moved(event->type(), clamped, area->mapToGlobal(clamped), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(area, &moved);
    event->accept();
}
