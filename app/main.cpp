#include "app/AppDelegate.h"
#include "app/Helpers/BundleInfo.h"
#include "app/Helpers/LaunchArguments.h"
#include "app/Helpers/TerminationSignals.h"
#include "app/Helpers/WebViewScene.h"
#include "app/View/PreviewSchemeHandler.h"
#include "core/Business/Storage.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[]) {
    // The web view's sandbox cannot start as root; only then is it turned off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // The engine fixes its URL schemes and its way of drawing when it starts.
    PreviewSchemeHandler::registerScheme();
    WebViewScene::useSoftwareDrawing();
    QApplication app(argc, argv);
    WebViewScene::applicationMade();
    QApplication::setApplicationName(QStringLiteral("Quirnel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quirnel"));
    QApplication::setApplicationVersion(BundleInfo::main().shortVersion);
    QApplication::setDesktopFileName(QStringLiteral("quirnel"));

    // Before any setting is read: a later launch only hands over what it was asked to open.
    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstance instance;
    switch (instance.claim(LaunchArguments::absolute(arguments, QDir::currentPath()))) {
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::failed:
        std::fputs("Quirnel is running but does not answer.\n", stderr);
        return 1;
    case SingleInstance::Role::primary:
        break;
    }

    // Unlocked copies and other temporary files a previous run may have left behind when it died.
    PrivateTempFolder::removeStaleContents();
    Storage::removeTempEncryptionDirectory();

    AppDelegate delegate(&instance);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate, &AppDelegate::anotherLaunch);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app, &QApplication::quit);
    QObject::connect(&app, &QApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);

    delegate.applicationWillFinishLaunching();
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    if (!arguments.isEmpty())
        delegate.openArguments(arguments, QDir::currentPath());
    return QApplication::exec();
}
