#include "app/MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, ShowsWithTheAppTitle) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quirnel"));
    EXPECT_TRUE(window.isVisible());
}
