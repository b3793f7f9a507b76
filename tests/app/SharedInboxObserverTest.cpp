#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "share/SharedInbox.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

using AppTestSupport::waitUntil;

namespace {

QString notesRoot() {
    return QDir::homePath() + QStringLiteral("/Documents/Quirnel");
}

bool hasNoteHolding(const char *text) {
    const QStringList names = QDir(notesRoot()).entryList({QStringLiteral("*.md"), QStringLiteral("*.txt")}, QDir::Files);
    for (const QString &name : names) {
        if (NoteTestSupport::readAll(notesRoot() + u'/' + name).contains(text))
            return true;
    }
    return false;
}

} // namespace

TEST(SharedInboxObserver, AnnouncedClipsAndClipsQueuedUnheardBecomeNotes) {
    // Before anything in this process opens the session bus.
    if (AppTestSupport::sessionBus().address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps installs it)";

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    bool listed = false;
    QObject::connect(ViewController::shared(), &ViewController::firstListApplied, [&] { listed = true; });
    ASSERT_TRUE(waitUntil([&] { return listed; }));

    // The share command's announcement while the app runs.
    QProcess share;
    share.start(QStringLiteral(QUIRNEL_SHARE_BIN), {QStringLiteral("Buy oat milk")});
    ASSERT_TRUE(share.waitForFinished(30000));
    ASSERT_EQ(share.exitCode(), 0) << share.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([] { return hasNoteHolding("Buy oat milk"); }));

    // A clip that arrived while nobody listened is taken at the next activation.
    const QString inbox = SharedInbox::directory().toLocalFile();
    const QString name = QStringLiteral("Unheard - ") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".md");
    NoteTestSupport::writeFile(inbox + QStringLiteral("/.") + name, "A clip nobody announced\n");
    ASSERT_TRUE(QDir(inbox).rename(QStringLiteral(".") + name, name));
    AppTestSupport::idleFor(300);
    EXPECT_FALSE(hasNoteHolding("A clip nobody announced"));

    // The offscreen platform never changes the application's state: its signal stands in.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([] { return hasNoteHolding("A clip nobody announced"); }));
    // The entry leaves the inbox once its note is written.
    EXPECT_TRUE(waitUntil([&] { return QDir(inbox).entryList(QDir::Files).isEmpty(); }));
}
