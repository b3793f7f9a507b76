#include "app/Helpers/WindowSizeHelper.h"
#include "tests/support/PortalSettingsStandIn.h"
#include "tests/support/PrivateBus.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const QString wm = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString key = QStringLiteral("action-double-click-titlebar");

class TitleBarDoubleClick : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One bus for the whole run, kept when the suite is repeated: the process keeps the
        // session bus it connected to first.
        if (bus)
            return;
        bus = std::make_unique<PrivateBus>();
        qAddPostRoutine([] {
            portal.reset();
            bus.reset();
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        });
        if (bus->address().isEmpty())
            return;
        // Before anything opens the session bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8().constData(), 1);
        portal = std::make_unique<PortalSettingsStandIn>(bus->address());
    }
    void SetUp() override {
        if (!portal || !portal->isRunning())
            GTEST_SKIP() << "no private bus with the portal stand-in";
    }

    static std::unique_ptr<QWidget> window(const QRect &frame) {
        auto made = std::make_unique<QWidget>();
        made->setGeometry(frame);
        made->show();
        return made;
    }

    // The screen's free room less the frame the desktop draws around the window.
    static QRect maximised(const QWidget &window) {
        return window.screen()->availableGeometry() - window.windowHandle()->frameMargins();
    }

    static std::unique_ptr<PrivateBus> bus;
    static std::unique_ptr<PortalSettingsStandIn> portal;
};

std::unique_ptr<PrivateBus> TitleBarDoubleClick::bus;
std::unique_ptr<PortalSettingsStandIn> TitleBarDoubleClick::portal;

TEST_F(TitleBarDoubleClick, TheDesktopSettingChoosesMinimiseNothingOrMaximise) {
    const QRect frame(40, 50, 400, 300);
    const struct {
        const char *value; // null: the portal has no such setting
        bool minimised;
        bool maximised;
    } cases[] = {
        {"minimize", true, false},
        {"none", false, false},
        {"toggle-maximize", false, true},
        {"lower", false, true},
        {nullptr, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        portal->set(wm, key, c.value ? QVariant(QString::fromLatin1(c.value)) : QVariant());
        const auto shown = window(frame);
        WindowSizeHelper::handleTitleBarDoubleClick(shown.get());
        EXPECT_EQ(shown->isMinimized(), c.minimised);
        EXPECT_EQ(shown->geometry() == maximised(*shown), c.maximised);
        if (!c.maximised && !c.minimised) {
            EXPECT_EQ(shown->geometry(), frame);
        }
    }
}

TEST_F(TitleBarDoubleClick, RestoringAWindowBringsBackItsOwnFrame) {
    portal->set(wm, key, QVariant());
    const QRect firstFrame(10, 20, 300, 200), secondFrame(200, 150, 500, 350);
    const auto first = window(firstFrame);
    const auto second = window(secondFrame);
    const QRect available = maximised(*first);

    WindowSizeHelper::handleTitleBarDoubleClick(first.get());
    EXPECT_EQ(first->geometry(), available);
    // The second window is not restored to the first one's frame: it maximises on its own.
    WindowSizeHelper::handleTitleBarDoubleClick(second.get());
    EXPECT_EQ(second->geometry(), available);
    WindowSizeHelper::handleTitleBarDoubleClick(second.get());
    EXPECT_EQ(second->geometry(), secondFrame);
    WindowSizeHelper::handleTitleBarDoubleClick(first.get());
    EXPECT_EQ(first->geometry(), firstFrame);
    // Nothing is remembered any more: the next one maximises again.
    WindowSizeHelper::maximizeWindow(first.get());
    EXPECT_EQ(first->geometry(), available);
    WindowSizeHelper::maximizeWindow(nullptr);
}

} // namespace
