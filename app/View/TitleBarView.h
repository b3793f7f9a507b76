#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include <functional>

// The strip behind the window's title area: it reports the pointer coming and going, and a
// double click does what a double click on the title bar does. Clicks are counted here, as Qt
// counts no further than two: a triple click is not a double one.
class TitleBarView : public QWidget {
    Q_OBJECT
public:
    explicit TitleBarView(QWidget *parent = nullptr);

    std::function<void()> onMouseEnteredClosure;
    std::function<void()> onMouseExitedClosure;

protected:
    // The window controller's title-bar double-click action.
    virtual void performDoubleClickAction();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void click(const QPoint &at);

    int m_clickCount = 0;
    QPoint m_lastClick;
    QElapsedTimer m_sinceClick;
};
