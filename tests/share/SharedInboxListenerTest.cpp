/*
 * Checks when SharedInboxListener calls back and how often. Two connections to one private bus
 * play the two sides: one sends the signal, the other is handed to listen() on a short-lived
 * thread. In between, the test's thread has to process events, or no callback could run on it.
 */
#include "share/SharedInbox.h"
#include "share/SharedInboxListener.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

// The app subscribes off its main thread: the announcements still reach the listener's own
// thread, and only those sent after the subscription.
TEST(SharedInboxListener, SubscribedFromAnotherThreadCallsBackOnItsOwn) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps installs it)";
    const QDBusConnection listening = QDBusConnection::connectToBus(bus.address(), QStringLiteral("listener-test"));
    QDBusConnection announcing = QDBusConnection::connectToBus(bus.address(), QStringLiteral("announcer-test"));
    const auto announce = [&] {
        announcing.send(QDBusMessage::createSignal(SharedInbox::dbusPath, SharedInbox::dbusInterface, SharedInbox::dbusMember));
    };
    QList<QThread *> calledOn;
    SharedInboxListener listener([&] { calledOn.append(QThread::currentThread()); });
    // Serves two purposes. Where a callback is due, it returns as soon as the count is reached;
    // where none may come, as in settle(1, 300), it waits the full 300 ms to give a wrong one time
    // to show.
    const auto settle = [&](qsizetype wanted, int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        while (calledOn.size() < wanted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    announce();
    settle(1, 300);
    EXPECT_TRUE(calledOn.isEmpty());
    EXPECT_FALSE(listener.isListening());

    bool subscribed = false;
    // After join() the result can be read without a lock, and the subscribing thread is gone
    // before the next signal is sent, so delivery cannot depend on it.
    std::thread([&] { subscribed = listener.listen(listening); }).join();
    ASSERT_TRUE(subscribed);
    EXPECT_TRUE(listener.isListening());
    // Once: a second call adds no second subscription.
    EXPECT_TRUE(listener.listen(listening));

    announce();
    settle(1, 10000);
    ASSERT_EQ(calledOn.size(), 1);
    EXPECT_EQ(calledOn.first(), QThread::currentThread());
    // With two subscriptions, the single announcement would bring a second callback within this
    // time.
    settle(2, 300);
    EXPECT_EQ(calledOn.size(), 1);

    QDBusConnection::disconnectFromBus(QStringLiteral("listener-test"));
    QDBusConnection::disconnectFromBus(QStringLiteral("announcer-test"));
}
