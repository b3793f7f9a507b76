// Rebuilding the note list for a one-letter search: with 2,000 notes registered the rebuild runs
// within the call on the main thread, with 10,000 on the search queue; both from the call to the
// applied list, beside a scan of the notes' pre-folded texts and a stable sort of the hits' dates
// (the registry's own filter and sort printed beside them). Then
// counting the words of a 1 MB note: the main thread's part (copying the text and posting the
// count) beside the whole count until the label shows it.
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "bench/support/BenchLibrary.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int smallCount = 2'000;
constexpr int largeCount = 10'000;
constexpr int rounds = 15;

std::shared_ptr<Project> folder() {
    static const std::shared_ptr<Project> project = [] {
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("refresh-library"));
        auto made = std::make_shared<Project>(QUrl::fromLocalFile(root));
        Storage::shared().insertProject(made);
        return made;
    }();
    return project;
}

// Notes of about 600 characters of words, read and parsed as after the start-up stages, until
// `total` are registered.
void registerNotesUpTo(int total, QRandomGenerator &random) {
    BenchLibrary::registerWordNotes(folder(), static_cast<int>(Storage::shared().noteList().size()), total, random);
}

// One rebuild from the call until its list is applied; the best of `rounds`. Every round starts
// from the full list so that each rebuild changes what the list shows.
double bestRebuild(ViewController &controller) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        AppTestSupport::hostOf<MainWindowWidgets>(controller).searchTextField()->setText(QString());
        AppTestSupport::hostOf<SearchHost>(controller).buildSearchQuery();
        bool ready = false;
        AppTestSupport::hostOf<SearchHost>(controller).updateTable([&] { ready = true; });
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        AppTestSupport::hostOf<MainWindowWidgets>(controller).searchTextField()->setText(QStringLiteral("q"));
        AppTestSupport::hostOf<SearchHost>(controller).buildSearchQuery();
        ready = false;
        QElapsedTimer clock;
        clock.start();
        AppTestSupport::hostOf<SearchHost>(controller).updateTable([&] { ready = true; });
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        best = std::min(best, BenchLibrary::elapsed(clock));
    }
    return best;
}

// The least the rebuild can do: a scan of the notes' texts folded beforehand and a bare stable
// sort of the hits' dates.
double bestFloor() {
    BenchLibrary::FoldedTexts texts;
    for (const std::shared_ptr<Note> &note : Storage::shared().noteList())
        texts.add(note->name(), note->contentString(), note->modifiedLocalAt().toMSecsSinceEpoch());
    double best = 1e9;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, BenchLibrary::scanAndSortFloor(texts, QStringLiteral("q")));
    return best;
}

// The registry's own filter and sort for the same query, to tell the list's part from theirs.
double bestFilterAndSort() {
    Storage &storage = Storage::shared();
    const SearchQuery query = storage.searchQuery();
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const auto sorted = storage.sortNotes(storage.filterNotes(query), nullptr, query);
        benchmark::DoNotOptimize(sorted.size());
        best = std::min(best, BenchLibrary::elapsed(clock));
    }
    return best;
}

void refresh(benchmark::State &state) {
    UserDefaultsManagement::setShowWelcome(false);
    QRandomGenerator random(42);
    registerNotesUpTo(smallCount, random);
    MainWindowController window;
    ViewController &controller = *window.viewController();
    window.window()->resize(1100, 700);
    window.window()->show();
    QCoreApplication::processEvents();

    double small = 0, smallFloor = 0, smallOwn = 0, large = 0, largeFloor = 0, largeOwn = 0;
    for (auto _ : state) {
        small = bestRebuild(controller);
        smallFloor = bestFloor();
        smallOwn = bestFilterAndSort();
        registerNotesUpTo(largeCount, random);
        large = bestRebuild(controller);
        largeFloor = bestFloor();
        largeOwn = bestFilterAndSort();
    }
    std::printf("\nOne-letter search rebuilt through the list (best of %d), against a scan of pre-folded texts\n"
                "and a stable sort of the hits' dates; the registry's own filter and sort beside it:\n",
                rounds);
    std::printf("  %5d notes, on the main thread  %7.2f ms, floor %6.2f ms: %.2f x (target 1.5x); filter and sort %6.2f ms\n",
                smallCount, small * 1e3, smallFloor * 1e3, small / smallFloor, smallOwn * 1e3);
    std::printf("  %5d notes, queued              %7.2f ms, floor %6.2f ms: %.2f x; filter and sort %6.2f ms\n",
                largeCount, large * 1e3, largeFloor * 1e3, large / largeFloor, largeOwn * 1e3);
    state.counters["small_ratio"] = small / smallFloor;
    state.counters["large_ratio"] = large / largeFloor;

    // The counter over a 1 MB note: the call returns once the text is copied and the count is
    // queued; the label shows the result later.
    auto note = Storage::shared().noteList().first();
    QString big;
    while (big.size() < 1'000'000)
        big += BenchLibrary::wordText(random, 4000) + QLatin1Char('\n');
    note->setContent(AttributedString(big));
    double mainPart = 1e9, whole = 1e9;
    for (int round = 0; round < rounds; ++round) {
        AppTestSupport::hostOf<MainWindowWidgets>(controller).counterLabel()->clear();
        QElapsedTimer clock;
        clock.start();
        AppTestSupport::hostOf<MainWindowHost>(controller).updateCounters(note);
        mainPart = std::min(mainPart, BenchLibrary::elapsed(clock));
        while (AppTestSupport::hostOf<MainWindowWidgets>(controller).counterLabel()->text().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        whole = std::min(whole, BenchLibrary::elapsed(clock));
    }
    std::printf("Counting a 1 MB note: main thread %.3f ms, count until shown %.2f ms: %.3f of it (target under 0.05)\n",
                mainPart * 1e3, whole * 1e3, mainPart / whole);
    state.counters["counter_main_share"] = mainPart / whole;
}
BENCHMARK(refresh)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
