#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

// The strip above the sidebar. It stands in for the title bar: a double click does what a
// double click on the title bar does, and dragging it moves the window.
class OutlineHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit OutlineHeaderView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Where the left button went down; the move starts once the pointer has left it.
    std::optional<QPoint> m_pressedAt;
};
