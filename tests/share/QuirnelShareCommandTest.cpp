/*
 * Runs the share program as a separate process on the test's inbox and a private session bus, then
 * checks the files it leaves and the signals it sends. The runs build on each other: three
 * successful shares give the three entries the later checks count on, and a failing fourth must
 * not change that number. A SharedInboxListener in the test's own process counts the
 * announcements; where no bus could start, only that part is left out.
 */
#include "share/SharedInbox.h"
#include "share/SharedInboxListener.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QStringList inboxEntries() {
    return QDir(SharedInbox::directory().toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Answers the exit code, or -1 when the program did not end normally, so a crash never looks like
// success. An empty address becomes a socket path that does not exist, which keeps the child from
// inheriting the desktop session's bus.
int runShare(const QStringList &arguments, const QString &busAddress, const QByteArray &input = {}) {
    QProcess share;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    else
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    share.setProcessEnvironment(environment);
    share.start(QStringLiteral(QUIRNEL_SHARE_BIN), arguments);
    EXPECT_TRUE(share.waitForStarted(10000));
    share.write(input);
    // Gives the child end of file, so one that reads standard input to its end can finish; runs
    // without input get an empty stream.
    share.closeWriteChannel();
    EXPECT_TRUE(share.waitForFinished(30000));
    return share.exitStatus() == QProcess::NormalExit ? share.exitCode() : -1;
}

// `count` is a reference because the listener's callback raises it while events are processed
// here. It gives up after ten seconds without a failure, so the caller must check the count
// itself.
void waitForSignals(const int &count, int wanted) {
    QDeadlineTimer deadline(10000);
    while (count < wanted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST(QuirnelShareCommand, WritesTextAndAttachmentClipsAndAnnouncesEach) {
    // The exact entry counts below need an inbox without leftovers.
    QDir(SharedInbox::directory().toLocalFile()).removeRecursively();
    PrivateBus bus;
    int announced = 0;
    std::unique_ptr<SharedInboxListener> listener;
    if (!bus.address().isEmpty()) {
        listener = std::make_unique<SharedInboxListener>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("share-test")), [&] { ++announced; });
    }
    const bool watching = listener && listener->isListening();
    if (!watching)
        std::puts("No private D-Bus session could start: the signal is not checked.");

    // Text from the arguments, and Markdown from standard input with a title.
    ASSERT_EQ(runShare({QStringLiteral("--plain"), QStringLiteral("Buy"), QStringLiteral("milk")}, bus.address()), 0);
    ASSERT_EQ(runShare({QStringLiteral("--title"), QStringLiteral("Recipe")}, bus.address(), "# Soup\n\nWater.\n"), 0);

    const QString folder = TestEnvironment::makeTempDir();
    QFile photo(folder + QStringLiteral("/photo.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("jpeg bytes");
    photo.close();
    QDir().mkpath(folder + QStringLiteral("/other"));
    // The same file name from another folder: the clip has to keep both apart, in its subfolders 0
    // and 1.
    QFile second(folder + QStringLiteral("/other/photo.jpg"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("second");
    second.close();
    ASSERT_EQ(runShare({QStringLiteral("--files"), photo.fileName(), second.fileName()}, bus.address()), 0);

    const QString inbox = SharedInbox::directory().toLocalFile();
    QStringList entries = inboxEntries();
    // The checks by index rely on this order. It is case-sensitive, with capitals before small
    // letters: Buy milk, Recipe, photo.
    entries.sort();
    ASSERT_EQ(entries.size(), 3) << entries.join(u',').toStdString();
    QStringList titles;
    for (const QString &entry : entries)
        titles.append(SharedInbox::noteTitle(QUrl::fromLocalFile(inbox + entry)));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Recipe"), QStringLiteral("photo")}));
    // With --plain the text becomes .txt, without it .md.
    EXPECT_TRUE(entries.at(0).endsWith(QStringLiteral(".txt")));
    EXPECT_TRUE(entries.at(1).endsWith(QStringLiteral(".md")));
    QFile recipe(inbox + entries.at(1));
    ASSERT_TRUE(recipe.open(QIODevice::ReadOnly));
    EXPECT_EQ(recipe.readAll(), QByteArray("# Soup\n\nWater.\n"));
    ASSERT_TRUE(entries.at(2).endsWith(QStringLiteral(".qrclip")));
    QFile first(inbox + entries.at(2) + QStringLiteral("/0/photo.jpg"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("jpeg bytes"));
    EXPECT_TRUE(QFile::exists(inbox + entries.at(2) + QStringLiteral("/1/photo.jpg")));

    if (watching) {
        // The programs have ended, but their signals are counted only when this thread processes
        // events.
        waitForSignals(announced, 3);
        EXPECT_EQ(announced, 3);
    }

    // A file that cannot be read fails the command and leaves the inbox as it was.
    EXPECT_NE(runShare({QStringLiteral("--files"), folder + QStringLiteral("/missing.png")}, bus.address()), 0);
    EXPECT_EQ(inboxEntries().size(), 3);
    listener.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("share-test"));
}
