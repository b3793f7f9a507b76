#include "app/Helpers/FrameAutosave.h"
#include "app/MainWindow.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/support/StandardOutputCapture.h"

#include <QJsonObject>

#include <QScreen>

#include <gtest/gtest.h>

TEST(MainWindow, ShowsWithTheAppTitle) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quirnel"));
    EXPECT_TRUE(window.isVisible());
}

TEST(MainWindow, FirstFrameIsCentredAndAsHighAsTheRoomThePanelsLeave) {
    // Centred across the screen, keeping its width, from the top to the bottom of the free room,
    // title bar and borders included.
    EXPECT_EQ(MainWindow::firstLaunchFrame(QRect(0, 32, 1920, 1016), QMargins(), QSize(1100, 700)),
              QRect(410, 32, 1100, 1016));
    EXPECT_EQ(MainWindow::firstLaunchFrame(QRect(1920, 0, 1280, 1024), QMargins(1, 20, 1, 5), QSize(1000, 700)),
              QRect(2060, 20, 1000, 999));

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
    EXPECT_EQ(later.geometry(), QRect(40, 50, 500, 400));

    // A saved frame of absurd numbers is left out, with a line in the log: the first frame again.
    UserDefaultsManagement::shared().setValue(key, QJsonObject{{"x", 40}, {"y", 1e9}, {"width", 500}, {"height", 400}});
    StandardOutputCapture output;
    MainWindow lost;
    EXPECT_EQ(lost.geometry().height(), room.height());
    EXPECT_TRUE(output.text().startsWith(QStringLiteral("Window frame ignored in ") + key)) << output.text().toStdString();
    UserDefaultsManagement::shared().remove(key);
}
