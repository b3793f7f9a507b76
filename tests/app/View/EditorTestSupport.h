#pragma once

#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "core/TextStorage.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

class ViewController;

namespace EditorTestSupport {

// A fixture with one real main window for the test suite: loaded, its start-up stages done,
// active, showing no note between tests.
class MainWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { s_window.reset(); }
    void TearDown() override {
        editor().clear();
        editor().changePreviewState(false);
        // A sheet, menu or other window a test opened may have kept the activation.
        QApplication::setActiveWindow(s_window->window());
        EXPECT_TRUE(AppTestSupport::waitUntil([] { return QApplication::activeWindow() == s_window->window(); }));
    }

    static MainWindowController &window() { return *s_window; }
    static ViewController &controller() { return *s_window->viewController(); }
    static EditorViewController &editorController() { return AppTestSupport::hostOf<EditorViewController>(controller()); }
    static EditTextView &editor();

    static inline std::unique_ptr<MainWindowController> s_window;
};

// The same, with the editor's text and the menu bar at hand.
class EditorFixture : public MainWindowFixture {
protected:
    static TextStorage &text() { return *editor().textStorage(); }

    // Shows the note in the main window's editor and gives the editor the focus.
    static void show(const std::shared_ptr<Note> &note) {
        // A sheet that closed meanwhile may have taken the window's activation with it.
        QApplication::setActiveWindow(window().window());
        ASSERT_TRUE(AppTestSupport::waitUntil([] { return QApplication::activeWindow() == window().window(); }));
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(AppTestSupport::waitUntil([] { return QApplication::focusWidget() == &editor(); }));
    }
    static void trigger(const QString &item) {
        QAction *action = window().window()->menuBar()->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
    }
    static QByteArray onDisk(const Note &note) {
        QFile file(note.url().toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// A folder of notes on disk that the library does not list, so nothing else reacts to them.
inline std::shared_ptr<Project> folder(const QString &label = {}, std::shared_ptr<Project> parent = nullptr) {
    const QString path = TestEnvironment::makeTempDir();
    return std::make_shared<Project>(QUrl::fromLocalFile(path), label.isEmpty() ? std::nullopt : std::optional(label),
                                     false, std::move(parent));
}

inline std::shared_ptr<Note> noteWith(const std::shared_ptr<Project> &in, const QString &fileName, const QByteArray &text) {
    const QUrl url = appendingPathComponent(in->url, fileName);
    NoteTestSupport::writeFile(url.toLocalFile(), text);
    return std::make_shared<Note>(url, in);
}

inline std::shared_ptr<Note> noteWith(const QString &fileName, const QByteArray &text) {
    return noteWith(folder(), fileName, text);
}

// The window's screenshot under the build folder.
inline void shoot(QWidget &widget, const QString &name) {
    const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace EditorTestSupport
