// Under a private X server: the General pane's recorders against real key grabs, pressed
// through XTEST (xdotool).
#include "app/AppDelegate.h"
#include "app/Helpers/GlobalShortcutMonitor.h"
#include "app/MainWindowRequests.h"
#include "app/Preferences/PreferencesGeneralViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/Preferences/ShortcutRecorderView.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/X11KeyGrabber.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/support/ModalAnswerers.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

using namespace PrefsTestSupport;

namespace {

void press(const char *keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}), 0)
        << "xdotool is missing (scripts/install-deps installs it)";
}

// Each run starts from the default keys and leaves them so.
class GeneralPaneHotKeys : public ::testing::Test {
protected:
    void SetUp() override { forgetHotKeys(); }
    void TearDown() override {
        GlobalShortcutMonitor::shared().unregisterAllShortcuts();
        forgetHotKeys();
    }
};

}

TEST_F(GeneralPaneHotKeys, DeleteAndADuplicateReachTheRealGrabs) {
    ASSERT_TRUE(X11KeyGrabber::isAvailable());
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    delegate.openPreferences();
    auto *pane = static_cast<PreferencesGeneralViewController *>(
        delegate.prefsWindowController->contentViewController()->pane(PrefsViewController::generalTab));
    GlobalShortcutMonitor &monitor = GlobalShortcutMonitor::shared();
    const GlobalShortcut newNote(45, 0xe0000);
    const GlobalShortcut activate(40, 0xe0000);
    ASSERT_TRUE(monitor.isRegistered(newNote));
    ASSERT_TRUE(monitor.isRegistered(activate));

    // Counted stand-ins for the roles' actions, so a press can be seen.
    int newNotes = 0;
    int activations = 0;
    monitor.unregisterShortcut(newNote);
    monitor.unregisterShortcut(activate);
    ASSERT_TRUE(monitor.registerShortcut(newNote, [&] { ++newNotes; }));
    ASSERT_TRUE(monitor.registerShortcut(activate, [&] { ++activations; }));
    press("super+alt+shift+n");
    ASSERT_TRUE(waitUntil([&] { return newNotes == 1; }));

    // Delete: the role has no hot key, and its old key is free again.
    record(pane->newNoteshortcutView, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(UserDefaultsManagement::shared().value(QStringLiteral("newNoteKeyCode")), QJsonValue(0));
    EXPECT_EQ(UserDefaultsManagement::shared().value(QStringLiteral("newNoteKeyModifier")), QJsonValue(0));
    EXPECT_FALSE(monitor.isRegistered(newNote));
    press("super+alt+shift+n");
    {
        // A combination of its own, pressed after: X hands the events over in order, so a run of
        // the freed key would have come before this one.
        int after = 0;
        const GlobalShortcut sentinel(46, 0xe0000); // Super+Alt+Shift+M
        ASSERT_TRUE(monitor.registerShortcut(sentinel, [&] { ++after; }));
        press("super+alt+shift+m");
        EXPECT_TRUE(waitUntil([&] { return after == 1; }));
        monitor.unregisterShortcut(sentinel);
    }
    EXPECT_EQ(newNotes, 1);

    // The search role takes the combination of "activate": stored, refused, said so, and the
    // key still runs the first action.
    AlertAnswerer alerts;
    record(pane->searchNotesShortcut, Qt::Key_K, Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(UserDefaultsManagement::searchNoteShortcut(), activate);
    EXPECT_EQ(alerts.texts, QStringList{QStringLiteral("The shortcut cannot be used\nAnother role or another program already uses it.")});
    EXPECT_FALSE(monitor.isRegistered(GlobalShortcut(37, 0xe0000))); // the search role's old key
    press("super+alt+shift+k");
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }));

    // A new key for the role works at once.
    record(pane->quickNote, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(monitor.isRegistered(GlobalShortcut(35, 0x120000)));
    EXPECT_EQ(alerts.texts.size(), 1);

    monitor.unregisterAllShortcuts();
    AppTestSupport::hostOf<MainWindowRequests>(AppTestSupport::mainViewController()).stopBackgroundWork();
}
