/*
 * Checks where a window frame is placed on two screens that stand side by side, and with no screen
 * at all.
 */
#include "app/Helpers/ScreenPlacement.h"

#include <gtest/gtest.h>

TEST(ScreenPlacement, AFrameOffEveryScreenLandsOnTheNearest) {
    const QList<QRect> screens{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    // A frame that overlaps a screen stays as it is. Others move just far enough: far right ends
    // at 1440 + 1920 - 640 = 2720, below the second at 1080 - 480 = 600.
    const struct {
        const char *what;
        QRect frame;
        QRect placed;
    } cases[] = {
        {"on the first", QRect(100, 80, 640, 480), QRect(100, 80, 640, 480)},
        {"partly on the second", QRect(3300, 1000, 640, 480), QRect(3300, 1000, 640, 480)},
        {"far right", QRect(5000, 200, 640, 480), QRect(2720, 200, 640, 480)},
        {"above the first", QRect(100, -900, 640, 480), QRect(100, 0, 640, 480)},
        {"below the second", QRect(2000, 3000, 640, 480), QRect(2000, 600, 640, 480)},
        {"larger than the screen", QRect(-5000, 100, 2000, 1000), QRect(0, 0, 1440, 900)},
    };
    for (const auto &[what, frame, placed] : cases)
        EXPECT_EQ(ScreenPlacement::onScreen(frame, screens), placed) << what;
    EXPECT_EQ(ScreenPlacement::onScreen(QRect(9000, 9000, 10, 10), {}), QRect(9000, 9000, 10, 10));
}
