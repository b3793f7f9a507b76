/*
 * Lets tests drive the main window's controller while knowing its class by name alone: the full
 * definition is included here, and the functions below forward to its members or hand out
 * references to them. hostOf() gives the controller as one of the interfaces it implements. The
 * last three functions start work that ends in later turns of the event loop, then run that loop
 * through waitUntil() until a flag is set, so they answer false when the time runs out.
 */
#include "tests/app/AppTestSupport.h"

#include "app/ViewController.h"

namespace AppTestSupport {

ViewController &mainViewController() {
    return *ViewController::shared();
}

// The cast needs the complete class, which callers do not have. A null host gives null too.
ViewController *viewControllerOf(SidebarHost *host) {
    return dynamic_cast<ViewController *>(host);
}

// The conversion to a base class needs the complete controller, so the body stays here and callers
// link against the instantiations below. A host missing from that list compiles in a test but
// fails to link.
template <class Host>
Host &hostOf(ViewController &controller) {
    return controller;
}

template EditorViewController &hostOf(ViewController &);
template FileEventViews &hostOf(ViewController &);
template MainMenuHost &hostOf(ViewController &);
template MainWindowHost &hostOf(ViewController &);
template MainWindowRequests &hostOf(ViewController &);
template MainWindowWidgets &hostOf(ViewController &);
template NoteListHost &hostOf(ViewController &);
template SearchHost &hostOf(ViewController &);
template SettingsHost &hostOf(ViewController &);
template SidebarHost &hostOf(ViewController &);

QMetaObject::Connection onBackgroundStagesFinished(ViewController &controller, const QObject *context,
                                                   const std::function<void()> &slot) {
    return QObject::connect(&controller, &ViewController::backgroundStagesFinished, context, slot);
}

QMetaObject::Connection onFirstListApplied(ViewController &controller, const QObject *context,
                                           const std::function<void()> &slot) {
    return QObject::connect(&controller, &ViewController::firstListApplied, context, slot);
}

void viewDidLoad(ViewController &controller) {
    controller.viewDidLoad();
}

// The controller keeps ownership; the pointer is null while it holds no manager.
const FileSystemEventManager *fileWatcher(const ViewController &controller) {
    return controller.fsManager.get();
}

void configureMainWindowCommands(ViewController &controller) {
    controller.configureMainWindowCommands();
}

void restoreSidebar(ViewController &controller) {
    controller.restoreSidebar();
}

void restoreMainWindowNote(ViewController &controller) {
    controller.restoreMainWindowNote();
}

void restoreOpenedWindows(ViewController &controller) {
    // As the start does: the main editor's note with the first list, the note windows after.
    controller.restoreMainWindowNote();
    controller.restoreOpenedWindows();
}

void loadBookmarks(ViewController &controller, const std::optional<QByteArray> &data) {
    controller.loadBookmarks(data);
}

void loadSortBySetting(ViewController &controller) {
    controller.loadSortBySetting();
}

void cacheGitRepositories(ViewController &controller) {
    controller.cacheGitRepositories();
}

bool keyDown(ViewController &controller, const KeyStroke &stroke) {
    return controller.keyDown(stroke);
}

// A reference to the controller's own list, so a later read through it sees the changes made
// since.
const QList<std::shared_ptr<Note>> &updateViews(const ViewController &controller) {
    return controller.updateViews;
}

void updateTableViews(ViewController &controller) {
    controller.updateTableViews();
}

std::shared_ptr<SidebarItem> sidebarItem(const ViewController &controller) {
    return controller.getSidebarItem();
}

std::optional<SidebarItemType> sidebarType(const ViewController &controller) {
    return controller.getSidebarType();
}

void setPublishingTimeout(ViewController &controller, int milliseconds) {
    controller.publishingTimeout = milliseconds;
}

int synchronousRebuildLimit() {
    return ViewController::synchronousRebuildLimit;
}

int styledAhead() {
    return ViewController::styledAhead;
}

// Dereferenced without a check: the controller must already hold its events.
SleepLockEvents &systemEvents(ViewController &controller) {
    return *controller.sleepLockEvents;
}

void observeSystemEvents(ViewController &controller, std::unique_ptr<SleepLockEvents> events) {
    controller.observeSystemEvents(std::move(events));
}

bool &isEditorStateLocked(ViewController &controller) {
    return controller.isEditorStateLocked;
}

bool &restoreEditorFocusAfterWake(ViewController &controller) {
    return controller.restoreEditorFocusAfterWake;
}

void reloadSideBar(ViewController &controller) {
    controller.reloadSideBar();
}

const QTimer &sidebarTimer(const ViewController &controller) {
    return controller.sidebarTimer;
}

// The rebuild is itself queued, so it starts after the work queued before it. The flag is shared
// because a callback may still arrive after the wait has given up and this frame is gone. If the
// controller is deleted first, the flag stays false and so does the answer.
bool listRebuilt(ViewController &controller) {
    const auto rebuilt = std::make_shared<bool>(false);
    MainQueue::async([controller = QPointer<ViewController>(&controller), rebuilt] {
        if (controller)
            controller->updateTable([rebuilt] { *rebuilt = true; });
    });
    return waitUntil([rebuilt] { return *rebuilt; });
}

bool searchCleared(ViewController &controller) {
    const auto cleaned = std::make_shared<bool>(false);
    controller.cleanSearchAndEditArea(false, [cleaned] { *cleaned = true; });
    return waitUntil([cleaned] { return *cleaned; });
}

bool launchUntilLoaded(AppDelegate &delegate) {
    // Connected before the launch steps, so a quit during them still runs the termination steps.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationWillFinishLaunching();
    if (!delegate.applicationDidFinishLaunching())
        return false;
    bool loaded = false;
    // Declared after `loaded`, so it is destroyed first and drops the connection before the flag
    // its lambda refers to goes. The connection is made after the launch call, so the signal has
    // to come in a later turn of the loop.
    const QObject context;
    QObject::connect(ViewController::shared(), &ViewController::backgroundStagesFinished, &context,
                     [&loaded] { loaded = true; });
    return waitUntil([&] { return loaded; });
}

}
