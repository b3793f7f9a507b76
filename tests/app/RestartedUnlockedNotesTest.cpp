/*
 * Plays both sides of a restart in one process. It first encrypts two notes, records a window for
 * the first and offers a password for each, then launches the application and looks at what came
 * back. The files, the window state and the offer must be in place before the launch, which is
 * when they are read.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "platform/ProcessHandover.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The new process of a settings restart: the notes handed over come back unlocked before their
// windows open, so no window asks for a password; a password that does not fit unlocks nothing.
TEST(RestartedUnlockedNotes, ComeBackUnlockedInTheirWindows) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    QList<QUrl> packs;
    for (const char *name : {"/Secret.md", "/Other.md"}) {
        const QString path = root + QString::fromLatin1(name);
        NoteTestSupport::writeFile(path, "# Secret\n\nThe combination is 1234.\n");
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), NoteTestSupport::defaultFolder());
        note->load(false);
        ASSERT_TRUE(note->encrypt(QStringLiteral("horse")));
        ASSERT_TRUE(note->isEncryptedAndLocked());
        // The URL is taken after encrypt(), so the list holds the address the note has in its
        // encrypted form.
        packs.append(note->url());
    }
    ASSERT_TRUE(WindowStateFile::write(WindowStateFile::path(), {{packs[0], QRect(60, 50, 640, 480), false, true, false}}));
    // Both notes were encrypted with "horse": the first entry fits, while "donkey" leaves the
    // second note locked.
    const QJsonArray handed{QJsonObject{{"url", packs[0].toString()}, {"password", "horse"}},
                            QJsonObject{{"url", packs[1].toString()}, {"password", "donkey"}}};
    ASSERT_TRUE(ProcessHandover::offer("QUIRNEL_UNLOCKED_NOTES", QJsonDocument(handed).toJson()));

    AppDelegate delegate;
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
    ASSERT_TRUE(AppTestSupport::waitUntil([] { return AppDelegate::noteWindows.size() == 1; }));
    auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
    ASSERT_TRUE(window && window->editorView()->note);
    EXPECT_EQ(window->editorView()->note->url(), packs[0]);
    EXPECT_TRUE(window->editorView()->note->isUnlocked());
    EXPECT_TRUE(AppTestSupport::waitUntil([&] { return window->editorView()->toPlainText().contains(QStringLiteral("1234")); }));
    // No prompt comes.
    AppTestSupport::idleFor(300);
    EXPECT_FALSE(window->window()->findChild<QDialog *>(QStringLiteral("masterPasswordPrompt")));
    // The second note has no window entry, so its state is read from Storage.
    EXPECT_TRUE(Storage::shared().getBy(packs[1])->isEncryptedAndLocked());
    // The variable is empty after the launch, so a process started later inherits no passwords
    // from it.
    EXPECT_TRUE(qgetenv("QUIRNEL_UNLOCKED_NOTES").isEmpty());
}
