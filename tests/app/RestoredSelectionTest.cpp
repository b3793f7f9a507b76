// The note the main window showed at the last quit is shown again after a start from the
// caches, also when it lies in a folder whose notes come in after the first list.
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/RestoredSelectionSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using AppTestSupport::waitUntil;

namespace {

// A run of the app itself in this test's home, through every start-up stage and a clean quit:
// it leaves the caches that the next start reads.
void runOnceToLeaveCaches() {
    QProcess app;
    app.setProgram(QStringLiteral(QUIRNEL_APP_BIN));
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start();
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray output;
    ASSERT_TRUE(waitUntil([&] {
        output += app.readAll();
        return output.contains("4. git history cached") || app.state() == QProcess::NotRunning;
    }, 60000)) << output.constData();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 30000));
    output += app.readAll();
    ASSERT_TRUE(output.trimmed().endsWith("Termination end, crash status: false")) << output.constData();
}

}

TEST(RestoredSelection, ANestedNoteOfACachedLibraryIsSelectedAgain) {
    using namespace RestoredSelectionSupport;
    writeLibrary();
    UserDefaultsManagement::setShowWelcome(false);
    runOnceToLeaveCaches();
    ASSERT_FALSE(QDir(QDir::homePath() + QStringLiteral("/.cache")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    expectRestored(deepNote(), QStringLiteral("restored-selection-cached.png"));
}
