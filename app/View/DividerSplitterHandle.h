#pragma once

#include <QSplitterHandle>

// A splitter's divider drawn in the named colour "divider" of the current appearance.
class DividerSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    DividerSplitterHandle(Qt::Orientation orientation, QSplitter *parent);

    static QColor dividerColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
