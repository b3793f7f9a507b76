#include "app/MainWindow.h"
#include "app/Helpers/TerminationSignals.h"
#include "core/Business/Storage.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[]) {
    // The web view's sandbox cannot start as root; only then is it turned off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quirnel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quirnel"));
    QApplication::setDesktopFileName(QStringLiteral("quirnel"));

    // Unlocked copies of encrypted notes that a previous run left behind (it may have died).
    Storage::removeTempEncryptionDirectory();

    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app, &QApplication::quit);

    MainWindow window;
    window.show();
    return app.exec();
}
