/*
 * Starts the real app as child processes and checks that one instance runs at a time. In the first
 * test this process holds the primary role itself and receives what a later launch hands over; in
 * the others, two launches of the app meet each other. The helpers start a child, wait for its log
 * or its end, and stop it with a signal. What a child prints is collected in one buffer per
 * process, since the log tells when it is up and how it ended.
 */
#include "platform/PrivateTempFolder.h"
#include "platform/SingleInstance.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

using AppTestSupport::waitUntil;

namespace {

// The app itself, in this test's throwaway home.
std::unique_ptr<QProcess> launch(const QStringList &arguments = {}, const QString &folder = {}) {
    // The caller owns the process. QProcess kills a child that is still running when it is
    // destroyed, so a test that stops early leaves no app behind.
    auto app = std::make_unique<QProcess>();
    app->setProgram(QStringLiteral(QUIRNEL_APP_BIN));
    app->setArguments(arguments);
    // Both output channels arrive as one, so readAll finds the log lines whichever channel they
    // were written to.
    app->setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        app->setWorkingDirectory(folder);
    app->start();
    EXPECT_TRUE(app->waitForStarted(10000));
    return app;
}

bool finished(QProcess &app, int milliseconds = 30000) {
    return waitUntil([&] { return app.state() == QProcess::NotRunning; }, milliseconds);
}

// Up with its window and its list: the first background stage has logged.
bool isUp(QProcess &app, QByteArray &output) {
    // readAll empties the process's buffer, so the text is added up over the polls. The wait also
    // stops when the app ends, to save the full timeout; the check after it then turns that case
    // into false.
    return waitUntil([&] {
        output += app.readAll();
        return output.contains("0. Projects diff loading finished") || app.state() == QProcess::NotRunning;
    }) && app.state() == QProcess::Running;
}

// A normal exit with code 0 means that the app handled SIGTERM itself, as a process ended by the
// signal would report a crash exit. The last log line must be the one about termination, with
// nothing printed after it.
bool quitsCleanly(QProcess &app, QByteArray &output) {
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    const bool done = finished(app);
    output += app.readAll();
    return done && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0
        && output.trimmed().endsWith("Termination end, crash status: false");
}

QString settingsFile() {
    return QDir::homePath() + QStringLiteral("/.config/Quirnel/defaults.json");
}

} // namespace

TEST(Launch, ALaterLaunchHandsItsArgumentsToTheRunningOneAndEnds) {
    // Claimed before the child starts, so the child is sure to find a primary instance.
    SingleInstance running;
    ASSERT_EQ(running.claim({}), SingleInstance::Role::primary);
    QList<QStringList> received;
    QObject::connect(&running, &SingleInstance::argumentsReceived, [&](const QStringList &arguments) { received.append(arguments); });

    // The running one's unlocked copy, which only the running one may remove.
    const QString unlocked = *PrivateTempFolder::subfolder(QStringLiteral("Encryption")) + QStringLiteral("/note.md");
    QFile copy(unlocked);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();

    // Whatever an app before it left there.
    const QFileInfo settingsBefore(settingsFile());
    // With no settings file an invalid date stands in, which equals the invalid date taken
    // afterwards if there is still none.
    const QDateTime settingsWritten = settingsBefore.exists() ? settingsBefore.lastModified() : QDateTime();

    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("cwd"));
    auto later = launch({QStringLiteral("notes/Plan.md"), QStringLiteral("quirnel://find?id=Plan")}, folder);
    ASSERT_TRUE(finished(*later));
    EXPECT_EQ(later->exitCode(), 0) << later->readAll().toStdString();
    ASSERT_EQ(received.size(), 1);
    // The relative path is resolved against the folder the later launch was started in, since the
    // running app may have another one. The URL passes unchanged.
    EXPECT_EQ(received.first(), (QStringList{folder + QStringLiteral("/notes/Plan.md"), QStringLiteral("quirnel://find?id=Plan")}));
    // It wrote no setting, made no library of its own and cleaned nothing up.
    const QFileInfo settingsAfter(settingsFile());
    EXPECT_EQ(settingsAfter.exists(), settingsBefore.exists());
    EXPECT_EQ(settingsAfter.exists() ? settingsAfter.lastModified() : QDateTime(), settingsWritten);
    EXPECT_TRUE(QFileInfo::exists(unlocked));
}

TEST(Launch, AfterTheRunningOneWasKilledTheNextLaunchRuns) {
    QByteArray firstOutput;
    auto first = launch();
    // The first app must be fully up before it is killed, so that it holds the primary role;
    // SIGKILL then gives it no chance to give that role up.
    ASSERT_TRUE(isUp(*first, firstOutput)) << firstOutput.toStdString();
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(finished(*first));

    QByteArray output;
    auto next = launch();
    ASSERT_TRUE(isUp(*next, output)) << output.toStdString();
    EXPECT_TRUE(quitsCleanly(*next, output)) << output.toStdString();
}

TEST(Launch, TwoLaunchesAtOnceMakeOneRunningApp) {
    auto one = launch();
    auto two = launch();
    // One of them hands over and ends; the other runs on.
    ASSERT_TRUE(waitUntil([&] { return one->state() == QProcess::NotRunning || two->state() == QProcess::NotRunning; }));
    // If both had ended, "running" would refer to an ended process as well, and isUp below would
    // fail.
    QProcess &ended = one->state() == QProcess::NotRunning ? *one : *two;
    QProcess &running = &ended == one.get() ? *two : *one;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0) << ended.readAll().toStdString();
    QByteArray output;
    ASSERT_TRUE(isUp(running, output)) << output.toStdString();
    EXPECT_TRUE(quitsCleanly(running, output)) << output.toStdString();
}
