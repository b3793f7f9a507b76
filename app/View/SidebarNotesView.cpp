/*
 * Builds a pane without margins or gaps on the window's background colour, where the outline's
 * stretch factor gives it all the height that the header above does not need.
 */
#include "app/View/SidebarNotesView.h"

#include "app/View/OutlineHeaderView.h"
#include "app/View/SidebarOutlineView.h"

#include <QVBoxLayout>

SidebarNotesView::SidebarNotesView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebarNotesView"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    headerView = new OutlineHeaderView(this);
    layout->addWidget(headerView);
    outlineView = new SidebarOutlineView(this);
    layout->addWidget(outlineView, 1);
}
