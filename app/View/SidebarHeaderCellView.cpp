/*
 * Draws a section heading's label in a smaller bold font at the bottom of its row.
 */
#include "app/View/SidebarHeaderCellView.h"

#include <QPainter>
#include <QStyleOptionViewItem>

void SidebarHeaderCellView::paint(QPainter &painter, const QStyleOptionViewItem &option, const QString &label,
                                  int labelX) {
    QFont font = option.font;
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.save();
    painter.setFont(font);
    painter.setPen(option.palette.color(QPalette::PlaceholderText));
    // A row 50 high leaves 44 for the text. Eliding measures with the scaled bold font, since the
    // row's own metrics would give another width.
    const QRect text = option.rect.adjusted(labelX, 0, -4, -6);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(label, Qt::ElideRight, text.width()));
    painter.restore();
}
