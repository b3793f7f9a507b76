/*
 * Starts the app, queues three slow saves, raises SIGTERM and checks that the notes, the cache and
 * the settings are on disk once the event loop has ended. The signal travels through
 * TerminationSignals to QApplication::quit. The checks then read files or build new objects on
 * them, so that text still held in memory cannot make them pass.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/TerminationSignals.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/PrivateTempFolder.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

TEST(Termination, ASignalWhileSavesWaitWritesEverythingThenTheCaches) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    for (const char *name : {"/One.md", "/Two.md", "/Secret.md"})
        writeFile(root + QString::fromUtf8(name), "first text\n");

    // Created before the app, so that it also catches what is printed on the way out.
    StandardOutputCapture output;
    AppDelegate delegate;
    TerminationSignals terminationSignals;
    // Must be in place before the signal is raised, since SIGTERM by default ends the process at
    // once.
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, qApp, &QApplication::quit);
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));

    Storage &storage = Storage::shared();
    const auto note = [&](const char *name) { return storage.getBy(QUrl::fromLocalFile(root + QString::fromUtf8(name))); };
    const auto one = note("/One.md");
    const auto two = note("/Two.md");
    const auto secret = note("/Secret.md");
    ASSERT_TRUE(one && two && secret);
    ASSERT_TRUE(secret->encrypt(QStringLiteral("horse")));
    ASSERT_TRUE(secret->unLock(QStringLiteral("horse")));
    const QString encryption = *PrivateTempFolder::path() + QStringLiteral("/Encryption");
    // Shows that the folder exists while the note is unlocked; otherwise its absence after the
    // quit would prove nothing.
    ASSERT_TRUE(QFileInfo(encryption).isDir());

    // Each write waits a while, so the signal comes while all three are still queued.
    storage.setWriterPause([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    one->saveAttributed(AttributedString(QStringLiteral("one, edited\n")));
    two->saveAttributed(AttributedString(QStringLiteral("two, edited\n")));
    secret->saveAttributed(AttributedString(QStringLiteral("secret, edited\n")));
    UserDefaultsManagement::setLastSelectedURL(two->url());
    // The signal comes before exec() starts, so the request has to reach quit() from inside the
    // loop: a quit() called before exec() has no effect, and the loop would not end.
    std::raise(SIGTERM);
    QApplication::exec();
    const QString log = output.text();
    // Checked first: unlocking the pack below makes a fresh unlocked copy.
    EXPECT_FALSE(QFileInfo::exists(encryption));

    EXPECT_EQ(readAll(root + QStringLiteral("/One.md")), QByteArray("one, edited\n"));
    EXPECT_EQ(readAll(root + QStringLiteral("/Two.md")), QByteArray("two, edited\n"));
    // The URL is asked for again because encrypting has changed the file's name.
    const QString pack = secret->url().toLocalFile();
    EXPECT_TRUE(pack.endsWith(QStringLiteral(".etp"))) << pack.toStdString();
    EXPECT_FALSE(readAll(pack).contains("secret, edited"));
    // A new note on the same URL has to read the pack, whereas the old one could answer from
    // memory.
    auto reopened = std::make_shared<Note>(secret->url(), secret->project());
    ASSERT_TRUE(reopened->unLock(QStringLiteral("horse")));
    EXPECT_EQ(reopened->content().string(), QStringLiteral("secret, edited\n"));
    ASSERT_TRUE(reopened->lock());

    const auto cache = storage.getDefault()->getCacheURL();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(QFileInfo::exists(cache->toLocalFile()));
    EXPECT_FALSE(UserDefaultsManagement::crashedLastTime());
    // The note last shown, which the app may have changed since, is in the file as in memory.
    const auto remembered = UserDefaultsManagement::lastSelectedURL();
    ASSERT_TRUE(remembered.has_value());
    // A second store opened on the file shows what was really written.
    EXPECT_EQ(KeyValueStore(StandardFolders::configuration() + QStringLiteral("/defaults.json")).url(QStringLiteral("lastSelectedPath")),
              remembered)
        << remembered->toString().toStdString();
    // This has to be the last line of the output, so nothing may be printed after it.
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nTermination end, crash status: false\n"))) << log.right(300).toStdString();
}
