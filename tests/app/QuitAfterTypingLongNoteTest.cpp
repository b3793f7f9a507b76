#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/TextStorage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;
using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

// Typing in a note long enough to be saved after a pause, then quitting at once: the quit
// writes every typed character.
TEST(QuitAfterTypingLongNote, TheQuitWritesWhatWasTypedBeforeThePause) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    QByteArray source = "# Long\n\n";
    for (int line = 0; line < 4000; ++line)
        source += "A line of the long note, number " + QByteArray::number(line) + ".\n";
    writeFile(root + QStringLiteral("/Long.md"), source);

    AppDelegate delegate;
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
    const auto note = Storage::shared().getBy(QUrl::fromLocalFile(root + QStringLiteral("/Long.md")));
    ASSERT_TRUE(note);
    EditTextView &editor = *AppTestSupport::hostOf<MainWindowWidgets>(*AppDelegate::mainWindowController->viewController()).mainEditor();
    editor.savesAfterPauseFrom = 1024;

    bool typed = false;
    QTimer::singleShot(0, [&] {
        [&] {
            // The launch's last stages may still empty the editor or show the list's first note,
            // the welcome note in its preview. A fill leaves the editor read-only until it takes
            // the focus with the list's selection, which the launch may not have made yet.
            ASSERT_TRUE(waitUntil([&] {
                if (editor.note != note || editor.isPreviewEnabled())
                    AppTestSupport::hostOf<NoteListHost>(*AppDelegate::mainWindowController->viewController()).showInEditor(note);
                else if (editor.isReadOnly())
                    editor.setReadOnly(false);
                return editor.note == note && !editor.isPreviewEnabled() && !editor.isReadOnly();
            }));
            editor.setSelectedRange(TextRange(editor.textStorage()->string().indexOf(QStringLiteral("number 2000")), 0));
            QTest::keyClicks(&editor, QStringLiteral("quit "));
            ASSERT_TRUE(editor.hasUnsavedTyping());
            typed = true;
        }();
        QApplication::quit();
    });
    QApplication::exec();
    ASSERT_TRUE(typed);
    QByteArray expected = source;
    expected.insert(expected.indexOf("number 2000"), "quit ");
    EXPECT_EQ(readAll(root + QStringLiteral("/Long.md")), expected);
}
