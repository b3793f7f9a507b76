/*
 * Checks that drawingRect centres a band 22 pixels high in the rectangle it is given, and that a
 * rendered field puts its dark pixels inside that band.
 */
#include "app/View/VerticallyAlignedTextFieldCell.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(VerticallyAlignedTextFieldCell, CentresABandOf22) {
    // Half of the spare height goes above the band, (40 - 22) / 2 = 9, and the origin (5, 7) is
    // not carried over.
    EXPECT_EQ(VerticallyAlignedTextFieldCell::drawingRect(QRect(5, 7, 120, 40)), QRect(0, 9, 120, 22));
    EXPECT_EQ(VerticallyAlignedTextFieldCell::drawingRect(QRect(0, 0, 80, 22)), QRect(0, 0, 80, 22));

    // The text is drawn inside the band only.
    VerticallyAlignedTextFieldCell field(QStringLiteral("Wg"));
    field.resize(100, 60);
    QPalette palette = field.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, Qt::white);
    field.setPalette(palette);
    field.setAutoFillBackground(true);
    QImage image(field.size(), QImage::Format_RGB32);
    field.render(&image);
    const QRect band = VerticallyAlignedTextFieldCell::drawingRect(field.rect());
    bool inked = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                inked = true;
                EXPECT_TRUE(band.contains(x, y)) << x << "," << y;
            }
    // Without any dark pixel the loop would check nothing and still pass.
    EXPECT_TRUE(inked);
}
