#pragma once

#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/View/SearchHost.h"
#include "core/Business/FileEventViews.h"
#include "core/Business/SidebarItemType.h"
#include "core/MainQueue.h"
#include "tests/support/PrivateBus.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

class FileSystemEventManager;
class SidebarHost;
class SidebarItem;
class SleepLockEvents;
class ViewController;
struct KeyStroke;

namespace AppTestSupport {

// --- The main window's controller as tests reach it without its class: through the hosts it
// implements (EditorViewController, SearchHost, MainMenuHost, MainWindowWidgets...) and the
// few calls those do not cover. AppTestSupport.cpp instantiates hostOf() for each host. ---
// The main window's controller; the main window exists.
ViewController &mainViewController();
// The sidebar's host when it is a main window's controller; null otherwise.
ViewController *viewControllerOf(SidebarHost *host);
template <class Host>
Host &hostOf(ViewController &controller);
// `slot` runs, while `context` lives, each time the background stages after the first list have run.
QMetaObject::Connection onBackgroundStagesFinished(ViewController &controller, const QObject *context,
                                                   const std::function<void()> &slot);
// `slot` runs, while `context` lives, each time a first list is on screen.
QMetaObject::Connection onFirstListApplied(ViewController &controller, const QObject *context,
                                           const std::function<void()> &slot);

// --- What no host hands out: the controller's start-up steps, internals and limits, for the
// tests that check them. ---
void viewDidLoad(ViewController &controller);
const FileSystemEventManager *fileWatcher(const ViewController &controller);
void configureMainWindowCommands(ViewController &controller);
void restoreSidebar(ViewController &controller);
void restoreMainWindowNote(ViewController &controller);
// Both steps of the start: the main editor's note, then the note windows.
void restoreOpenedWindows(ViewController &controller);
void loadBookmarks(ViewController &controller, const std::optional<QByteArray> &data);
void loadSortBySetting(ViewController &controller);
void cacheGitRepositories(ViewController &controller);
// The window-wide key filter's call: true passes the key on.
bool keyDown(ViewController &controller, const KeyStroke &stroke);
// The notes whose rows wait for the timer after edits, and their updates run now instead.
const QList<std::shared_ptr<Note>> &updateViews(const ViewController &controller);
void updateTableViews(ViewController &controller);
std::shared_ptr<SidebarItem> sidebarItem(const ViewController &controller);
std::optional<SidebarItemType> sidebarType(const ViewController &controller);
void setPublishingTimeout(ViewController &controller, int milliseconds);
// Up to this many notes a rebuild asked for on the main thread happens within the call.
int synchronousRebuildLimit();
// How many notes the background stages style ahead.
int styledAhead();

// What the sleep and lock handlers follow; a test emits its signals as the system would, or
// hands the controller events of its own.
SleepLockEvents &systemEvents(ViewController &controller);
void observeSystemEvents(ViewController &controller, std::unique_ptr<SleepLockEvents> events);
// The editor's state as the first of several sleeps and locks kept it.
bool &isEditorStateLocked(ViewController &controller);
bool &restoreEditorFocusAfterWake(ViewController &controller);
// One sidebar reload, after the delay of `sidebarTimer`.
void reloadSideBar(ViewController &controller);
const QTimer &sidebarTimer(const ViewController &controller);

// Runs the event loop until `done` holds or the time is up; answers `done()`.
inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 20000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Clicks a check box or radio button on its indicator, where a user aims: a box laid out wider
// than its text takes no click beside the text.
inline void clickIndicator(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// For a test that checks something does not happen: runs the event loop for a fixed time. A test
// that waits for something to happen polls for it with waitUntil instead.
inline void idleFor(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits until what was left for the next turns of the event loop has run (queued calls, zero
// timers, window events): a marker goes round the loop a few times, in turn as a queued call and
// as a zero timer. Work set for later stays.
inline bool nextTurnsRan(int turns = 3) {
    const auto left = std::make_shared<int>(2 * turns);
    const auto step = std::make_shared<std::function<void()>>();
    *step = [left, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (--*left <= 0)
            return;
        const auto next = [weak] {
            if (const auto again = weak.lock())
                (*again)();
        };
        if (*left % 2)
            QTimer::singleShot(0, qApp, next);
        else
            MainQueue::async(next);
    };
    (*step)();
    return waitUntil([left] { return *left <= 0; });
}

// Waits until the work queued on the main thread so far has run: a marker queued last runs after it.
inline bool queuedWorkRan() {
    const auto ran = std::make_shared<bool>(false);
    MainQueue::async([ran] { *ran = true; });
    return waitUntil([ran] { return *ran; });
}

// Waits until the list is rebuilt for what the sidebar and the search ask now: after the work
// queued so far on the main thread, a rebuild of its own, which takes over any still on its way.
bool listRebuilt(ViewController &controller);

// Empties the search and the editor as the reset does, and waits until the list is rebuilt for
// that.
bool searchCleared(ViewController &controller);

// Every note window is closed: a closed one leaves the list at once, a deleted one leaves a null.
inline bool noteWindowsClosed() {
    return std::all_of(AppDelegate::noteWindows.cbegin(), AppDelegate::noteWindows.cend(),
                       [](const QPointer<EditorViewController> &window) {
                           return !window || !window->view() || !window->view()->window()->isVisible();
                       });
}

// The private session bus of this test process, started on first use and kept until the process
// ends, as the session bus: GLib ends a process whose session bus goes away, and Qt stays with
// the first one it reached. Empty address when dbus-daemon did not start.
inline const PrivateBus &sessionBus() {
    static const PrivateBus bus;
    static const bool announced =
        !bus.address().isEmpty() && ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8().constData(), 1) == 0;
    static_cast<void>(announced);
    return bus;
}

// Starts the app as main() does, with the termination steps on quit, and waits until the
// background stages after the first list have run.
bool launchUntilLoaded(AppDelegate &delegate);

}
