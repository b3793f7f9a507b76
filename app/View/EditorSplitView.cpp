/*
 * Draws the splitter's divider and tells the host when the panes may have new widths. A dragged
 * handle and a resize of the whole splitter both end in panesResized, which does nothing until a
 * host is set.
 */
#include "app/View/EditorSplitView.h"

#include "app/View/EditorHost.h"
#include "core/NamedColors.h"

#include <QPainter>
#include <QSplitterHandle>

namespace {

// A plain line in the divider colour.
class DividerHandle : public QSplitterHandle {
public:
    DividerHandle(Qt::Orientation orientation, EditorSplitView *parent) : QSplitterHandle(orientation, parent), m_view(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The colour is asked for at each paint, so a changed one shows at the next repaint.
        painter.fillRect(rect(), m_view->dividerColor());
    }

private:
    EditorSplitView *m_view;
};

} // namespace

EditorSplitView::EditorSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("splitView"));
    setHandleWidth(dividerThickness());
    setChildrenCollapsible(true);
    // Dragging the handle changes the panes but not the splitter's own size, so resizeEvent would
    // miss it.
    connect(this, &QSplitter::splitterMoved, this, [this] { panesResized(); });
}

void EditorSplitView::setShouldHideDivider(bool hide) {
    m_shouldHideDivider = hide;
    // QSplitter keeps the width it was last given, so it is set again after the flag changes.
    setHandleWidth(dividerThickness());
}

QColor EditorSplitView::dividerColor() const {
    return NamedColors::color(QStringLiteral("divider")).value_or(palette().color(QPalette::Mid));
}

QSplitterHandle *EditorSplitView::createHandle() {
    return new DividerHandle(orientation(), this);
}

void EditorSplitView::resizeEvent(QResizeEvent *event) {
    // The base class goes first, so the host finds the panes at their new sizes.
    QSplitter::resizeEvent(event);
    panesResized();
}

void EditorSplitView::panesResized() {
    if (host)
        host->editorPanesResized();
}
