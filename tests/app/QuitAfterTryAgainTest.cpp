/*
 * Runs the application through one held quit: a note is saved while writes under its folder fail
 * with ENOSPC, a relaunch is asked for from inside the event loop, and the window listing the
 * unsaved note is answered after the fault is lifted. The callback given to AppDelegate records
 * the program and reports success instead of starting a process, so restarts can be counted.
 */
#include "app/AppDelegate.h"
#include "app/UnsavedNotesWindow.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "platform/AtomicFileFaults.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

using AppTestSupport::waitUntil;
using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

// The restart a setting asks for, while a full disk keeps a note from its file: the quit waits;
// once space is freed, Try Again writes the note, and the quit and the restart go on by themselves.
TEST(QuitAfterTryAgain, AReasonThatGoesAwayLetsTheQuitGoOn) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    writeFile(root + QStringLiteral("/Plan.md"), "# Plan\n\nold text\n");
    QStringList restarted;
    AppDelegate delegate(nullptr, {{}, [&](const QString &program, const QStringList &) {
                                       restarted.append(program);
                                       return true;
                                   }});
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
    Storage &storage = Storage::shared();
    storage.setWriterPause([] {});
    const auto plan = storage.getBy(QUrl::fromLocalFile(root + QStringLiteral("/Plan.md")));
    ASSERT_TRUE(plan);

    // The fault has to be set before the save: the new text then stays in memory while the file
    // keeps the old one.
    AtomicFileFaults::fail(root, ENOSPC);
    plan->saveAttributed(AttributedString(QStringLiteral("# Plan\n\nnew text\n")));
    bool retried = false;
    QTimer::singleShot(0, [&] {
        delegate.relaunch();
        ASSERT_TRUE(waitUntil([&] { return delegate.unsavedNotesWindow() && delegate.unsavedNotesWindow()->isVisible(); }));
        UnsavedNotesWindow &window = *delegate.unsavedNotesWindow();
        EXPECT_EQ(window.list->item(0)->text(), QStringLiteral("“Plan”: No space left on device"));
        EXPECT_TRUE(restarted.isEmpty());
        AtomicFileFaults::clear();
        retried = true;
        window.tryAgainButton->click();
    });
    // Returns once the quit has gone through. A failed ASSERT in the timer's lambda leaves just
    // that lambda, so retried shows whether the steps reached the click.
    QApplication::exec();
    ASSERT_TRUE(retried);
    EXPECT_EQ(readAll(root + QStringLiteral("/Plan.md")), "# Plan\n\nnew text\n");
    EXPECT_EQ(plan->lastSaveError(), std::nullopt);
    EXPECT_EQ(restarted.size(), 1);
}
