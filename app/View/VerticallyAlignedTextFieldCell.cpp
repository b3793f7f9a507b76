/*
 * Paints a label's text itself, on one line in a fixed-height band, keeping the horizontal
 * alignment and colour role set on the label and ending text too wide for it with an ellipsis.
 */
#include "app/View/VerticallyAlignedTextFieldCell.h"

#include <QPainter>

namespace {
constexpr int bandHeight = 22;
}

VerticallyAlignedTextFieldCell::VerticallyAlignedTextFieldCell(QWidget *parent) : QLabel(parent) {}

VerticallyAlignedTextFieldCell::VerticallyAlignedTextFieldCell(const QString &text, QWidget *parent)
    : QLabel(text, parent) {}

QRect VerticallyAlignedTextFieldCell::drawingRect(const QRect &bounds) {
    // A height of 40 gives 9; a height of 10 gives -6, so the band overhangs both edges equally.
    const int y = int((bounds.height() - bandHeight) * 0.5);
    return QRect(0, y, bounds.width(), bandHeight);
}

void VerticallyAlignedTextFieldCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect band = drawingRect(rect());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, band.width());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(band, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}
