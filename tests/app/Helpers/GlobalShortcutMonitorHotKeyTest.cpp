// Runs under a private X server: the presses come through the XTEST extension (xdotool), as if
// typed while another program is in front.
#include "app/AppDelegate.h"
#include "app/Extensions/HotKeyRole.h"
#include "app/Helpers/GlobalShortcutMonitor.h"
#include "app/MainWindowRequests.h"
#include "core/UserDefaultsManagement.h"
#include "platform/X11KeyGrabber.h"
#include "tests/app/AppTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

using AppTestSupport::waitUntil;

namespace {

// Returns once xdotool has exited, which does not mean the action has run, so callers wait
// afterwards. A failed assertion here leaves only this function; the calling test goes on and
// fails later at its wait.
void press(const char *keys) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
}

// Counts the runs of an action and where they ran.
struct Runs {
    // The action keeps a pointer to this object, so the object must stay where it is for as long
    // as a press can still run the action.
    int count = 0;
    bool onMainThread = true;
    std::function<void()> action() {
        return [this] {
            ++count;
            // Once false it stays false, so a single run on another thread shows even when later
            // runs are on the main thread.
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

// The monitor is one object for the whole process. Clearing it before and after each test keeps a
// combination left by one test from being refused or run in the next.
class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(X11KeyGrabber::isAvailable()) << "needs the xcb platform on an X server";
        GlobalShortcutMonitor::shared().unregisterAllShortcuts();
    }
    void TearDown() override { GlobalShortcutMonitor::shared().unregisterAllShortcuts(); }

    // Presses a combination of its own and waits for its run: X hands the key events over in
    // order, so whatever the presses before it would run has run by then.
    void afterThePressesSoFar() {
        Runs sentinel;
        // The modifier bits add up: 0x20000 Shift, 0x40000 Super (⌃), 0x80000 Alt (⌥) and 0x100000
        // Ctrl (⌘), so 0xe0000 is the first three together.
        const GlobalShortcut key(46, 0xe0000); // Super+Alt+Shift+M, which no test uses
        ASSERT_TRUE(monitor.registerShortcut(key, sentinel.action()));
        press("super+alt+shift+m");
        EXPECT_TRUE(waitUntil([&] { return sentinel.count == 1; }));
        // The action points at the local sentinel, so it has to go before this function returns.
        // It also frees the combination for a second call within the same test.
        monitor.unregisterShortcut(key);
    }

    GlobalShortcutMonitor &monitor = GlobalShortcutMonitor::shared();
};

// Another X client, holding key grabs of its own.
class OtherClient {
public:
    // A connection apart from the one Qt holds, so the server sees a different client. Its grabs
    // last until the destructor disconnects.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // Returns true only when the server accepted the grab. False means that the keyboard has no
    // key for the symbol or that the server answered with an error, as it does when another client
    // holds the combination.
    bool grab(xcb_keysym_t keysym, quint16 mask) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const quint8 keycode = keycodeOf(keysym);
        // Keycode 0 means any key to the X server, so passing on a symbol that was not found would
        // grab the whole keyboard for these modifiers.
        if (keycode == 0)
            return false;
        // The checked request with xcb_request_check waits for the server's answer, so the grab is
        // in force when this returns.
        xcb_generic_error_t *error = xcb_request_check(
            m_connection,
            xcb_grab_key_checked(m_connection, 0, root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    quint8 keycodeOf(xcb_keysym_t keysym) {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        // Both ends count: keycodes 8 to 255 make 248 entries.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<quint8>(count)),
            nullptr);
        // Zero can stand for not found because X keycodes start at 8.
        quint8 found = 0;
        if (mapping) {
            const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int key = 0; key < count && found == 0; ++key) {
                // The reply is a flat table with keysyms_per_keycode symbols for each key. Only
                // the first one, without modifiers, is compared, so a lower case j is found where
                // a capital J would not be.
                if (symbols[key * mapping->keysyms_per_keycode] == keysym)
                    found = static_cast<quint8>(setup->min_keycode + key);
            }
            std::free(mapping);
        }
        return found;
    }

    xcb_connection_t *m_connection;
};

}

TEST_F(HotKeys, ARegisteredCombinationRunsItsActionOnceOnTheMainThread) {
    Runs runs;
    ASSERT_TRUE(monitor.registerShortcut(GlobalShortcut(45, 0xe0000), runs.action())); // ⌃⌥⇧N: Super+Alt+Shift+N
    EXPECT_TRUE(monitor.isRegistered(GlobalShortcut(45, 0xe0000)));
    press("super+alt+shift+n");
    // Waits for any run, not for exactly one; the sentinel press then leaves time for a wrong
    // second run to be counted before the check.
    ASSERT_TRUE(waitUntil([&] { return runs.count > 0; }));
    afterThePressesSoFar();
    EXPECT_EQ(runs.count, 1);
    EXPECT_TRUE(runs.onMainThread);
    // Other modifiers, or none, do not match.
    press("alt+shift+n");
    press("n");
    // There is no run to wait for when nothing should happen, so the sentinel marks the point
    // where both presses have been dealt with.
    afterThePressesSoFar();
    EXPECT_EQ(runs.count, 1);
}

TEST_F(HotKeys, ASecondRegistrationOfTheSameCombinationIsRefusedAndTheFirstActionStays) {
    Runs first;
    Runs second;
    ASSERT_TRUE(monitor.registerShortcut(GlobalShortcut(37, 0xe0000), first.action()));
    // The refusal must leave the first registration alone: the press below has to reach first and
    // not second.
    EXPECT_FALSE(monitor.registerShortcut(GlobalShortcut(37, 0xe0000), second.action()));
    press("super+alt+shift+l");
    ASSERT_TRUE(waitUntil([&] { return first.count > 0; }));
    afterThePressesSoFar();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 0);
}

TEST_F(HotKeys, AfterUnregisteringNothingRunsAndRegisteringAgainWorks) {
    Runs runs;
    ASSERT_TRUE(monitor.registerShortcut(GlobalShortcut(40, 0x120000), runs.action())); // ⇧⌘K: Shift+Ctrl+K
    press("ctrl+shift+k");
    ASSERT_TRUE(waitUntil([&] { return runs.count == 1; }));
    monitor.unregisterShortcut(GlobalShortcut(40, 0x120000));
    EXPECT_FALSE(monitor.isRegistered(GlobalShortcut(40, 0x120000)));
    press("ctrl+shift+k");
    afterThePressesSoFar();
    EXPECT_EQ(runs.count, 1);

    Runs again;
    ASSERT_TRUE(monitor.registerShortcut(GlobalShortcut(40, 0x120000), again.action()));
    press("ctrl+shift+k");
    ASSERT_TRUE(waitUntil([&] { return again.count == 1; }));
    // The old action must not come back with the new registration, so its count stays at 1 from
    // the first press.
    EXPECT_EQ(runs.count, 1);
}

// Caps Lock sets a modifier bit of its own in the key event, and an X key grab matches modifiers
// exactly. A grab for Alt+Shift alone would miss this press.
TEST_F(HotKeys, TheCombinationStillWorksWithCapsLockOn) {
    Runs runs;
    ASSERT_TRUE(monitor.registerShortcut(GlobalShortcut(31, 0xa0000), runs.action())); // ⌥⇧O
    press("Caps_Lock");
    press("alt+shift+o");
    // Switched off before the assertion, which may leave the test, because the lock state belongs
    // to the server and would carry over to later tests.
    press("Caps_Lock");
    ASSERT_TRUE(waitUntil([&] { return runs.count == 1; }));
}

TEST_F(HotKeys, ACombinationAnotherProgramHoldsIsRefused) {
    // Has to live until the registration below was tried, since its grab ends with its connection.
    OtherClient other;
    ASSERT_TRUE(other.grab(0x6a /* j */, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    Runs runs;
    EXPECT_FALSE(monitor.registerShortcut(GlobalShortcut(38, 0x180000), runs.action())); // ⌥⌘J: Ctrl+Alt+J
    EXPECT_FALSE(monitor.isRegistered(GlobalShortcut(38, 0x180000)));
}

TEST_F(HotKeys, KeyCodesBeyondThirtyTwoBitsOrWithoutAKeySymbolAreRefused) {
    Runs runs;
    // 45 + 2^32 cut to 32 bits is 45 again, the N key, so a narrowing conversion would quietly
    // register the wrong combination.
    EXPECT_FALSE(monitor.registerShortcut(GlobalShortcut(45ull + (1ull << 32), 0x100000), runs.action()));
    EXPECT_FALSE(monitor.registerShortcut(GlobalShortcut(10, 0x100000), runs.action()));
    EXPECT_FALSE(monitor.registerShortcut(GlobalShortcut(4000, 0x100000), runs.action()));
    EXPECT_FALSE(monitor.isRegistered(GlobalShortcut(10, 0x100000)));
}

TEST_F(HotKeys, TheMainWindowRegistersTheStoredCombinationsAtStartUp) {
    storeShortcut(HotKeyRole::quickNote, std::nullopt);
    storeShortcut(HotKeyRole::activate, GlobalShortcut(40, 0x140000)); // ⌃⌘K
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    // This and the next combination are expected although the test stores neither of them; only
    // the one with key 40 comes from the lines above.
    EXPECT_TRUE(monitor.isRegistered(GlobalShortcut(45, 0xe0000)));
    EXPECT_TRUE(monitor.isRegistered(GlobalShortcut(37, 0xe0000)));
    EXPECT_FALSE(monitor.isRegistered(GlobalShortcut(31, 0xe0000)));
    EXPECT_TRUE(monitor.isRegistered(GlobalShortcut(40, 0x140000)));
    // Done while the delegate still exists; it goes at the end of this scope.
    AppTestSupport::hostOf<MainWindowRequests>(AppTestSupport::mainViewController()).stopBackgroundWork();
}
