// Typing into the search field over 10,000 notes in memory: a one-, two- and three-letter prefix
// and one Backspace, each from the key event to the applied list and the finished completion,
// and the longest stretch the GUI thread stays away from its event loop meanwhile (the largest
// gap between ticks of a zero-interval timer). Floor: a plain substring scan over pre-folded
// texts of the same notes.
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/MainWindowWidgets.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/BenchTiming.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QKeyEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int noteCount = 10'000;

// About 600 characters of words per note, a few with accents, a fixed seed; registered in one
// folder of the library.
void registerNotes() {
    QRandomGenerator random(42);
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("search-library"));
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(root));
    Storage::shared().insertProject(folder);
    BenchLibrary::registerWordNotes(folder, 0, noteCount, random);
}

struct Keystroke {
    double whole = 0;
    double longestBusy = 0;
};

// One key into the field, pressed and let go as the window system delivers it. The keystroke
// lasts until its result step ran; the busy stretches are watched on until the loop has been idle
// for a while, so that the list's layout and painting after it count for this key, not the next.
Keystroke press(SearchTextField &field, Qt::Key key, char letter) {
    constexpr qint64 idleGap = 500'000; // ns
    constexpr int idleTicks = 50;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    qint64 whole = 0;
    int idle = 0;
    const QMetaObject::Connection done = QObject::connect(&field, &SearchTextField::searchResultHandled, &loop,
                                                          [&] { whole = clock.nsecsElapsed(); });
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - lastTick;
        longest = std::max(longest, gap);
        lastTick = now;
        idle = gap < idleGap ? idle + 1 : 0;
        if (whole && idle >= idleTicks)
            loop.quit();
    });
    ticks.start();
    clock.start();
    const QString text = letter ? QString(QChar(letter)) : QString();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &down);
    QApplication::sendEvent(&field, &up);
    loop.exec();
    QObject::disconnect(done);
    return {whole / 1e9, longest / 1e9};
}

void typing(benchmark::State &state) {
    UserDefaultsManagement::setShowWelcome(false);
    registerNotes();
    MainWindowController window;
    ViewController &controller = *window.viewController();
    SearchTextField &field = *AppTestSupport::hostOf<MainWindowWidgets>(controller).searchTextField();
    // The window is shown but not loaded, so no start-up stages touch the registry.
    field.host = mainWindowHost<SearchHost>();
    window.window()->resize(1100, 700);
    window.window()->show();
    window.window()->activateWindow();
    field.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();

    const auto reset = [&] {
        field.clear();
        field.textDidEndEditing();
        AppTestSupport::hostOf<SearchHost>(controller).buildSearchQuery();
        bool listed = false;
        AppTestSupport::hostOf<SearchHost>(controller).updateTable([&] { listed = true; });
        while (!listed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        field.setFocus(Qt::OtherFocusReason);
    };

    const char *labels[] = {"q", "qu", "que", "Backspace"};
    std::vector<Keystroke> best(4, Keystroke{1e9, 1e9});
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        const Keystroke strokes[] = {press(field, Qt::Key_Q, 'q'), press(field, Qt::Key_U, 'u'),
                                     press(field, Qt::Key_E, 'e'), press(field, Qt::Key_Backspace, 0)};
        for (int at = 0; at < 4; ++at) {
            best[at].whole = std::min(best[at].whole, strokes[at].whole);
            best[at].longestBusy = std::min(best[at].longestBusy, strokes[at].longestBusy);
        }
    }

    // The floor: a substring scan over texts folded beforehand, the same notes, for the longest
    // prefix typed.
    std::vector<std::pair<QString, QString>> folded;
    for (const auto &note : Storage::shared().noteList())
        folded.emplace_back(foldForSearch(note->name()), foldForSearch(note->content().string()));
    const QString term = foldForSearch(QStringLiteral("que"));
    qsizetype hits = 0;
    double floor = 1e9;
    for (int round = 0; round < 40; ++round)
        floor = std::min(floor, secondsPerRun([&] {
            hits = 0;
            for (const auto &[name, text] : folded)
                hits += name.contains(term) || text.contains(term);
        }, 3));

    std::printf("\nSearch field over %d notes (best of %lld rounds), floor %.2f ms (%lld hits):\n", noteCount,
                static_cast<long long>(state.iterations()), floor * 1e3, static_cast<long long>(hits));
    for (int at = 0; at < 4; ++at) {
        std::printf("  %-10s keystroke %7.2f ms (%.2f x floor, target 4x)   longest busy %6.2f ms (%.2f x floor, target 1x)\n",
                    labels[at], best[at].whole * 1e3, best[at].whole / floor, best[at].longestBusy * 1e3,
                    best[at].longestBusy / floor);
        state.counters[std::string(labels[at]) + "_ms"] = best[at].whole * 1e3;
        state.counters[std::string(labels[at]) + "_ratio"] = best[at].whole / floor;
        state.counters[std::string(labels[at]) + "_busy_ratio"] = best[at].longestBusy / floor;
    }
    state.counters["floor_ms"] = floor * 1e3;
    field.stopBackgroundWork();
}
BENCHMARK(typing)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace
