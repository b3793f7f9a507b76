/*
 * Checks that named symbols render as pixmaps of the asked size and scale in one flat colour, and
 * that names without a symbol yield nothing.
 */
#include "app/View/NoteSymbols.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(NoteSymbols, BundledSymbolsDrawInTheirColourAndUnknownNamesGiveNone) {
    for (const char *name : {"globe", "lock", "lock.open", "pin", "folder"}) {
        const auto symbol = NoteSymbols::symbol(QString::fromLatin1(name), QSizeF(14, 14), 2, Qt::red);
        ASSERT_TRUE(symbol) << name;
        // A pixmap's size counts device pixels, so 14 by 14 at a scale of 2 comes out as 28 by 28.
        EXPECT_EQ(symbol->size(), QSize(28, 28)) << name;
        EXPECT_EQ(symbol->devicePixelRatio(), 2) << name;
        // Drawn in the colour's shape: every painted pixel is red.
        const QImage image = symbol->toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Partly covered edge pixels are left out, as rounding under premultiplied alpha
                // can shift their colour slightly.
                if (pixel.alpha() == 255) {
                    ++painted;
                    EXPECT_EQ(pixel.rgb(), QColor(Qt::red).rgb()) << name;
                }
            }
        }
        EXPECT_GT(painted, 20) << name;
    }
    EXPECT_FALSE(NoteSymbols::symbol(QStringLiteral("web"), QSizeF(14, 14), 1, Qt::red));
    EXPECT_FALSE(NoteSymbols::aspectRatio(QStringLiteral("no.such")));
    EXPECT_DOUBLE_EQ(*NoteSymbols::aspectRatio(QStringLiteral("folder")), 24.0 / 20.0);
}
