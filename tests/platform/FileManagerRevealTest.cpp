#include "platform/FileManagerReveal.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/OpenedUrls.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()> &done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

const QList<QUrl> items = {QUrl::fromLocalFile(QStringLiteral("/library/Ideas/Plan A.md")),
                           QUrl::fromLocalFile(QStringLiteral("/library/Ideas/b.md"))};

} // namespace

TEST(FileManagerReveal, AsksTheFileManagerToShowTheItemsElseOpensTheFolder) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-test"));
    ASSERT_TRUE(connection.isConnected());
    OpenedUrls opened({QStringLiteral("file")});

    {
        // Lives only in this block, so that the name is free again when the fallback is tested.
        FileManagerStandIn fileManager(bus.address());
        ASSERT_TRUE(fileManager.isRunning());
        showItemsInFileManager(items, connection);
        ASSERT_TRUE(waitFor([&] { return !fileManager.shown().isEmpty(); }));
        EXPECT_EQ(fileManager.shown(), (QList<QStringList>{{QStringLiteral("file:///library/Ideas/Plan%20A.md"),
                                                             QStringLiteral("file:///library/Ideas/b.md")}}));
        // One more turn of the event loop gives a wrongly started fallback the chance to show.
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened.urls.isEmpty());
    }

    // Nobody owns the name now, and without a bus at all: the folder of the first item opens.
    showItemsInFileManager(items, connection);
    // With a bus, the fallback may come only after the failed call is answered, so it is waited
    // for. The call without a bus is checked directly afterwards and has to open the folder before
    // it returns.
    ASSERT_TRUE(waitFor([&] { return !opened.urls.isEmpty(); }));
    showItemsInFileManager(items, QDBusConnection(QStringLiteral("no-bus")));
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/library/Ideas")),
                                        QUrl::fromLocalFile(QStringLiteral("/library/Ideas"))}));

    // An empty list has no first item to take a folder from, so nothing may open and the count
    // stays at 2.
    showItemsInFileManager({}, connection);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.urls.size(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-test"));
}
