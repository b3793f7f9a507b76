/*
 * Runs several SingleInstance objects in one process to check which becomes primary and how later
 * ones pass their arguments on. The primary lives on the test's thread and is served by that
 * thread's event loop, so each later launch or raw socket gets a thread of its own while
 * runEventsUntil keeps the loop turning. argumentsReceived therefore fires on the test's thread,
 * and the recording lambdas need no lock. A raw message is a four-byte big-endian length followed
 * by a JSON body.
 */
#include "platform/SingleInstance.h"
#include "tests/support/StandardOutputCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

void runEventsUntil(const std::atomic<bool> &done) {
    // Longer than the 10 seconds given to claim, so a launch without an answer ends by itself
    // before the join.
    const QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A later launch on a thread of its own, while this thread's event loop answers it.
SingleInstance::Role claimAside(const QStringList &arguments) {
    std::atomic<bool> done{false};
    SingleInstance::Role role = SingleInstance::Role::failed;
    std::thread launch([&] {
        // Created and destroyed on this thread, because a QObject belongs to the thread that makes
        // it.
        SingleInstance later;
        role = later.claim(arguments, 10000);
        done = true;
    });
    runEventsUntil(done);
    launch.join();
    return role;
}

// Raw bytes to the running instance; the answer, if any.
QByteArray sendAside(const QByteArray &bytes) {
    std::atomic<bool> done{false};
    QByteArray answer;
    std::thread peer([&] {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath());
        if (socket.waitForConnected(5000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(5000);
            // Waits until the other side closes or stays silent for two seconds. The bytes gather
            // in the socket's buffer and are read in one go afterwards.
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2000)) {
            }
            answer = socket.readAll();
        }
        done = true;
    });
    runEventsUntil(done);
    peer.join();
    return answer;
}

// The length is passed apart from the body, so a test can announce a size the body does not have.
QByteArray withHeader(const QByteArray &body, quint32 length) {
    QByteArray message(4, '\0');
    qToBigEndian(length, message.data());
    return message + body;
}

} // namespace

TEST(SingleInstance, TheFirstRunsLaterOnesHandOverUntilItLetsGo) {
    SingleInstance first;
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    EXPECT_TRUE(first.isListening());
    EXPECT_FALSE(SingleInstance::socketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/quirnel/")));

    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, [&](const QStringList &arguments) { received.append(arguments); });
    EXPECT_EQ(claimAside({QStringLiteral("/a/b.md"), QStringLiteral("quirnel://find/x")}), SingleInstance::Role::forwarded);
    EXPECT_EQ(claimAside({}), SingleInstance::Role::forwarded);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0), (QStringList{QStringLiteral("/a/b.md"), QStringLiteral("quirnel://find/x")}));
    EXPECT_TRUE(received.at(1).isEmpty());

    // Let go (as before a relaunch): the next launch is the running one.
    first.release();
    EXPECT_FALSE(first.isListening());
    // The first object still exists here, so it is release() and not its destructor that frees the
    // role.
    SingleInstance next;
    EXPECT_EQ(next.claim({}), SingleInstance::Role::primary);
}

TEST(SingleInstance, DropsMalformedMessagesWithOneLineEach) {
    SingleInstance running;
    ASSERT_EQ(running.claim({}), SingleInstance::Role::primary);
    int received = 0;
    QObject::connect(&running, &SingleInstance::argumentsReceived, [&] { ++received; });

    // The last row announces maximumMessageSize + 1 = 1048577 bytes but sends only two, so the
    // refusal has to rest on the header alone.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *line;
    } cases[] = {
        {"not JSON", withHeader("{oops", 5), "Single instance: dropped a message that is not a list of texts"},
        {"not texts", withHeader("[1,2]", 5), "Single instance: dropped a message that is not a list of texts"},
        {"an object", withHeader("{\"a\":\"b\"}", 9), "Single instance: dropped a message that is not a list of texts"},
        {"too long", withHeader("[]", quint32(SingleInstance::maximumMessageSize + 1)),
         "Single instance: dropped a message of 1048577 bytes"},
    };
    for (const auto &each : cases) {
        // A new capture for each row; the whole text is compared, so an extra line fails as well.
        StandardOutputCapture output;
        EXPECT_TRUE(sendAside(each.bytes).isEmpty()) << each.name;
        EXPECT_EQ(output.text(), QString::fromUtf8(each.line) + u'\n') << each.name;
    }
    EXPECT_EQ(received, 0);

    // A well-formed one still gets through afterwards.
    EXPECT_EQ(sendAside(SingleInstance::encode({QStringLiteral("x")})), QByteArray("1"));
    EXPECT_EQ(received, 1);
}
