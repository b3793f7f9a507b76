#include "platform/DesktopNotifications.h"
#include "tests/support/NotificationsStandIn.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

// Keeps the event loop running while it waits, so that bus messages can be delivered. The
// condition is asked once more at the end, so success right at the deadline still counts.
bool waitFor(const std::function<bool()> &done, int milliseconds = 10000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(DesktopNotifications, ThePostedTitleAndBodyReachTheDaemonAndNoDaemonIsNoFailure) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.log().toStdString();
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notify-test"));
    ASSERT_TRUE(connection.isConnected());

    // Nobody owns the name yet: the post goes nowhere and does not wait.
    DesktopNotifications(connection).post(QStringLiteral("Lost"));
    DesktopNotifications(QDBusConnection(QStringLiteral("no-bus"))).post(QStringLiteral("Nowhere"));

    NotificationsStandIn daemon(bus.address());
    ASSERT_TRUE(daemon.isRunning());
    const DesktopNotifications notifications(connection);
    notifications.post(QStringLiteral("Upload over SSH done"));
    notifications.post(QStringLiteral("Title"), QStringLiteral("Body text"));
    ASSERT_TRUE(waitFor([&] { return daemon.posted().size() == 2; }));
    // The whole list is compared, so the two earlier posts must not turn up late, and a post
    // without a body arrives with an empty one.
    EXPECT_EQ(daemon.posted(), (QList<std::pair<QString, QString>>{{QStringLiteral("Upload over SSH done"), QString()},
                                                                   {QStringLiteral("Title"), QStringLiteral("Body text")}}));
    QDBusConnection::disconnectFromBus(QStringLiteral("notify-test"));
}
