#pragma once

#include <QWidget>

class OutlineHeaderView;
class SidebarOutlineView;

// The sidebar pane: the header strip above the outline.
class SidebarNotesView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarNotesView(QWidget *parent = nullptr);

    OutlineHeaderView *headerView = nullptr;
    SidebarOutlineView *outlineView = nullptr;
};
