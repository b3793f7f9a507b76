/*
 * Shows a pointing hand and emits clicked() on the press of a mouse button, not its release.
 */
#include "app/View/ClickableTextField.h"

ClickableTextField::ClickableTextField(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickableTextField::mousePressEvent(QMouseEvent *event) {
    QLabel::mousePressEvent(event);
    emit clicked();
}
