#pragma once

// Repositories for the git tests, prepared with the git command-line tool.

#include "core/Git/GitError.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace GitFixture {

// A fixed clock for every commit the command-line tool makes, unless the caller gives a date.
inline QString runGit(const QString &dir, const QStringList &args, const QString &date = QStringLiteral("1673786096 +0000")) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
    env.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    QStringList full{QStringLiteral("-c"), QStringLiteral("user.name=Test Writer"),
                     QStringLiteral("-c"), QStringLiteral("user.email=writer@example.com"),
                     QStringLiteral("-c"), QStringLiteral("init.defaultBranch=main"),
                     QStringLiteral("-c"), QStringLiteral("commit.gpgsign=false")};
    full += args;
    process.start(QStringLiteral("git"), full);
    process.waitForFinished(60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << "git " << full.join(' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return out.trimmed();
}

inline void writeFile(const QString &dir, const QString &relative, const QByteArray &content) {
    const QString path = dir + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A work tree on the branch main with the given files in one commit.
inline QString makeRepository(const QStringList &files = {QStringLiteral("note.md")}) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("repo"));
    runGit(dir, {QStringLiteral("init"), QStringLiteral("-q")});
    for (const QString &file : files)
        writeFile(dir, file, file.toUtf8() + "\n");
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("First")});
    return dir;
}

// Another writer of the remote: a clone of its own that commits the file and pushes "main".
inline QString pushFromAnotherClone(const QString &bare, const QString &file, const QByteArray &content) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("other"));
    runGit(dir, {QStringLiteral("clone"), QStringLiteral("-q"), bare, QStringLiteral(".")});
    writeFile(dir, file, content);
    runGit(dir, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Theirs")});
    runGit(dir, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    return dir;
}

// The GitError the call throws; a failure when it throws none.
inline GitError thrownBy(const std::function<void()> &call) {
    try {
        call();
    } catch (const GitError &error) {
        return error;
    }
    ADD_FAILURE() << "no GitError thrown";
    return GitError::noAddedFiles();
}

inline QUrl gitDirUrl(const QString &workTree) {
    return QUrl::fromLocalFile(workTree + QStringLiteral("/.git"));
}

}
