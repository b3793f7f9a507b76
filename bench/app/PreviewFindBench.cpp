/*
 * Measures how long a search in a rendered preview page takes compared with a plain script that
 * counts the same term. Both measurements use one page held in a shared static fixture, which is
 * loaded by whichever runs first. Their times are recorded under the names "floor" and "search",
 * and the closing step reads the best of each, prints the ratio and destroys the page. That step
 * therefore has to run last.
 */
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewPage.h"
#include "app/View/MPreviewView.h"
#include "bench/support/PreviewBenchSupport.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/PreviewPage.h"
#include "tests/support/TestEnvironment.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

// One keystroke's search on a 1 MB note's page (a two-letter term, thousands of marks) until its
// answer reaches the counters, against the floor of walking the same text nodes once and
// counting the matches without marking them.
namespace {

using PreviewBenchSupport::bestSeconds;
using PreviewBenchSupport::record;

// The counting script has this term written into its own pattern, so the two must be changed
// together.
const QString term = QStringLiteral("th");

// The container stays null until a benchmark needs it. It is declared after the note, so it is
// destroyed first.
struct Fixture {
    std::shared_ptr<Note> note;
    std::unique_ptr<MPreviewContainerView> container;
    int loads = 0;
    int matches = 0;
};

Fixture &fixture() {
    static Fixture made{PreviewBenchSupport::oneMegabyteNoteOnDisk(), nullptr, 0, 0};
    return made;
}

void ensureContainer() {
    Fixture &shown = fixture();
    if (shown.container)
        return;
    PreviewPage::setMainEditorProvider([] { return std::optional<double>(10); });
    // The load callback keeps a reference to the fixture, which is valid because the fixture is a
    // function-local static.
    shown.container = std::make_unique<MPreviewContainerView>(nullptr, shown.note, [&shown] { ++shown.loads; }, false);
    shown.container->resize(900, 700);
    shown.container->show();
    PreviewBenchSupport::spinUntil([&] { return shown.loads > 0; });
}

void countingWalk(benchmark::State &state) {
    ensureContainer();
    Fixture &shown = fixture();
    // Text inside script and style elements is skipped. With the g flag, match returns every hit
    // in a node, or null for none, hence the test before adding. "The other thing" adds 3, as case
    // is ignored; a term split across two nodes is not counted.
    const QString script =
        QStringLiteral("(function () { var pattern = /th/gi, count = 0;"
                       " var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {"
                       "  acceptNode: function (node) { var p = node.parentElement;"
                       "   return !p || p.tagName === 'SCRIPT' || p.tagName === 'STYLE' ? NodeFilter.FILTER_REJECT"
                       "    : NodeFilter.FILTER_ACCEPT; } });"
                       " for (var node = walker.nextNode(); node; node = walker.nextNode()) {"
                       "  var found = node.nodeValue.match(pattern); if (found) count += found.length; }"
                       " return count; })()");
    for (auto _ : state) {
        bool answered = false;
        const auto begin = std::chrono::steady_clock::now();
        // The answer arrives later through the event loop and is written to locals by reference,
        // so the wait below must stay inside the iteration.
        shown.container->previewView().page()->runJavaScript(script, MPreviewPage::world, [&](const QVariant &value) {
            shown.matches = value.toInt();
            answered = true;
        });
        PreviewBenchSupport::spinUntil([&] { return answered; });
        record(state, "floor", std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}

void keystrokeSearch(benchmark::State &state) {
    ensureContainer();
    Fixture &shown = fixture();
    for (auto _ : state) {
        // -1 stands for "no answer yet". It is set before each search, or the previous total would
        // end the wait at once; a search that finds nothing still ends it, since 0 differs from
        // -1.
        shown.container->totalMatches = -1;
        const auto begin = std::chrono::steady_clock::now();
        shown.container->performSearch(term);
        PreviewBenchSupport::spinUntil([&] { return shown.container->totalMatches != -1; });
        record(state, "search", std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}

// The empty loop is there because the library expects the state to be iterated; nothing is timed.
void printRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    const double floor = bestSeconds()["floor"];
    const double search = bestSeconds()["search"];
    std::printf("\nFind in the page of a 1 MB note, \"%s\": %d matches counted, %d marked (best run of each):\n",
                qPrintable(term), fixture().matches, fixture().container ? fixture().container->totalMatches : 0);
    std::printf("  %-50s %8.1f ms\n", "floor, one walk counting the matches:", floor * 1000.0);
    // A search of 0.2 s over a floor of 0.05 s prints 4.00x; without a recorded floor it prints
    // 0.00x instead of dividing by zero.
    std::printf("  %-50s %8.1f ms  (%.2fx, target 4x)\n\n", "performSearch until its answer:", search * 1000.0,
                floor > 0 ? search / floor : 0.0);
    // Destroys the web view now, not with the static at exit, when the Qt application may already
    // be gone.
    fixture().container.reset();
}

} // namespace

// Benchmarks run in the order they are registered, which puts the report after both measurements.
BENCHMARK(countingWalk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(keystrokeSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(printRatios)->Iterations(1);
