#include "app/AppDelegate.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/RelaunchSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// A change that takes effect at launch: the app quits the normal way, and the new process starts
// only once the termination steps have run.
TEST(Relaunch, TheNewProcessStartsAfterACleanTermination) {
    // The library, and with it the mark of a running app, is made at the first launch of a process.
    static int launches = 0;
    const bool firstLaunch = launches++ == 0;
    RelaunchRecorder recorder(UserDefaultsManagement::shared().filePath());
    StandardOutputCapture output;
    {
        AppDelegate delegate(nullptr, recorder.desktop());
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
        if (firstLaunch) {
            EXPECT_TRUE(UserDefaultsManagement::crashedLastTime()); // while it runs
        }

        chooseAppearanceOnceRunning(delegate, 2);
        QApplication::exec();
        EXPECT_EQ(recorder.starts, 1);
    }
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return recorder.started(); }, 10000));
    // The program itself, without this run's arguments.
    EXPECT_EQ(recorder.arguments(), QCoreApplication::applicationFilePath().toUtf8() + '\n');
    const QJsonObject settings = QJsonDocument::fromJson(recorder.settings()).object();
    EXPECT_EQ(settings.value(QStringLiteral("crashedLastTime")), QJsonValue(false));
    EXPECT_EQ(settings.value(QStringLiteral("appearanceType2025")), QJsonValue(2));
    EXPECT_TRUE(QFileInfo::exists(StandardFolders::caches() + QStringLiteral("/sidebarTree")));
    EXPECT_TRUE(output.text().contains(QStringLiteral("\nTermination end, crash status: false\n")));
}
