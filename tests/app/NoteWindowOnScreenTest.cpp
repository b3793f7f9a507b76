/*
 * Opens note windows through an EditorViewController and checks where each one lands on the
 * screen. A window opened without a frame is centred; one opened with a frame starts centred too
 * and moves later, while the event loop runs. Opened windows are looked up in the shared
 * AppDelegate::noteWindows list, so the test has to close them before it ends.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

// On a real X server with one 1440 x 900 screen.
namespace {

NoteViewController *openWindow(EditorViewController &opener, const std::optional<QRect> &frame) {
    opener.openInNewWindow(EditorTestSupport::noteWith(QStringLiteral("Placed.md"), "# Placed\n"), frame, false);
    // Takes the front of the list for the window just opened, so this relies on new windows being
    // put first.
    return qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
}

void closeAll() {
    // Loops over a copy, so a close that changes the shared list cannot upset the iteration.
    for (const QPointer<EditorViewController> &controller : QList(AppDelegate::noteWindows)) {
        if (auto *window = qobject_cast<NoteViewController *>(controller.data()))
            window->window()->close();
    }
    EXPECT_TRUE(waitUntil(AppTestSupport::noteWindowsClosed));
}

} // namespace

TEST(NoteWindowOnScreen, ANewWindowIsCentredARestoredOneTakesItsFrameLater) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1440, 900));
    EditorViewController opener;

    NoteViewController *fresh = openWindow(opener, std::nullopt);
    ASSERT_NE(fresh, nullptr);
    // Centred: (1440 - 800) / 2 = 320 and (900 - 600) / 2 = 150.
    EXPECT_TRUE(waitUntil([&] { return fresh->window()->geometry() == QRect(320, 150, 800, 600); }))
        << fresh->window()->geometry().x() << "," << fresh->window()->geometry().y();
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == fresh->editorView(); }));

    const QRect saved(100, 80, 640, 480);
    NoteViewController *restored = openWindow(opener, saved);
    // Checked without a wait, as the move to the saved frame would already show after one.
    EXPECT_EQ(restored->window()->geometry(), QRect(320, 150, 800, 600)) << "centred first";
    EXPECT_TRUE(waitUntil([&] { return restored->window()->geometry() == saved; }));

    // A frame saved on a screen that is gone comes back in the nearest corner of this one.
    NoteViewController *lost = openWindow(opener, QRect(5000, 4000, 640, 480));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is x + width - 1, hence the + 1. With the whole screen available this gives
    // 1439 + 1 - 640 = 800 and 899 + 1 - 480 = 420.
    const QRect corner(available.right() + 1 - 640, available.bottom() + 1 - 480, 640, 480);
    EXPECT_TRUE(waitUntil([&] { return lost->window()->geometry() == corner; }))
        << lost->window()->geometry().x() << "," << lost->window()->geometry().y();
    closeAll();
}
