#include "core/Extensions/ImageExtensions.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Four quadrants of distinct colours, so the kept part of a crop can be told apart.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

QColor pixel(const QImage &image, int x, int y) {
    return image.pixelColor(x, y).toRgb();
}

} // namespace

TEST(ImageExtensions, ResizedMakesExactBitmapAtTheScale) {
    const auto image = resized(quadrants(300, 100), QSizeF(70, 70), 2);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(140, 140));
    EXPECT_EQ(image->deviceIndependentSize(), QSizeF(70, 70));
    EXPECT_EQ(pixel(*image, 10, 10), QColor(Qt::red));
    EXPECT_EQ(pixel(*image, 130, 130), QColor(Qt::yellow));

    // Point sizes with fractions are cut toward zero in pixels.
    EXPECT_EQ(resized(quadrants(10, 10), QSizeF(10.7, 3.3), 1.5)->size(), QSize(16, 4));
    EXPECT_FALSE(resized(quadrants(10, 10), QSizeF(0, 10), 2).has_value());
    EXPECT_FALSE(resized(QImage(), QSizeF(10, 10), 2).has_value());
}

TEST(ImageExtensions, CropKeepsTheTopLeftPart) {
    struct Case {
        QSize source;
        // Expected colours at the thumbnail's four corners, top-left first, clockwise.
        QColor corners[4];
    };
    // 400x200 scales to 200x100: the left square, red over blue.
    // 100x400 stays 100x400: the top square, red and green over red and green.
    // 300x300 to 100x100 is a plain downscale with all four quadrants; so is 97x97, whose
    // scale factor times 97 lands just below 100 and must not lose the last pixel column.
    const Case cases[] = {
        {QSize(400, 200), {Qt::red, Qt::red, Qt::blue, Qt::blue}},
        {QSize(100, 400), {Qt::red, Qt::green, Qt::green, Qt::red}},
        {QSize(300, 300), {Qt::red, Qt::green, Qt::yellow, Qt::blue}},
        {QSize(97, 97), {Qt::red, Qt::green, Qt::yellow, Qt::blue}},
    };
    for (const Case &c : cases) {
        const auto thumbnail = crop(quadrants(c.source.width(), c.source.height()), QSizeF(100, 100), 2);
        ASSERT_TRUE(thumbnail.has_value());
        EXPECT_EQ(thumbnail->size(), QSize(200, 200));
        EXPECT_EQ(thumbnail->deviceIndependentSize(), QSizeF(100, 100));
        const QPoint points[4] = {{2, 2}, {197, 2}, {197, 197}, {2, 197}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixel(*thumbnail, points[i].x(), points[i].y()), c.corners[i])
                << c.source.width() << "x" << c.source.height() << " corner " << i;
        // Nothing of the thumbnail is left transparent.
        EXPECT_EQ(thumbnail->pixelColor(199, 199).alpha(), 255);
    }
    EXPECT_FALSE(crop(QImage(), QSizeF(100, 100), 2).has_value());
}

TEST(ImageExtensions, TintTakesTheShapeOfTheImage) {
    QImage shape(4, 1, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    shape.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    shape.setPixelColor(1, 0, QColor(255, 255, 255, 128));
    const QImage tinted = tint(shape, Qt::red);
    EXPECT_EQ(pixel(tinted, 0, 0), QColor(Qt::red));
    EXPECT_EQ(tinted.pixelColor(1, 0).red(), 255);
    EXPECT_NEAR(tinted.pixelColor(1, 0).alpha(), 128, 1);
    EXPECT_EQ(tinted.pixelColor(2, 0).alpha(), 0);
    EXPECT_EQ(pixel(shape, 0, 0), QColor(Qt::black)); // the original stays
    EXPECT_TRUE(tint(QImage(), Qt::red).isNull());
}

TEST(ImageExtensions, JpgDataDecodesAgain) {
    const auto data = jpgData(quadrants(64, 32));
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->startsWith("\xFF\xD8"));
    const QImage decoded = QImage::fromData(*data, "JPEG");
    EXPECT_EQ(decoded.size(), QSize(64, 32));
    EXPECT_FALSE(jpgData(QImage()).has_value());
}
