#include "app/AppDelegate.h"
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

bool hasNoteHolding(const QString &text) {
    const QStringList names = QDir(notesRoot()).entryList({QStringLiteral("*.md"), QStringLiteral("*.txt")}, QDir::Files);
    for (const QString &name : names) {
        if (NoteTestSupport::readAll(notesRoot() + u'/' + name).contains(text.toUtf8()))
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
    const QObject context;
    AppTestSupport::onFirstListApplied(AppTestSupport::mainViewController(), &context, [&] { listed = true; });
    ASSERT_TRUE(waitUntil([&] { return listed; }));
    // Texts of this run's own, also when it runs again in this process.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString announced = QStringLiteral("Buy oat milk ") + run;
    const QString unheard = QStringLiteral("A clip nobody announced ") + run;

    // The share command's announcement while the app runs.
    QProcess share;
    share.start(QStringLiteral(QUIRNEL_SHARE_BIN), {announced});
    ASSERT_TRUE(share.waitForFinished(30000));
    ASSERT_EQ(share.exitCode(), 0) << share.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return hasNoteHolding(announced); }));

    // A clip that arrived while nobody listened is taken at the next activation.
    const QString inbox = SharedInbox::directory().toLocalFile();
    const QString name = QStringLiteral("Unheard - ") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".md");
    NoteTestSupport::writeFile(inbox + QStringLiteral("/.") + name, (unheard + u'\n').toUtf8());
    ASSERT_TRUE(QDir(inbox).rename(QStringLiteral(".") + name, name));
    AppTestSupport::idleFor(300);
    EXPECT_FALSE(hasNoteHolding(unheard));

    // The offscreen platform never changes the application's state: its signal stands in.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([&] { return hasNoteHolding(unheard); }));
    // The entry leaves the inbox once its note is written.
    EXPECT_TRUE(waitUntil([&] { return QDir(inbox).entryList(QDir::Files).isEmpty(); }));
}
