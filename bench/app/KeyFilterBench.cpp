// Typing into the main window's focused editor with the window-wide key filter installed, beside
// the same presses without it: 10,000 letters per run, delivered through the window as the window
// system does (shortcut override, then the press), runs interleaved, median of five each.
#include "app/Helpers/KeyDownMonitor.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "bench/support/BenchLibrary.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/KeyStroke.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int presses = 10'000;
constexpr int runs = 5;

// Returns the seconds for the whole batch, releases and the closing event drain included, so
// callers compare totals and not single presses.
double typeLetters(QWindow *window) {
    static const Qt::Key letters[] = {Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_F, Qt::Key_J, Qt::Key_K, Qt::Key_L};
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < presses; ++n) {
        // A word break now and then keeps the paragraph short, as typing does.
        const Qt::Key key = n % 40 == 39 ? Qt::Key_Return : letters[n % 7];
        // Presses 39, 79 and so on carry the carriage return, so 250 of the 10,000 break the line
        // and 9,750 insert a letter.
        QTest::sendKeyEvent(QTest::Press, window, key, key == Qt::Key_Return ? QStringLiteral("\r") : QString(QChar(u'a' + (n % 7))), {});
        QTest::sendKeyEvent(QTest::Release, window, key, QString(), {});
    }
    // Work the presses only queued, such as repaints, is run before the clock is read; otherwise
    // it would spill into the next run's setup.
    QCoreApplication::processEvents();
    return BenchLibrary::elapsed(clock);
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with five
// runs the result is index 2, the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void typing(benchmark::State &state) {
    UserDefaultsManagement::setShowWelcome(false);
    const QString path = StandardFolders::defaultStorageRoot() + QStringLiteral("/Typed.md");
    // The folder has to exist first, since opening a QFile for writing does not create missing
    // directories.
    QDir().mkpath(StandardFolders::defaultStorageRoot());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("# Typed\n\n");
    file.close();

    MainWindowController window;
    ViewController &controller = *window.viewController();
    bool started = false;
    const QObject context;
    // Connected before the window is shown, so the end of the stages cannot slip by before anyone
    // listens. The wait below has no time limit and ends only through this flag.
    AppTestSupport::onBackgroundStagesFinished(controller, &context, [&] { started = true; });
    window.window()->resize(1100, 700);
    window.showWindow();
    while (!started)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window.window()->activateWindow();
    const auto note = Storage::shared().getBy(QUrl::fromLocalFile(path));
    if (!note) {
        state.SkipWithError("the note was not registered");
        return;
    }
    EditTextView &editor = *AppTestSupport::hostOf<MainWindowWidgets>(controller).mainEditor();

    KeyDownMonitor monitor([&](const KeyStroke &stroke) { return AppTestSupport::keyDown(controller, stroke); });
    std::vector<double> with, without;
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            for (const bool filtered : {true, false}) {
                // Every run starts from the same short text, so no run types into what the one
                // before it left.
                note->setContent(AttributedString(QStringLiteral("# Typed\n\n")));
                editor.fill(note, false, true);
                editor.setFocus(Qt::OtherFocusReason);
                editor.moveCursor(QTextCursor::End);
                QCoreApplication::processEvents();
                if (filtered)
                    qApp->installEventFilter(&monitor);
                const double seconds = typeLetters(window.window()->windowHandle());
                // Runs after unfiltered passes too, where Qt ignores it, so the filter is never
                // still installed when the next pass begins.
                qApp->removeEventFilter(&monitor);
                (filtered ? with : without).push_back(seconds);
            }
        }
    }
    const double filtered = median(with), plain = median(without);
    std::printf("\n%d key presses into the editor, median of %d: with the key filter %.1f ms, without %.1f ms: %.3f x "
                "(target 1.2x)\n",
                presses, runs, filtered * 1e3, plain * 1e3, filtered / plain);
    state.counters["ratio"] = filtered / plain;
}
// One iteration is enough, as its body already makes ten timed runs, 100,000 presses in all.
BENCHMARK(typing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
