#include "app/AppDelegate.h"
#include "app/MainWindowWidgets.h"
#include "app/View/NotesTableView.h"
#include "bench/support/BenchLibrary.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

// The delegate's start on the 10,000-note library, to a usable window (the first list applied,
// painted and the main loop answering), with and without the caches, and the longest stall of
// the main loop while the background stages run; against the floor of reading every note once.
namespace {

using namespace BenchLibrary;

void prepare() {
    static bool done = false;
    if (done)
        return;
    done = true;
    generate();
    UserDefaultsManagement::setShowWelcome(false);
    // Caches as a clean quit leaves them.
    Storage &storage = Storage::shared();
    resetRegistry();
    storage.loadInboxAndTrash();
    storage.getProjectDiffs();
    for (const auto &project : storage.getProjects())
        project->checkNotesCacheDiff(false);
    storage.saveProjectsCache();
}

// Quits the loop at the first paint of the watched widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QEventLoop &loop) : m_loop(loop) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};

struct WindowStart {
    double usable = 0;
    // Until the list shows every note: without caches the folders come in with stage 0.
    double allListed = 0;
    double longestStall = 0;
    bool complete = false;
};

void runUntil(QEventLoop &loop, int limitMilliseconds) {
    QTimer::singleShot(limitMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

WindowStart startWindow() {
    WindowStart result;
    AppDelegate delegate;
    QElapsedTimer clock;
    clock.start();
    if (!delegate.applicationDidFinishLaunching())
        return result;
    ViewController *controller = &AppTestSupport::mainViewController();

    bool listed = false;
    bool finished = false;
    {
        QEventLoop loop;
        AppTestSupport::onFirstListApplied(*controller, &loop, [&] {
            listed = true;
            loop.quit();
        });
        runUntil(loop, 60000);
    }
    {
        QEventLoop loop;
        PaintWatch watch(loop);
        AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView()->viewport()->installEventFilter(&watch);
        AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView()->viewport()->update();
        runUntil(loop, 5000);
        AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView()->viewport()->removeEventFilter(&watch);
    }
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    result.usable = elapsed(clock);
    if (AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView()->countNotes() == noteCount)
        result.allListed = result.usable;

    // A tick every millisecond: the longest gap between two is the longest stall.
    QEventLoop loop;
    AppTestSupport::onBackgroundStagesFinished(*controller, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        result.longestStall = std::max(result.longestStall, elapsed(sinceTick));
        sinceTick.restart();
        if (result.allListed == 0 && AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView()->countNotes() == noteCount)
            result.allListed = elapsed(clock);
    });
    ticks.start();
    runUntil(loop, 120000);
    result.longestStall = std::max(result.longestStall, elapsed(sinceTick));
    result.complete = listed && finished && AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView()->countNotes() == noteCount;
    return result;
}

void readEveryNoteOnce(benchmark::State &state) {
    prepare();
    for (auto _ : state)
        record(state, "floor", readEveryNote());
}

void coreCacheLoad(benchmark::State &state) {
    prepare();
    for (auto _ : state) {
        resetRegistry();
        QElapsedTimer clock;
        clock.start();
        Storage::shared().loadInboxAndTrash();
        record(state, "cache", elapsed(clock));
    }
}

// `name` gets the time to a usable window, with "All" added until every note is listed, and
// `stall` the longest stall.
void measureWindow(benchmark::State &state, bool withCaches, const std::string &name, const std::string &stall) {
    prepare();
    for (auto _ : state) {
        resetRegistry();
        if (!withCaches)
            removeCaches();
        const WindowStart start = startWindow();
        if (!start.complete) {
            state.SkipWithError("the window did not list every note");
            break;
        }
        record(state, name, start.usable);
        keepBest(name + "All", start.allListed);
        keepBest(stall, start.longestStall);
    }
}

void windowFromCaches(benchmark::State &state) {
    measureWindow(state, true, "window", "stall");
}

void windowWithoutCaches(benchmark::State &state) {
    measureWindow(state, false, "windowDisk", "stallDisk");
}

void printRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nStart-up on %d notes in %d folders (best run of each):\n", noteCount, folderCount);
    std::printf("  %-44s %8.1f ms\n", "floor, every note file read once:", best("floor") * 1000.0);
    printFigure("core load from the caches:", "cache");
    printFigure("usable window from the caches:", "window", "<= 1");
    printFigure("  ... until it lists every note:", "windowAll");
    printFigure("usable window without caches:", "windowDisk", "<= 2.5");
    printFigure("  ... until it lists every note:", "windowDiskAll");
    printFigure("longest stall in stages 0-3, from caches:", "stall", "< 0.25");
    printFigure("longest stall in stages 0-3, without caches:", "stallDisk", "< 0.25");
    std::printf("\n");
}

} // namespace

BENCHMARK(readEveryNoteOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(coreCacheLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
// The caches are still there: the window runs come in this order.
BENCHMARK(windowFromCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(windowWithoutCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(printRatios)->Iterations(1);
