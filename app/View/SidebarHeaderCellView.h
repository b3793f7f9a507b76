#pragma once

#include <QString>

class QPainter;
class QRect;
class QStyleOptionViewItem;

// The look of a section heading in the sidebar: its label alone, small and bold, near the
// row's left edge.
class SidebarHeaderCellView {
public:
    SidebarHeaderCellView() = delete;

    static void paint(QPainter &painter, const QStyleOptionViewItem &option, const QString &label, int labelX);
};
