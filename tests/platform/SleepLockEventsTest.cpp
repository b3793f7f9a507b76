#include "platform/SleepLockEvents.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SleepLockStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

bool waitFor(const std::function<bool()> &done, int milliseconds = 20000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class SleepLockEventsOnBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps installs it)";
        standIn = std::make_unique<SleepLockStandIn>(bus.address());
        ASSERT_TRUE(standIn->isConnected());
        // One private bus stands in for both the system and the session bus.
        const QDBusConnection listener = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-lock-listener"));
        ASSERT_TRUE(listener.isConnected());
        events = std::make_unique<SleepLockEvents>(listener, listener, SleepLockStandIn::sessionPath);
        const auto record = [this](const char *name) { return [this, name] { heard.append(QString::fromLatin1(name)); }; };
        QObject::connect(events.get(), &SleepLockEvents::willSleep, record("sleep"));
        QObject::connect(events.get(), &SleepLockEvents::didWake, record("wake"));
        QObject::connect(events.get(), &SleepLockEvents::screenLocked, record("lock"));
        QObject::connect(events.get(), &SleepLockEvents::screenUnlocked, record("unlock"));
        QObject::connect(events.get(), &SleepLockEvents::sessionBecameActive, record("active"));
    }
    void TearDown() override {
        events.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("sleep-lock-listener"));
    }

    PrivateBus bus;
    std::unique_ptr<SleepLockStandIn> standIn;
    std::unique_ptr<SleepLockEvents> events;
    // What was heard before a marker sent last, a sleep and a wake: signals from one sender arrive
    // in their order, so everything sent before it has been handled once the marker is heard. The
    // marker is left out, and the record starts again.
    QStringList heardBeforeMarker() {
        const QStringList marker{QStringLiteral("sleep"), QStringLiteral("wake")};
        standIn->prepareForSleep(true);
        standIn->prepareForSleep(false);
        const auto endsWithMarker = [&](const QStringList &list) { return list.size() >= 2 && list.mid(list.size() - 2) == marker; };
        EXPECT_TRUE(waitFor([&] { return endsWithMarker(heard); }));
        QStringList before = std::exchange(heard, {});
        if (endsWithMarker(before))
            before.resize(before.size() - 2);
        return before;
    }

    QStringList heard;
};

} // namespace

TEST_F(SleepLockEventsOnBus, EachSourceIsHeardAndOneLockCountsOnce) {
    // The screen saver and logind both report the same lock and the same unlock.
    standIn->screenSaverActive(true);
    standIn->sessionLock(true);
    standIn->prepareForSleep(true);
    EXPECT_EQ(heardBeforeMarker(), (QStringList{"lock", "sleep"}));
    EXPECT_TRUE(events->isScreenLocked());
    standIn->prepareForSleep(false);
    standIn->sessionLock(false);
    standIn->screenSaverActive(false);
    EXPECT_EQ(heardBeforeMarker(), (QStringList{"wake", "unlock"}));
    EXPECT_FALSE(events->isScreenLocked());

    // logind alone, then the switch away and back to this session.
    standIn->sessionLock(true);
    standIn->sessionLock(false);
    standIn->sessionActive(true);
    standIn->sessionActive(false);
    standIn->sessionActive(true);
    EXPECT_EQ(heardBeforeMarker(), (QStringList{"lock", "unlock", "active"}));
}

TEST_F(SleepLockEventsOnBus, SignalsWithOtherArgumentsAreIgnored) {
    standIn->prepareForSleep(QStringLiteral("yes"));
    standIn->prepareForSleep(1);
    standIn->screenSaverActive(QStringLiteral("on"));
    standIn->send(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                  QStringLiteral("ActiveChanged"), {true, true});
    standIn->send(SleepLockStandIn::sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"),
                  {QStringLiteral("now")});
    standIn->send(SleepLockStandIn::sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), {QStringLiteral("org.freedesktop.login1.Session"), 5, QStringList()});
    // Another session's lock is not this one's.
    standIn->send(QStringLiteral("/org/freedesktop/login1/session/_32"), QStringLiteral("org.freedesktop.login1.Session"),
                  QStringLiteral("Lock"));
    const QStringList ignored = heardBeforeMarker();
    EXPECT_TRUE(ignored.isEmpty()) << ignored.join(u' ').toStdString();
    EXPECT_FALSE(events->isScreenLocked());
}
