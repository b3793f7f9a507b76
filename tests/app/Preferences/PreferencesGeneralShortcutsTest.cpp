/*
 * Records shortcuts in the General settings pane, first without a running application and then
 * with one, and checks the stored numbers, the button's text and the alerts. The hot key settings
 * live in a shared store, so they are forgotten before and after each test. The second test does
 * all its recordings on one delegate and one window, which must be launched before the settings
 * open and whose background work is stopped at the end.
 */
#include "app/AppDelegate.h"
#include "app/MainWindowRequests.h"
#include "app/Preferences/PreferencesGeneralViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/Preferences/ShortcutRecorderView.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/support/ModalAnswerers.h"

#include <QDir>
#include <QJsonValue>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The recorders of the General pane: they need the main window, whose controller runs the hot
// keys. Offscreen no hot key can be registered, so every recording meets the refusal alert.

using namespace PrefsTestSupport;

namespace {

PreferencesGeneralViewController *generalPane(const PrefsWindowController &prefs) {
    return paneOf<PreferencesGeneralViewController>(prefs, PrefsViewController::generalTab);
}

// Each test starts from the default keys and leaves them so.
class GeneralPaneShortcuts : public ::testing::Test {
protected:
    void SetUp() override { forgetHotKeys(); }
    void TearDown() override { forgetHotKeys(); }
};

}

TEST_F(GeneralPaneShortcuts, WithoutTheMainWindowTheRecordersShowNothingAndChangeNothing) {
    const auto prefs = openSettings(PrefsViewController::generalTab);
    PreferencesGeneralViewController *pane = generalPane(*prefs);
    for (const HotKeyRole role : hotKeyRoles) {
        EXPECT_EQ(pane->recorder(role)->button()->text(), QStringLiteral("Record Shortcut"));
        // No delegate exists here, so the callback stays empty; that is why the recording below
        // stores nothing.
        EXPECT_FALSE(pane->recorder(role)->shortcutValueChange);
    }
    record(pane->searchNotesShortcut, Qt::Key_J, Qt::ControlModifier);
    EXPECT_FALSE(UserDefaultsManagement::shared().contains(QStringLiteral("searchNoteKeyCode")));
}

TEST_F(GeneralPaneShortcuts, ARecordedKeyIsStoredAndARefusedOneSaysSo) {
    AppDelegate delegate;
    // The two launch steps come first, and openPreferences must run before prefsWindowController
    // is dereferenced.
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    delegate.openPreferences();
    PrefsWindowController &prefs = *delegate.prefsWindowController;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs.window()));
    PreferencesGeneralViewController *pane = generalPane(prefs);

    // Written as the desktop writes them; the settings keep the stored combinations.
    const char *defaults[] = {"Super+Alt+Shift+N", "Super+Alt+Shift+L", "Super+Alt+Shift+O", "Super+Alt+Shift+K"};
    for (const HotKeyRole role : hotKeyRoles) {
        // The role's number is the index, so the list of defaults must keep the order of
        // HotKeyRole and have an entry for each role.
        EXPECT_EQ(pane->recorder(role)->button()->text(), QString::fromUtf8(defaults[static_cast<int>(role)]));
        EXPECT_TRUE(pane->recorder(role)->shortcutValidator.allowAnyShortcutWithOptionModifier);
    }
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(prefs.window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/settings-general.png")));

    {
        AlertAnswerer alerts;
        record(pane->searchNotesShortcut, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        // Not Qt's key number: J is stored as 38 and K as 40.
        EXPECT_EQ(stored("searchNoteKeyCode"), QJsonValue(38));
        // Alt alone is stored as 0x80000 further down, so Ctrl adds 0x100000 and both together
        // give 0x180000.
        EXPECT_EQ(stored("searchNoteKeyModifier"), QJsonValue(0x180000));
        // The new key stays stored and shown although registering it was refused.
        EXPECT_EQ(pane->searchNotesShortcut->button()->text(), QStringLiteral("Ctrl+Alt+J"));
        EXPECT_EQ(alerts.texts, QStringList{QStringLiteral("The shortcut cannot be used\nAnother role or another program already uses it.")});
        EXPECT_EQ(alerts.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    }
    {
        // Option alone is accepted here.
        AlertAnswerer alerts;
        record(pane->activateShortcut, Qt::Key_K, Qt::AltModifier);
        EXPECT_EQ(stored("activateKeyCode"), QJsonValue(40));
        EXPECT_EQ(stored("activateKeyModifier"), QJsonValue(0x80000));
        EXPECT_EQ(alerts.texts.size(), 1);
    }
    {
        AlertAnswerer alerts;
        record(pane->quickNote, Qt::Key_Backspace, Qt::NoModifier);
        // Backspace clears the role by storing zeros rather than removing the keys. There is
        // nothing to register then, hence no alert.
        EXPECT_EQ(stored("quickNoteKey"), QJsonValue(0));
        EXPECT_EQ(stored("quickNoteKeyModifier"), QJsonValue(0));
        EXPECT_EQ(pane->quickNote->button()->text(), QStringLiteral("Record Shortcut"));
        EXPECT_TRUE(alerts.texts.isEmpty());
    }
    // Has to happen while the delegate is still alive, as it is destroyed when the test returns.
    AppTestSupport::hostOf<MainWindowRequests>(AppTestSupport::mainViewController()).stopBackgroundWork();
}
