#include "platform/ProcessHandover.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char *const name = "QUIRNEL_TEST_HANDOVER";

} // namespace

TEST(ProcessHandover, TheNextProgramReadsWhatWasHandedOverOnce) {
    const QByteArray secret = R"([{"url": "file:///notes/Secret.etp", "password": "horse battery"}])";
    ASSERT_TRUE(ProcessHandover::offer(name, secret));
    // Only the pipe's number is in the environment.
    const QByteArray named = qgetenv(name);
    EXPECT_FALSE(named.isEmpty());
    EXPECT_FALSE(named.contains("horse"));

    // A program started now inherits the pipe and finds the bytes in it.
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("handover"));
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("cat \"/dev/fd/$%1\" > \"$0/part\" && mv \"$0/part\" \"$0/read\"")
                                                                   .arg(QLatin1String(name)),
                                         folder}));
    QFile read(folder + QStringLiteral("/read"));
    const QDeadlineTimer deadline(10000);
    while (!read.exists() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), secret);

    // Taken once: the name is gone, a second look finds nothing.
    ASSERT_TRUE(ProcessHandover::offer(name, secret));
    EXPECT_EQ(ProcessHandover::take(name), secret);
    EXPECT_TRUE(qgetenv(name).isEmpty());
    EXPECT_TRUE(ProcessHandover::take(name).isEmpty());
}

TEST(ProcessHandover, TooMuchOrAForeignNumberHandsNothingOver) {
    EXPECT_FALSE(ProcessHandover::offer(name, QByteArray(1 << 20, 'x')));
    EXPECT_TRUE(qgetenv(name).isEmpty());

    // A number that names a file, not a pipe, is left alone.
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    qputenv(name, QByteArray::number(file));
    EXPECT_TRUE(ProcessHandover::take(name).isEmpty());
    EXPECT_EQ(::fcntl(file, F_GETFD), FD_CLOEXEC) << "still open, untouched";
    ::close(file);
    qputenv(name, "not a number");
    EXPECT_TRUE(ProcessHandover::take(name).isEmpty());
}
