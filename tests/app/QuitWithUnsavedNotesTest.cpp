/*
 * Holds one quit open and walks through the answers a user can give, in a single run of the event
 * loop. The steps are queued with a zero timer before exec(), so they run inside the loop and can
 * look at the live window between clicks. Two helpers count visible windows among the
 * application's top-level widgets, which shows that a repeated request adds no second window and
 * no alert. The files and the captured output are checked after the loop has ended.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/TerminationSignals.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/UnsavedNotesWindow.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "platform/AtomicFileFaults.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/StandardOutputCapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using AppTestSupport::idleFor;
using AppTestSupport::waitUntil;
using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

namespace {

// Counts by type among the top-level widgets instead of asking the delegate, so a second window
// would show up as 2. A window that is hidden but still exists does not count.
int visibleQuitWindows() {
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += qobject_cast<UnsavedNotesWindow *>(top) && top->isVisible() ? 1 : 0;
    return count;
}

// Looks for message boxes both below the top-level widgets and among them, so a box is found with
// or without a parent. The caller compares the result with zero.
int visibleAlerts() {
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QMessageBox *box : top->findChildren<QMessageBox *>())
            count += box->isVisible() ? 1 : 0;
        count += qobject_cast<QMessageBox *>(top) && top->isVisible() ? 1 : 0;
    }
    return count;
}

} // namespace

// Ctrl+Q while a note's folder may not be written: the quit waits in one window that names the
// note and the reason. Asking again (the logout's signal) brings the same window; Try Again
// while the reason is there keeps it; Cancel goes back to work; "Save As…" puts the text
// elsewhere; "Quit Anyway" ends the run and changes nothing else.
TEST(QuitWithUnsavedNotes, OneWindowHoldsTheQuitUntilTheUserAnswers) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    writeFile(root + QStringLiteral("/Plan.md"), "# Plan\n\nold text\n");
    writeFile(root + QStringLiteral("/Other.md"), "# Other\n");

    // Capturing starts before the application is created, so the log holds the whole run.
    StandardOutputCapture output;
    AppDelegate delegate;
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, qApp, &QApplication::quit);
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
    Storage &storage = Storage::shared();
    storage.setWriterPause([] {});
    const auto plan = storage.getBy(QUrl::fromLocalFile(root + QStringLiteral("/Plan.md")));
    const auto other = storage.getBy(QUrl::fromLocalFile(root + QStringLiteral("/Other.md")));
    ASSERT_TRUE(plan && other);

    AtomicFileFaults::fail(root, EACCES);
    plan->saveAttributed(AttributedString(QStringLiteral("# Plan\n\nnew text\n")));
    QAction *quit = MainWindowController::shared()->findChild<QAction *>(QStringLiteral("quirnelMenu.quit"));
    ASSERT_NE(quit, nullptr);
    const QString copy = QDir::homePath() + QStringLiteral("/Plan (copy).md");
    bool answered = false;
    QTimer::singleShot(0, [&] {
        quit->trigger();
        ASSERT_TRUE(waitUntil([&] { return visibleQuitWindows() == 1; }));
        // This reference is used again after Cancel and the second quit, so the window object has
        // to outlive being closed.
        UnsavedNotesWindow &window = *delegate.unsavedNotesWindow();
        ASSERT_EQ(window.list->count(), 1);
        EXPECT_EQ(window.list->item(0)->text(), QStringLiteral("“Plan”: Permission denied"));
        EXPECT_TRUE(window.isModal());
        QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
        EXPECT_TRUE(window.grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/quit-window.png")));

        // The signal takes the route connected above and ends in QApplication::quit. The pause
        // gives that request time to arrive before the windows are counted.
        std::raise(SIGTERM);
        idleFor(200);
        EXPECT_EQ(visibleQuitWindows(), 1);
        window.tryAgainButton->click();
        EXPECT_EQ(visibleQuitWindows(), 1);
        EXPECT_EQ(visibleAlerts(), 0);

        window.cancelButton->click();
        EXPECT_EQ(visibleQuitWindows(), 0);
        idleFor(200);
        EXPECT_EQ(visibleQuitWindows(), 0);
        quit->trigger();
        ASSERT_TRUE(waitUntil([&] { return visibleQuitWindows() == 1; }));

        {
            // The answerer must exist before the click, since the file panel opens during it. The
            // copy goes to the home folder, outside the folder with the fault, so this write
            // succeeds.
            FilePanelAnswerer panel({copy});
            window.saveAsButton->click();
            EXPECT_EQ(panel.panels, 1);
        }
        EXPECT_EQ(readAll(copy), "# Plan\n\nnew text\n");
        // Saving a copy does not settle the note: its row stays with the same reason and gains a
        // second line naming the copy.
        EXPECT_EQ(window.list->item(0)->text(),
                  QStringLiteral("“Plan”: Permission denied\nA copy was saved to ") + copy);
        EXPECT_EQ(visibleQuitWindows(), 1);
        // Set before the click, because the click ends the run.
        answered = true;
        window.quitButton->click();
    });
    QApplication::exec();
    ASSERT_TRUE(answered);

    const QString log = output.text();
    EXPECT_EQ(readAll(root + QStringLiteral("/Plan.md")), "# Plan\n\nold text\n");
    EXPECT_EQ(readAll(root + QStringLiteral("/Other.md")), "# Other\n");
    EXPECT_EQ(readAll(copy), "# Plan\n\nnew text\n");
    // Hidden files are listed too, so a temporary file left behind by the failed saves would break
    // the comparison. The names come back sorted, Other before Plan.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("Other.md"), QStringLiteral("Plan.md")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Quit held, not saved: Plan.md (Permission denied)\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Quit with changes lost: Plan.md (Permission denied)\n")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nTermination end, crash status: false\n"))) << log.right(300).toStdString();
    AtomicFileFaults::clear();
}
