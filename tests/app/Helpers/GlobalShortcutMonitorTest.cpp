/*
 * Takes the shared shortcut monitor through registering, asking and unregistering where no key can
 * be grabbed, and expects refusals and no run of the action.
 */
#include "app/Helpers/GlobalShortcutMonitor.h"
#include "platform/X11KeyGrabber.h"

#include <gtest/gtest.h>

// Without an X server (the offscreen platform here) every registration is refused, quietly.
TEST(GlobalShortcutMonitor, WithoutX11EveryRegistrationIsRefused) {
    ASSERT_FALSE(X11KeyGrabber::isAvailable());
    GlobalShortcutMonitor &monitor = GlobalShortcutMonitor::shared();
    bool ran = false;
    EXPECT_FALSE(monitor.registerShortcut(GlobalShortcut(45, 0xe0000), [&] { ran = true; }));
    EXPECT_FALSE(monitor.registerShortcut(std::nullopt, [&] { ran = true; }));
    EXPECT_FALSE(monitor.isRegistered(GlobalShortcut(45, 0xe0000)));
    // Removing what was never registered, an empty shortcut included, must be harmless.
    monitor.unregisterShortcut(GlobalShortcut(45, 0xe0000));
    monitor.unregisterShortcut(std::nullopt);
    monitor.unregisterAllShortcuts();
    EXPECT_FALSE(ran);
}
