#pragma once

#include <QSplitter>

// The split view between the sidebar and the rest of the main window.
class SidebarSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit SidebarSplitView(QWidget *parent = nullptr);

    // The named colour "divider".
    QColor dividerColor() const;

protected:
    QSplitterHandle *createHandle() override;
};
