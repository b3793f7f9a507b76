/*
 * Checks the saving and restoring of open windows in both directions: what the delegate writes to
 * the window state file, and what the application opens from a file the test writes itself. A
 * fixture starts one application for the suite and gives the tests short ways to open, activate
 * and close note windows and to build or read entries. Restoring is called directly on the running
 * main window, so no test needs a restart. Window changes arrive through the event loop, so most
 * checks wait for a condition first.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

QString root() {
    return QDir::homePath() + QStringLiteral("/Documents/Quirnel");
}

// The application, its main editor and its selection carry over from one test to the next. Between
// tests just the note windows are closed, so a test that depends on the main editor's state has to
// set it first.
class RestoredWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The notes must be on disk before the delegate launches, so that the first load finds
        // them and note() can look them up.
        for (const char *name : {"A", "B", "C", "Main"})
            NoteTestSupport::writeFile(root() + u'/' + QString::fromLatin1(name) + QStringLiteral(".md"),
                                       QByteArray("# ") + name + "\n\nThe note called " + name + ".\n");
        UserDefaultsManagement::setShowWelcome(false);
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(*delegate));
    }
    static void TearDownTestSuite() { delegate.reset(); }
    void TearDown() override { closeNoteWindows(); }

    static ViewController &controller() { return AppTestSupport::mainViewController(); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(controller()); }
    static std::shared_ptr<Note> note(const char *name) {
        return Storage::shared().getBy(QUrl::fromLocalFile(root() + u'/' + QString::fromLatin1(name) + QStringLiteral(".md")));
    }
    // Returns the first entry of the list right after opening, which relies on a new window being
    // put at the front: after A and then B, the list reads B, A.
    static NoteViewController *open(const char *name, const std::optional<QRect> &frame = std::nullopt, bool preview = false) {
        hostOf<EditorViewController>(controller()).openInNewWindow(note(name), frame, preview);
        return qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
    }
    static QList<NoteViewController *> noteWindows() {
        QList<NoteViewController *> windows;
        for (const QPointer<EditorViewController> &window : AppDelegate::noteWindows) {
            // The cast gives null for a window already destroyed as well as for a controller of
            // another type, so neither gets into the result.
            if (auto *noteWindow = qobject_cast<NoteViewController *>(window.data()))
                windows.append(noteWindow);
        }
        return windows;
    }
    static void closeNoteWindows() {
        // Walks a list of its own, so closing a window may change the delegate's list without
        // disturbing the loop. The wait below is needed because closing may finish later.
        for (NoteViewController *window : noteWindows())
            window->window()->close();
        EXPECT_TRUE(waitUntil(AppTestSupport::noteWindowsClosed));
    }
    static QJsonArray written() {
        QFile file(WindowStateFile::path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Text that is not a JSON array gives an empty array here, which then fails the callers'
        // comparison of names.
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    // Builds an entry with the same five keys the first test finds in a written file. The three
    // flags at the end are main, key and preview, in that order.
    static QJsonObject entry(const char *name, const QRect &frame, bool main, bool key, bool preview) {
        return {{QStringLiteral("url"), note(name)->url().toString()},
                {QStringLiteral("frame"), QJsonObject{{QStringLiteral("x"), frame.x()}, {QStringLiteral("y"), frame.y()},
                                                      {QStringLiteral("width"), frame.width()},
                                                      {QStringLiteral("height"), frame.height()}}},
                {QStringLiteral("main"), main},
                {QStringLiteral("key"), key},
                {QStringLiteral("preview"), preview}};
    }
    // Writes raw JSON instead of going through WindowStateFile::write, so a test can also put in
    // entries that its typed form could not hold.
    static void writeFixture(const QJsonArray &entries) {
        NoteTestSupport::writeFile(WindowStateFile::path(), QJsonDocument(entries).toJson());
    }
    // Waits for each activation, so that a series of calls leaves the windows stacked in the order
    // of the calls. A failed ASSERT returns from this helper alone, which is why the caller wraps
    // it in ASSERT_NO_FATAL_FAILURE.
    static void activate(QWidget *window) {
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    }

    static std::unique_ptr<AppDelegate> delegate;
};

std::unique_ptr<AppDelegate> RestoredWindows::delegate;

QStringList urlsOf(const QJsonArray &entries) {
    QStringList urls;
    for (const QJsonValue &value : entries)
        urls.append(QUrl(value[QLatin1String("url")].toString()).fileName());
    return urls;
}

} // namespace

TEST_F(RestoredWindows, NoteWindowsAreWrittenBackmostFirstThenTheMainWindow) {
    widgets().noteListView()->setSelected(note("Main"));
    ASSERT_TRUE(waitUntil([] { return widgets().mainEditor()->note == note("Main"); }));
    NoteViewController *a = open("A");
    NoteViewController *b = open("B");
    // The mode alone: a page needs a real screen.
    b->editorView()->changePreviewState(true);
    NoteViewController *c = open("C");
    for (NoteViewController *window : {a, b, c})
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    // The windows were opened A, B, C but are activated C, B, A. This leaves A in front and C at
    // the back, so the order of opening cannot pass for the stacking order.
    for (NoteViewController *window : {c, b, a})
        ASSERT_NO_FATAL_FAILURE(activate(window->window()));

    delegate->saveWindowsState();
    const QJsonArray entries = written();
    // The positions used below follow from this order: 0 is C, 1 is B in preview, 2 is A with the
    // focus, 3 is the main window.
    EXPECT_EQ(urlsOf(entries), (QStringList{"C.md", "B.md", "A.md", "Main.md"}));
    for (const QJsonValue &value : entries) {
        const QJsonObject object = value.toObject();
        EXPECT_EQ(object.keys(), (QStringList{"frame", "key", "main", "preview", "url"}));
        EXPECT_EQ(object[QLatin1String("frame")].toObject().keys(), (QStringList{"height", "width", "x", "y"}));
    }
    EXPECT_TRUE(entries[1][QLatin1String("preview")].toBool());
    EXPECT_TRUE(entries[2][QLatin1String("key")].toBool()) << "A was activated last";
    EXPECT_FALSE(entries[0][QLatin1String("key")].toBool());
    EXPECT_TRUE(entries[3][QLatin1String("main")].toBool());
    const QRect frame = a->window()->geometry();
    EXPECT_EQ(entries[2][QLatin1String("frame")][QLatin1String("width")].toInt(), frame.width());

    // With the main editor empty, only the note windows.
    c->window()->close();
    ASSERT_TRUE(waitUntil([] { return noteWindows().size() == 2; }));
    widgets().mainEditor()->clear();
    delegate->saveWindowsState();
    const QJsonArray two = written();
    EXPECT_EQ(urlsOf(two), (QStringList{"B.md", "A.md"}));
    for (const QJsonValue &value : two)
        EXPECT_FALSE(value[QLatin1String("main")].toBool());
}

TEST_F(RestoredWindows, TheMainEditorComesFirstThenTheNoteWindowsBackmostFirst) {
    // The starting state is the opposite of what the file asks for: nothing selected, no note
    // shown, and preview on in both the editor and the note. The restore has to change each of
    // these to pass.
    widgets().noteListView()->deselectNotes();
    widgets().mainEditor()->clear();
    widgets().mainEditor()->changePreviewState(true);
    note("Main")->setPreviewState(true);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A has a frame that should come back unchanged. B lies at 90000, far off the screen, so its
    // position has to be replaced while its size of 420 by 300 is kept.
    QJsonArray entries{entry("A", QRect(30, 40, 500, 360), false, true, false),
                       entry("B", QRect(90000, 90000, 420, 300), false, false, false),
                       entry("Main", QRect(0, 0, 1000, 700), true, true, false)};
    // Left out without a word: a note that is gone, a mistyped field, something not an entry.
    QJsonObject gone = entry("C", QRect(0, 0, 300, 300), false, false, false);
    gone[QLatin1String("url")] = QUrl::fromLocalFile(root() + QStringLiteral("/Gone.md")).toString();
    QJsonObject mistyped = entry("C", QRect(0, 0, 300, 300), false, false, false);
    mistyped[QLatin1String("preview")] = QStringLiteral("yes");
    // After the three insertions the array reads gone, A, mistyped, 12, B, Main. The bad entries
    // stand before and between good ones, so a reader that stopped at the first of them would lose
    // the rest.
    entries.prepend(gone);
    entries.insert(2, mistyped);
    entries.insert(3, 12);
    writeFixture(entries);

    AppTestSupport::restoreOpenedWindows(controller());
    // Frames are applied once the windows are up; each is found by its note, the order is checked below.
    ASSERT_TRUE(waitUntil([] {
        const QList<NoteViewController *> windows = noteWindows();
        // A note without a window gives a null rectangle, which equals neither expected frame, so
        // the wait simply goes on.
        const auto frameOf = [&](const char *name) {
            for (const NoteViewController *window : windows) {
                if (window->editorView()->note == note(name))
                    return window->window()->geometry();
            }
            return QRect();
        };
        // A is compared by its whole frame, B by size alone, as its new position depends on the
        // screen.
        return windows.size() == 2 && frameOf("A") == QRect(30, 40, 500, 360) && frameOf("B").size() == QSize(420, 300);
    }));

    ASSERT_EQ(noteWindows().size(), 2);
    // Each comes to the front as it opens: B, in front at the quit, opened last.
    EXPECT_EQ(noteWindows()[0]->editorView()->note, note("B")) << "B opened last";
    EXPECT_EQ(noteWindows()[1]->editorView()->note, note("A"));
    EXPECT_EQ(noteWindows()[1]->window()->geometry(), QRect(30, 40, 500, 360));
    const QRect placed = noteWindows()[0]->window()->geometry();
    EXPECT_TRUE(available.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_EQ(placed.size(), QSize(420, 300));

    // The main editor: preview, the row selected and recorded, then the focus.
    EXPECT_FALSE(widgets().mainEditor()->isPreviewEnabled());
    // The entry's preview value reaches the note as well as the editor; both were switched on at
    // the start.
    EXPECT_FALSE(note("Main")->previewState());
    EXPECT_EQ(widgets().noteListView()->getSelectedNote(), note("Main"));
    EXPECT_EQ(widgets().noteListView()->navigationHistory.history.constLast(), note("Main")->url());
    EXPECT_TRUE(waitUntil([] { return QApplication::activeWindow() == hostOf<MainWindowHost>(controller()).view()->window(); }));
    EXPECT_EQ(QApplication::focusWidget(), widgets().mainEditor());

    EXPECT_TRUE(waitUntil([] { return widgets().mainEditor()->note == note("Main"); }));
    // The canvas fits three pictures: the main window in 880 by 740 at the left, and the note
    // windows in 510 by 360 each from x 900, the lower one starting at y 390.
    QImage shot(1420, 760, QImage::Format_ARGB32);
    shot.fill(Qt::gray);
    {
        // The painter has its own scope so that it has finished with the image before the image is
        // saved.
        QPainter painter(&shot);
        painter.drawPixmap(10, 10, hostOf<MainWindowHost>(controller()).view()->window()->grab().scaled(880, 740, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        painter.drawPixmap(900, 10, noteWindows()[0]->window()->grab().scaled(510, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        painter.drawPixmap(900, 390, noteWindows()[1]->window()->grab().scaled(510, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/restored-windows.png")));
}

TEST_F(RestoredWindows, TheMainEditorsNoteIsShownInTheTurnOfTheFirstListAndTheNoteWindowsWait) {
    widgets().noteListView()->deselectNotes();
    widgets().mainEditor()->clear();
    // The focus starts in the search field, so finding it in the editor afterwards proves that the
    // restore moved it.
    widgets().searchTextField()->setFocus(Qt::OtherFocusReason);
    writeFixture({entry("A", QRect(30, 40, 500, 360), false, false, false), entry("Main", QRect(0, 0, 1000, 700), true, true, false)});

    // No event is processed in between: a key typed as soon as the rows show finds the note
    // shown and the focus where it goes, and takes neither later.
    AppTestSupport::restoreMainWindowNote(controller());
    // These checks come straight after the call, without a wait: one would let queued work run and
    // hide a restore that finishes late.
    EXPECT_EQ(widgets().noteListView()->getSelectedNote(), note("Main"));
    EXPECT_EQ(widgets().mainEditor()->note, note("Main"));
    // Asks the window for its focus widget, which also works while the window is not the active
    // one.
    EXPECT_EQ(widgets().mainEditor()->window()->focusWidget(), widgets().mainEditor());
    EXPECT_TRUE(noteWindows().isEmpty());

    // Puts the focus back in the search field, as a user might, and lets events run: no delayed
    // step of the restore may pull it into the editor again.
    widgets().searchTextField()->setFocus(Qt::OtherFocusReason);
    AppTestSupport::idleFor(50);
    EXPECT_EQ(widgets().searchTextField()->window()->focusWidget(), widgets().searchTextField());
    EXPECT_EQ(widgets().mainEditor()->note, note("Main"));
    // The second stage opens the window of A that the first one left waiting.
    AppTestSupport::restoreOpenedWindows(controller());
    EXPECT_TRUE(waitUntil([] { return noteWindows().size() == 1; }));
}

TEST_F(RestoredWindows, AMainEntryNotKeyActivatesNothingAndABadFileRestoresNothing) {
    // The main entry comes last in the file but does not have the key flag, so the window of A has
    // to remain the active one.
    writeFixture({entry("A", QRect(30, 40, 500, 360), false, true, false), entry("Main", QRect(0, 0, 1000, 700), true, false, false)});
    AppTestSupport::restoreOpenedWindows(controller());
    ASSERT_TRUE(waitUntil([] { return noteWindows().size() == 1 && QApplication::activeWindow() == noteWindows()[0]->window(); }));
    EXPECT_EQ(QApplication::activeWindow(), noteWindows()[0]->window());
    // The windows from the good file must be gone before the loop, which expects to find none.
    closeNoteWindows();

    // Three kinds of bad content: text that is not JSON, valid JSON that is an object instead of
    // an array, and an empty file.
    for (const QByteArray &bad : {QByteArray("not json"), QByteArray(R"({"url": 1})"), QByteArray()}) {
        NoteTestSupport::writeFile(WindowStateFile::path(), bad);
        AppTestSupport::restoreOpenedWindows(controller());
        // Nothing is expected to appear, so there is no condition to wait for; the pause gives a
        // wrongly restored window time to show up.
        AppTestSupport::idleFor(50);
        EXPECT_TRUE(noteWindows().isEmpty()) << bad.constData();
    }
}
