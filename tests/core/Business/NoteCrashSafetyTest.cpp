/*
 * Kills a process in the middle of saving a note and checks that the file still holds one complete
 * text. The binary starts itself again with a filter for the child test, which learns the note's
 * path from an environment variable and saves known versions in an endless loop. The parent waits
 * for output, sleeps a random time, kills the child and compares the file with the versions.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char *const childVariable = "QUIRNEL_CRASH_CHILD_NOTE";
constexpr int versions = 40;

// Each version has its own length, so a cut or mixed file matches none of them.
QByteArray version(int index) {
    // Version 14, for example, is "version 14\n" and 5001 times the letter `o`, 5012 bytes in all.
    return "version " + QByteArray::number(index) + '\n' +
           QByteArray(2000 + 3001 * (index % 13), static_cast<char>('a' + index % 26));
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

} // namespace

// The child: runs only when this binary is started again by the test below, and saves the note
// named in the environment in a loop until it is killed.
TEST(CrashSafety, ChildSavesInALoop) {
    const QString path = qEnvironmentVariable(childVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the child of CrashSafety.KilledWhileSavingLeavesACompleteText";
    const QUrl url = QUrl::fromLocalFile(path);
    auto folder = std::make_shared<Project>(url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));
    auto note = std::make_shared<Note>(url, folder);
    for (int i = 0;; ++i) {
        note->saveContent(AttributedString(QString::fromUtf8(version(i % versions))));
        if (i == 0) {
            // Flushed at once, because output to a pipe is buffered and the loop never ends by
            // itself to write it out.
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST(CrashSafety, KilledWhileSavingLeavesACompleteText) {
    const QString path = TestEnvironment::makeTempDir() + QStringLiteral("/Crash.md");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file starts as a complete version, so a kill before the child's first save also
        // finds a valid text.
        file.write(version(0));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), path);

    for (int round = 0; round < 30; ++round) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashSafety.ChildSavesInALoop")});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(30'000)) << "the child never started saving";
        // A delay below 30 ms that differs between rounds lets the kill land at different points
        // of a save.
        QThread::usleep(QRandomGenerator::global()->bounded(30'000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30'000));
        // A child that skipped or ended by itself would report a normal exit, and the round would
        // have tested nothing.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const QByteArray contents = readAll(path);
        bool complete = false;
        for (int i = 0; i < versions && !complete; ++i)
            complete = contents == version(i);
        ASSERT_TRUE(complete) << "round " << round << ": " << contents.size() << " bytes: "
                              << contents.left(40).toStdString();
    }
}
