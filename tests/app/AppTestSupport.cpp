#include "tests/app/AppTestSupport.h"

#include "app/ViewController.h"

namespace AppTestSupport {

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
