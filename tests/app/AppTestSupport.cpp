#include "tests/app/AppTestSupport.h"

#include "app/ViewController.h"

namespace AppTestSupport {

ViewController &mainViewController() {
    return *ViewController::shared();
}

ViewController *viewControllerOf(SidebarHost *host) {
    return dynamic_cast<ViewController *>(host);
}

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
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationWillFinishLaunching();
    if (!delegate.applicationDidFinishLaunching())
        return false;
    bool loaded = false;
    const QObject context;
    QObject::connect(ViewController::shared(), &ViewController::backgroundStagesFinished, &context,
                     [&loaded] { loaded = true; });
    return waitUntil([&] { return loaded; });
}

}
