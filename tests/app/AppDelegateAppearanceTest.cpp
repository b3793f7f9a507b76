#include "app/AppDelegate.h"
#include "app/Helpers/AppearancePalette.h"
#include "app/Helpers/ImageAsset.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "core/Extensions/AppearanceExtensions.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/PortalSettingsStandIn.h"
#include "tests/support/PrivateBus.h"

#include <QApplication>
#include <QDir>
#include <QJsonValue>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using AppTestSupport::waitUntil;

namespace {

const QString appearanceKey = QStringLiteral("appearanceType2025");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
// The portal counts the other way round from the stored setting: 1 means dark here, while a stored
// 1 forces light and a stored 2 forces dark.
constexpr uint prefersDark = 1;
constexpr uint prefersLight = 2;

// An absent value is an undefined one.
void store(const QString &key, const QJsonValue &value) {
    UserDefaultsManagement::shared().setValue(key, value);
}

QColor windowColor() {
    return QApplication::palette().color(QPalette::Window);
}

// A private session bus whose portal answers what each test says; the app's first use of the
// session bus comes after it.
class Appearance : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The desktop's colours, before any test sets a palette.
        AppearancePalette::desktop();
        const PrivateBus &bus = AppTestSupport::sessionBus();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        portal = std::make_unique<PortalSettingsStandIn>(bus.address());
        ASSERT_TRUE(portal->isRunning());
        delegate = std::make_unique<AppDelegate>();
    }

    static void TearDownTestSuite() {
        // The reverse of the set-up: the delegate goes first, while the portal it follows is still
        // running.
        delegate.reset();
        portal.reset();
    }

    static std::unique_ptr<PortalSettingsStandIn> portal;
    static std::unique_ptr<AppDelegate> delegate;
};

std::unique_ptr<PortalSettingsStandIn> Appearance::portal;
std::unique_ptr<AppDelegate> Appearance::delegate;

} // namespace

TEST_F(Appearance, DarkAndLightAreForcedAndAnyOtherValueFollowsThePortal) {
    struct Case {
        QJsonValue stored;
        uint portalScheme;
        bool dark;
    };
    // In the two forced rows the portal asks for the opposite, so ignoring the setting would fail
    // them. Any other value follows the portal, whatever its type: the string "2" with a light
    // portal must give light, where the number 2 gives dark.
    const Case cases[] = {
        {2, prefersLight, true},
        {1, prefersDark, false},
        {0, prefersDark, true},
        {0, prefersLight, false},
        {QJsonValue::Undefined, prefersDark, true},
        {7, prefersDark, true},
        {-1, prefersLight, false},
        {QStringLiteral("2"), prefersLight, false},
        {2.5, prefersDark, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.toVariant().toString().toStdString() << " / portal " << c.portalScheme);
        store(appearanceKey, c.stored);
        portal->set(appearance, colorScheme, c.portalScheme);
        // Start from the other side each time.
        QApplication::setPalette(c.dark ? AppearancePalette::light() : AppearancePalette::dark());
        UserDataService::instance().setIsDark(!c.dark);

        // The palette and the flag both start on the wrong side, so the checks below pass only if
        // this call changes both.
        delegate->applyAppearance();
        EXPECT_EQ(UserDataService::instance().isDark(), c.dark);
        EXPECT_EQ(windowColor(), (c.dark ? AppearancePalette::dark() : AppearancePalette::light()).color(QPalette::Window));
        EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    }
}

TEST_F(Appearance, WhileItFollowsTheDesktopAPortalChangeAppliesAtOnce) {
    QWidget editor;
    editor.show();
    store(appearanceKey, 0);
    portal->set(appearance, colorScheme, prefersLight);
    delegate->applyAppearance();
    // Starting from light matters: applyAppearance() is not called again before the dark check, so
    // the change can come only from the portal's announcement.
    ASSERT_FALSE(UserDataService::instance().isDark());

    // Told again until heard: the bus may not yet have told the app who owns the portal's name
    // it just took, and a signal from an owner it does not know is dropped.
    ASSERT_TRUE(waitUntil([&] {
        portal->set(appearance, colorScheme, prefersDark, true);
        AppTestSupport::idleFor(50);
        return UserDataService::instance().isDark();
    }));
    EXPECT_EQ(windowColor(), AppearancePalette::dark().color(QPalette::Window));
    // Open windows follow, once their palette change events are delivered.
    EXPECT_TRUE(waitUntil(
        [&] { return editor.palette().color(QPalette::Window) == AppearancePalette::dark().color(QPalette::Window); },
        5000));

    // Another key of the portal changes nothing.
    portal->set(appearance, QStringLiteral("accent-color"), prefersLight, true);
    // That nothing happens cannot be waited for, so a wrong reaction gets 300 ms to show. The
    // value sent was 2, which under the colour scheme key would have turned the app light.
    AppTestSupport::idleFor(300);
    EXPECT_TRUE(UserDataService::instance().isDark());

    // A forced appearance stays.
    store(appearanceKey, 1);
    // The stored value takes effect with this call. The portal then announces dark, the opposite
    // of the forced light, so a listener that ignored the setting would be noticed.
    delegate->applyAppearance();
    portal->set(appearance, colorScheme, prefersDark, true);
    AppTestSupport::idleFor(300);
    EXPECT_FALSE(UserDataService::instance().isDark());
    EXPECT_EQ(windowColor(), AppearancePalette::light().color(QPalette::Window));
}

TEST_F(Appearance, WithoutAPortalTheDesktopsOwnColoursDecide) {
    store(appearanceKey, QJsonValue::Undefined);
    // Puts a palette of the app's own in place, so that the call has to bring back the desktop's
    // and not just keep what it finds.
    QApplication::setPalette(AppearancePalette::dark());
    portal->stop();
    delegate->applyAppearance();
    EXPECT_EQ(windowColor(), AppearancePalette::desktop().color(QPalette::Window));
    EXPECT_EQ(UserDataService::instance().isDark(), isDark(AppearancePalette::desktop()));
    // The old one first: both would share one named connection, which the old one's end closes.
    portal.reset();
    portal = std::make_unique<PortalSettingsStandIn>(AppTestSupport::sessionBus().address());
    ASSERT_TRUE(portal->isRunning());
}

TEST_F(Appearance, OnlyDockIconOneGivesTheClassicIcon) {
    // QIcon has no comparison of its own, so icons are compared by their pixels at 48 by 48.
    const auto image = [](const QIcon &icon) { return icon.pixmap(QSize(48, 48)).toImage(); };
    const QImage normal = image(ImageAsset::icon(QStringLiteral("AppIcon")));
    const QImage classic = image(ImageAsset::icon(QStringLiteral("AppIconClassic")));
    // If both names gave the same picture, or none at all, the table below would prove nothing.
    ASSERT_NE(normal, classic);
    struct Case {
        QJsonValue stored;
        bool classic;
    };
    // Only the number 1 selects the classic icon; the string "1" and true do not, so the value
    // must not be converted first. The row after it, with 2, also checks that the normal icon
    // comes back.
    for (const Case &c : {Case{QJsonValue::Undefined, false}, Case{0, false}, Case{1, true}, Case{2, false},
                          Case{QStringLiteral("1"), false}, Case{true, false}}) {
        SCOPED_TRACE(c.stored.toVariant().toString().toStdString());
        store(QStringLiteral("dockIcon"), c.stored);
        delegate->loadDockIcon();
        EXPECT_EQ(image(QApplication::windowIcon()), c.classic ? classic : normal);
    }
}

TEST_F(Appearance, TheMainWindowInTheDarkAppearance) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    NoteTestSupport::writeFile(root + QStringLiteral("/Ideas/Garden.md"), "# Garden\n\nTomatoes, beans and **basil**.\n");
    NoteTestSupport::writeFile(root + QStringLiteral("/Shopping.md"), "# Shopping\n\n- Milk\n- Oats\n");
    // The notes and the setting are in place before the launch, so the window comes up with both.
    store(appearanceKey, 2);
    AppDelegate app;
    app.applicationWillFinishLaunching();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    bool finished = false;
    AppTestSupport::onBackgroundStagesFinished(AppTestSupport::mainViewController(), qApp, [&] { finished = true; });
    // Launching returns before the background stages are done; the picture has to wait for them to
    // show the finished window.
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(UserDataService::instance().isDark());

    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    // The folder is created just before because QPixmap::save() does not create missing folders.
    EXPECT_TRUE(MainWindowController::shared()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/main-window-dark.png")));
}
