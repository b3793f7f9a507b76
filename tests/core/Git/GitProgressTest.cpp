/*
 * Checks how libgit2 progress callbacks become text lines on standard output, in a status field
 * and in a folder status. ProgressDelegate holds one reporter for the whole process; its static
 * callbacks pass their numbers to that GitProgress, which prints at once but sets the field
 * through the event loop. Tests therefore capture standard output around the git call and run
 * processEvents before they look at the field. Real clones and fetches use a source of known size,
 * so the object total in the lines can be checked exactly.
 */
#include "core/Git/GitProgress.h"
#include "core/Git/ProgressDelegate.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QRegularExpression>

using namespace GitFixture;

namespace {

// A status field stand-in that records every line set on it.
class RecordingField : public QObject {
public:
    QStringList lines;

protected:
    // This class declares no "text" property, so setting it creates a dynamic one and Qt sends
    // this event. Setting an equal value again sends none, so a line repeated directly after
    // itself is recorded once.
    bool event(QEvent *event) override {
        // The type is tested first because the cast is valid for this kind of event alone.
        if (event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "text")
            lines.append(property("text").toString());
        return QObject::event(event);
    }
};

// A bare repository of 40 commits, each adding one file: 40 commits, 40 trees and 40 blobs.
QString bareRepositoryOf120Objects() {
    const QString bare = TestEnvironment::makeTempDir(QStringLiteral("bare"));
    runGit(bare, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    // The commits are written as one fast-import stream, which takes a single process where add
    // and commit would need many.
    QByteArray stream;
    for (int i = 1; i <= 40; ++i) {
        const QByteArray content = "note " + QByteArray::number(i) + "\n";
        const QByteArray message = "Commit " + QByteArray::number(i) + "\n";
        stream += "commit refs/heads/main\n";
        // Each commit is one second later than the one before, which keeps the history in a
        // definite order.
        stream += "committer Test Writer <writer@example.com> " + QByteArray::number(1673786096 + i) + " +0000\n";
        // The number after data is an exact byte count, final line break included: "Commit 1\n" is
        // 9. A wrong count would make the importer read commands as text or text as commands.
        stream += "data " + QByteArray::number(message.size()) + "\n" + message;
        stream += "M 100644 inline note" + QByteArray::number(i) + ".md\n";
        stream += "data " + QByteArray::number(content.size()) + "\n" + content + "\n";
    }
    QProcess process;
    process.setWorkingDirectory(bare);
    process.start(QStringLiteral("git"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")});
    process.write(stream);
    // The importer reads until its input ends, so without closing the channel the wait below would
    // run into its timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Clone checks out the branch that HEAD names, so HEAD must point at the one just imported.
    runGit(bare, {QStringLiteral("symbolic-ref"), QStringLiteral("HEAD"), QStringLiteral("refs/heads/main")});
    // 40 * 3 = 120 is the total that expectFetchLines has fixed in its pattern, so a source of
    // another size is caught here first.
    EXPECT_EQ(runGit(bare, {QStringLiteral("count-objects"), QStringLiteral("-v")}).contains(QStringLiteral("in-pack: 120")),
              true);
    return bare;
}

// The colon is part of the prefix, so "git fetch: chunk 1 from 120" is kept, while a step message
// such as "git fetch done" is not.
QStringList linesOf(const std::string &out, const QString &action) {
    QStringList result;
    for (const QString &line : QString::fromStdString(out).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("git ") + action + QLatin1Char(':')))
            result.append(line);
    return result;
}

// The failing ASSERT checks leave this helper but not the test that called it.
void expectFetchLines(const QStringList &lines) {
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression form(QStringLiteral("^git fetch: chunk (\\d+) from 120$"));
    int previous = 0;
    for (const QString &line : lines) {
        const auto match = form.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int received = match.captured(1).toInt();
        // Equal counts are allowed, since a callback may come again without a new object having
        // arrived; a falling count is not.
        EXPECT_GE(received, previous);
        previous = received;
    }
    EXPECT_EQ(lines.last(), QStringLiteral("git fetch: chunk 120 from 120"));
}

class GitProgressTest : public ::testing::Test {
protected:
    // The reporter outlives a test unless it is removed, and it was given the address of a local
    // field and a callback that refers to local variables. Clearing it also gives the silent clone
    // test its starting state.
    void TearDown() override { ProgressDelegate::setGitProgress(nullptr); }
};

TEST_F(GitProgressTest, cloneReportsFetchAndCheckoutLines) {
    const QString bare = bareRepositoryOf120Objects();
    RecordingField field;
    QString projectStatus;
    ProgressDelegate::setGitProgress(
        std::make_shared<GitProgress>(&field, [&](const QString &status) { projectStatus = status; }));

    const QString target = TestEnvironment::makeTempDir(QStringLiteral("clone")) + QStringLiteral("/notes");
    testing::internal::CaptureStdout();
    const auto repository = RepositoryManager::make()->cloneRepository(QUrl::fromLocalFile(bare),
                                                                       QUrl::fromLocalFile(target), nullptr, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // Until this runs, the field updates are still queued and field.lines would be empty.
    QCoreApplication::processEvents();

    expectFetchLines(linesOf(out, QStringLiteral("fetch")));
    // How many checkout steps are reported is left open; it is enough that some were.
    EXPECT_FALSE(linesOf(out, QStringLiteral("checkout")).isEmpty());
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/note40.md")));
    // The field got the same lines, in order (a repeated line changes nothing there); transfer
    // progress is no folder status.
    QStringList printed;
    // Direct repeats are dropped from the printed lines to match the field, which does not record
    // an unchanged text.
    for (const QString &line : QString::fromStdString(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (printed.isEmpty() || printed.last() != line)
            printed.append(line);
    EXPECT_EQ(field.lines, printed);
    EXPECT_TRUE(projectStatus.isEmpty());
}

TEST_F(GitProgressTest, fetchReportsReceivedObjects) {
    const QString bare = bareRepositoryOf120Objects();
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("fetch"));
    runGit(dir, {QStringLiteral("init"), QStringLiteral("-q")});
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    // With neither a field nor a status callback, the reporter must still print.
    ProgressDelegate::setGitProgress(std::make_shared<GitProgress>(nullptr, nullptr));

    git_remote *raw = nullptr;
    ASSERT_EQ(git_remote_create(&raw, repository->pointer(), "origin", bare.toUtf8().constData()), 0);
    // The remote is handed to an owning pointer straight after creation, so it is freed even when
    // a later ASSERT leaves the test.
    const GitPointer<git_remote, git_remote_free> remote(raw);
    git_fetch_options options;
    // The init call fills in the version and the defaults; the callback must be set after it, or
    // it would be overwritten.
    git_fetch_options_init(&options, GIT_FETCH_OPTIONS_VERSION);
    options.callbacks.transfer_progress = ProgressDelegate::fetchProgressCallback;
    testing::internal::CaptureStdout();
    // Null refspecs make libgit2 use the ones stored with the remote when it was created.
    const int result = git_remote_fetch(remote.get(), nullptr, &options, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0) << git_error_last()->message;

    expectFetchLines(linesOf(out, QStringLiteral("fetch")));
}

TEST_F(GitProgressTest, withoutAReporterCloneIsSilent) {
    const QString bare = bareRepositoryOf120Objects();
    const QString target = TestEnvironment::makeTempDir(QStringLiteral("quiet")) + QStringLiteral("/notes");
    testing::internal::CaptureStdout();
    // No reporter is set here, and the clone must complete all the same, which the file check
    // below confirms.
    RepositoryManager::make()->cloneRepository(QUrl::fromLocalFile(bare), QUrl::fromLocalFile(target), nullptr,
                                               nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/note1.md")));
    // No reporter and no statistics: still silent, still going on.
    testing::internal::CaptureStdout();
    // A zero answer lets libgit2 carry on, so missing progress output cannot stop a transfer.
    EXPECT_EQ(ProgressDelegate::pushProgressCallback(1, 2, 3, nullptr), 0);
    ProgressDelegate::setGitProgress(std::make_shared<GitProgress>(nullptr, nullptr));
    // Now there is a reporter but no statistics to read; the null pointer must be noticed before
    // any count is taken from it.
    EXPECT_EQ(ProgressDelegate::fetchProgressCallback(nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GitProgressTest, callbackLinesAndAnswers) {
    ProgressDelegate::setGitProgress(std::make_shared<GitProgress>(nullptr, nullptr));
    testing::internal::CaptureStdout();
    // The third number, 100, is the byte count and does not appear in the line; for the pack
    // builder it is the leading stage number that is left out.
    EXPECT_EQ(ProgressDelegate::pushProgressCallback(3, 7, 100, nullptr), 0);
    EXPECT_EQ(ProgressDelegate::packBuilderCallback(0, 5, 9, nullptr), 0);
    ProgressDelegate::checkoutProgressCallback("a.md", 2, 4, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "git push: chunk 3 from 7\ngit pack: chunk 5 from 9\ngit checkout: chunk 2 from 4\n");

    // These kinds of notice are answered with 0, so the checkout goes on past them.
    for (const git_checkout_notify_t why : {GIT_CHECKOUT_NOTIFY_NONE, GIT_CHECKOUT_NOTIFY_CONFLICT,
                                            GIT_CHECKOUT_NOTIFY_UPDATED, GIT_CHECKOUT_NOTIFY_UNTRACKED,
                                            GIT_CHECKOUT_NOTIFY_IGNORED})
        EXPECT_EQ(ProgressDelegate::checkoutIgnoreFilesProgressCallback(why, "a.md", nullptr, nullptr, nullptr, nullptr),
                  0);
    // A non-zero answer makes libgit2 cancel the checkout, so a file with local changes stops it.
    EXPECT_EQ(ProgressDelegate::checkoutIgnoreFilesProgressCallback(GIT_CHECKOUT_NOTIFY_DIRTY, "a.md", nullptr, nullptr,
                                                                    nullptr, nullptr),
              -1);
}

TEST_F(GitProgressTest, stepMessagesBecomeTheFolderStatus) {
    RecordingField field;
    QString projectStatus;
    // The object is used directly here, without ProgressDelegate, so no shared reporter is
    // involved.
    GitProgress progress(&field, [&](const QString &status) { projectStatus = status; });
    testing::internal::CaptureStdout();
    progress.log(QStringLiteral("git add ."));
    progress.log(QStringLiteral("git commit done 🤟"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "git add .\ngit commit done 🤟\n");
    // The status callback has already run before any event is processed, and the later message has
    // replaced "git add .".
    EXPECT_EQ(projectStatus, QStringLiteral("git commit done 🤟"));
    // The field is set through the event loop, in order.
    EXPECT_TRUE(field.lines.isEmpty());
    // Both queued updates are delivered in this one call, and the field sees each of them, not
    // just the last.
    QCoreApplication::processEvents();
    EXPECT_EQ(field.lines, (QStringList{QStringLiteral("git add ."), QStringLiteral("git commit done 🤟")}));
}

}
