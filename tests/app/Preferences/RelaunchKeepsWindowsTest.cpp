/*
 * Restarts the app through the appearance setting with two note windows open, one of them on an
 * unlocked encrypted note, and checks what is left for the next process. The windows are read back
 * from the state file; the url and password come from what the recorder's script copied out of the
 * inherited pipe. Both are checked after the delegate is destroyed.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/WindowStateFile.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/RelaunchSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// What the restart must keep: the note windows, saved before the quit closes them, and the notes
// that were unlocked, whose passwords the new process finds in the pipe it inherits.
TEST(RelaunchKeepsWindows, NoteWindowsAndUnlockedNotesAreKeptForTheNewProcess) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    NoteTestSupport::writeFile(root + QStringLiteral("/Secret.md"), "# Secret\n\nThe combination.\n");
    NoteTestSupport::writeFile(root + QStringLiteral("/Plain.md"), "# Plain\n\nNothing to hide.\n");
    RelaunchRecorder recorder(UserDefaultsManagement::shared().filePath());
    QUrl secretUrl;
    {
        AppDelegate delegate(nullptr, recorder.desktop());
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
        Storage &storage = Storage::shared();
        const auto secret = storage.getBy(QUrl::fromLocalFile(root + QStringLiteral("/Secret.md")));
        const auto plain = storage.getBy(QUrl::fromLocalFile(root + QStringLiteral("/Plain.md")));
        ASSERT_TRUE(secret && plain);
        ASSERT_TRUE(secret->encrypt(QStringLiteral("horse")));
        ASSERT_TRUE(secret->unLock(QStringLiteral("horse")));
        // Taken after encrypt(), because the note's file is then Secret.etp and no longer the
        // Secret.md it was looked up by.
        secretUrl = secret->url();
        AppTestSupport::hostOf<EditorViewController>(AppTestSupport::mainViewController()).openInNewWindow(secret, std::nullopt, false);
        // The last argument asks for the preview: true here is what later yields "Plain.md in
        // preview", while false leaves Secret.etp without the suffix.
        AppTestSupport::hostOf<EditorViewController>(AppTestSupport::mainViewController()).openInNewWindow(plain, std::nullopt, true);
        ASSERT_EQ(AppDelegate::noteWindows.size(), 2);

        chooseAppearanceOnceRunning(delegate, 1);
        QApplication::exec();
        EXPECT_TRUE(AppDelegate::noteWindows.isEmpty()) << "the quit closed them";
    }
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return recorder.started(); }, 10000));

    // The note windows are closed by now, so finding both entries shows that closing them did not
    // empty the saved list.
    const QList<WindowStateFile::Entry> saved = WindowStateFile::read(WindowStateFile::path());
    QStringList names;
    for (const WindowStateFile::Entry &entry : saved) {
        if (!entry.main)
            names.append(entry.url.fileName() + (entry.preview ? QStringLiteral(" in preview") : QString()));
    }
    EXPECT_EQ(names, (QStringList{"Secret.etp", "Plain.md in preview"}));

    const QJsonArray handed = QJsonDocument::fromJson(recorder.handed()).array();
    // Plain.md was open as well but never locked, so it adds no entry. On failure the byte count
    // tells an empty pipe from data that did not parse.
    ASSERT_EQ(handed.size(), 1) << recorder.handed().size();
    EXPECT_EQ(QUrl(handed[0][QLatin1String("url")].toString()), secretUrl);
    EXPECT_EQ(handed[0][QLatin1String("password")].toString(), QStringLiteral("horse"));
    // Nothing of it was written anywhere else.
    EXPECT_FALSE(recorder.settings().contains("horse"));
    EXPECT_FALSE(NoteTestSupport::readAll(WindowStateFile::path()).contains("horse"));
}
