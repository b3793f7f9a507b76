#include "app/Helpers/FrameAutosave.h"
#include "app/MainWindow.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <QScreen>

#include <gtest/gtest.h>

TEST(MainWindow, ShowsWithTheAppTitle) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quirnel"));
    EXPECT_TRUE(window.isVisible());
}

TEST(MainWindow, FirstFrameIsCentredAndAsHighAsTheRoomThePanelsLeave) {
    // Centred across the screen, keeping its width, from the top to the bottom of the free room.
    EXPECT_EQ(MainWindow::firstLaunchFrame(QRect(0, 32, 1920, 1016), QRect(5, 5, 1100, 700)),
              QRect(410, 32, 1100, 1016));
    EXPECT_EQ(MainWindow::firstLaunchFrame(QRect(1920, 0, 1280, 1024), QRect(0, 0, 1000, 700)),
              QRect(2060, 0, 1000, 1024));

    const QString key = FrameAutosave::windowKey(MainWindow::frameAutosaveName());
    UserDefaultsManagement::shared().remove(key);
    MainWindow first;
    const QRect room = first.screen()->availableGeometry();
    EXPECT_EQ(first.geometry().height(), room.height());
    EXPECT_EQ(first.geometry().top(), room.top());

    // Once a frame was saved, it stands.
    first.setGeometry(40, 50, 500, 400);
    FrameAutosave::save(first, MainWindow::frameAutosaveName());
    MainWindow later;
    EXPECT_EQ(later.size(), QSize(1100, 700));
    UserDefaultsManagement::shared().remove(key);
}
