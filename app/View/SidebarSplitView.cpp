/*
 * Sets up a horizontal splitter one pixel wide at its divider, whose handles and divider colour
 * both come from DividerSplitterHandle.
 */
#include "app/View/SidebarSplitView.h"

#include "app/View/DividerSplitterHandle.h"

SidebarSplitView::SidebarSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("sidebarSplitView"));
    setHandleWidth(1);
}

QColor SidebarSplitView::dividerColor() const {
    return DividerSplitterHandle::dividerColor();
}

QSplitterHandle *SidebarSplitView::createHandle() {
    return new DividerSplitterHandle(orientation(), this);
}
