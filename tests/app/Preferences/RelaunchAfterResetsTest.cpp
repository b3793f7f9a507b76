/*
 * Runs the app inside the test, resets caches and settings from the Advanced pane, and checks that
 * quitting recreates neither. The delegate gets the launcher of a RelaunchRecorder, so a shell
 * script starts in place of a second app and copies the settings file as it finds it. Control goes
 * from the launch to a timer inside the event loop, out through the quit, then to the files left
 * on disk.
 */
#include "app/AppDelegate.h"
#include "app/Preferences/PreferencesAdvancedViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/RelaunchSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

// The termination after the two resets writes nothing back that they deleted.
TEST(RelaunchAfterResets, NoCacheWindowStateOrOldSettingComesBack) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    NoteTestSupport::writeFile(root + QStringLiteral("/Shopping.md"), "# Shopping\n\nMilk.\n");
    RelaunchRecorder recorder(UserDefaultsManagement::shared().filePath());
    QString notesCache;
    {
        AppDelegate delegate(nullptr, recorder.desktop());
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
        Storage::shared().saveProjectsCache();
        notesCache = Storage::shared().getDefault()->getCacheURL()->toLocalFile();
        // Without this, the later check that the cache is gone would also pass if it had never
        // been written.
        ASSERT_TRUE(QFileInfo::exists(notesCache));
        UserDefaultsManagement::setExternalEditor(QStringLiteral("kate"));

        // The zero timer fires once exec() is running; a quit requested before that would not end
        // the loop.
        QTimer::singleShot(0, &delegate, [&] {
            delegate.openPreferences();
            PrefsViewController *content = delegate.prefsWindowController->contentViewController();
            content->selectTab(PrefsViewController::advancedTab);
            auto *advanced = static_cast<PreferencesAdvancedViewController *>(content->pane(PrefsViewController::advancedTab));
            advanced->resetCaches();
            advanced->resetSettings();
        });
        QApplication::exec();
        EXPECT_EQ(recorder.starts, 1);
    } // the windows go too, and with them their frames
    // The script renames its argument list into place as its last step, so once started() is true
    // the settings copy is finished too.
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return recorder.started(); }, 10000));

    EXPECT_FALSE(QFileInfo::exists(StandardFolders::caches() + QStringLiteral("/sidebarTree")));
    EXPECT_FALSE(QFileInfo::exists(notesCache));
    EXPECT_FALSE(QFileInfo::exists(StandardFolders::applicationSupport() + QStringLiteral("/editors.settings")));
    // Only the clean end is noted, so the next start keeps what it finds.
    KeyValueStore onDisk(UserDefaultsManagement::shared().filePath());
    EXPECT_EQ(onDisk.keys(), QStringList{QStringLiteral("crashedLastTime")});
    EXPECT_EQ(onDisk.value(QStringLiteral("crashedLastTime")), QJsonValue(false));
    // The script's own copy has to agree: it shows that crashedLastTime was already false when the
    // new process began.
    EXPECT_EQ(QJsonDocument::fromJson(recorder.settings()).object().keys(), QStringList{QStringLiteral("crashedLastTime")});
}
