/*
 * Checks measured text widths against Qt's own font metrics and against tab stops, with one fixed
 * font and pixel size.
 */
#include "core/Extensions/StringMeasuring.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {
QFont testFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}
}

TEST(StringMeasuring, WidthFollowsTheFontAndTheWidestLine) {
    const QFont font = testFont();
    EXPECT_EQ(widthOfString(QString(), font), 0);
    const qreal abc = widthOfString(QStringLiteral("abc"), font);
    EXPECT_NEAR(abc, QFontMetricsF(font).horizontalAdvance(QStringLiteral("abc")), 0.5);
    EXPECT_GT(widthOfString(QStringLiteral("abc  "), font), abc); // trailing spaces are drawn
    // Both \n and \r\n end a line, and the widest line, "abc", sets the width rather than the sum.
    EXPECT_NEAR(widthOfString(QStringLiteral("a\nabc\r\nab"), font), abc, 0.01);

    QFont bigger = font;
    bigger.setPixelSize(28);
    EXPECT_GT(widthOfString(QStringLiteral("abc"), bigger), abc * 1.5);
}

TEST(StringMeasuring, TabsAdvanceToTheTabStops) {
    const QFont font = testFont();
    const qreal x = widthOfString(QStringLiteral("x"), font);
    // Without explicit stops the tabs end at multiples of 28, so two of them put the x at 56.
    EXPECT_NEAR(widthOfString(QStringLiteral("\tx"), font), 28 + x, 0.5);
    EXPECT_NEAR(widthOfString(QStringLiteral("\t\tx"), font), 56 + x, 0.5);

    const QList<QTextOption::Tab> stops{QTextOption::Tab(100, QTextOption::LeftTab)};
    EXPECT_NEAR(widthOfString(QStringLiteral("\tx"), font, stops), 100 + x, 0.5);
}
