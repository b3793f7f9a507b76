/*
 * Fills the whole handle with one colour, looked up anew at each paint, with gray when the name
 * gives none.
 */
#include "app/View/DividerSplitterHandle.h"

#include "core/NamedColors.h"

#include <QPainter>

DividerSplitterHandle::DividerSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent) {}

QColor DividerSplitterHandle::dividerColor() {
    return NamedColors::color(QStringLiteral("divider")).value_or(QColor(Qt::gray));
}

void DividerSplitterHandle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), dividerColor());
}
