/*
 * Swaps a fixed-size picture as the pointer enters and leaves, with setImage() as the single place
 * that changes it.
 */
#include "app/View/AboutImageView.h"

#include "app/Helpers/ImageAsset.h"

namespace {
constexpr int side = 128;
}

AboutImageView::AboutImageView(QWidget *parent) : QLabel(parent) {
    setFixedSize(side, side);
    setImage(QStringLiteral("modern"));
}

void AboutImageView::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    setImage(QStringLiteral("friend"));
}

void AboutImageView::leaveEvent(QEvent *event) {
    QLabel::leaveEvent(event);
    setImage(QStringLiteral("modern"));
}

void AboutImageView::setImage(const QString &name) {
    // The name is recorded even if no pixmap is found, so imageName() tells what was asked for.
    m_imageName = name;
    // A missing image leaves the view empty.
    setPixmap(ImageAsset::pixmap(name, QSize(side, side)));
}
