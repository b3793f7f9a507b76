#include "app/View/MPreviewPage.h"
#include "app/View/MPreviewView.h"
#include "bench/support/MarkdownFixtures.h"
#include "bench/support/PreviewBenchSupport.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/PreviewPage.h"
#include "tests/support/TestEnvironment.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

// A 1 MB note's page shown anew (rendered, filled in, served and loaded to its end) against the
// floor of a bare QWebEngineView loading cmark-gfm's bare HTML of the same note from a file
// beside it (so its pictures are found as the page's are), in the same run; the same finished
// page loaded again through the scheme handler is shown too.
namespace {

using PreviewBenchSupport::bestSeconds;
using PreviewBenchSupport::record;

struct Fixture {
    std::shared_ptr<Note> note;
    std::unique_ptr<MPreviewView> view;
    int loads = 0;
};

Fixture &fixture() {
    static Fixture made{PreviewBenchSupport::oneMegabyteNoteOnDisk(), nullptr, 0};
    return made;
}

// Seconds from `start` to the next finished page load.
template <typename Start>
double timeToLoad(Fixture &shown, Start start) {
    const int before = shown.loads;
    const auto begin = std::chrono::steady_clock::now();
    start();
    PreviewBenchSupport::spinUntil([&] { return shown.loads > before; });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void ensureView() {
    Fixture &shown = fixture();
    if (shown.view)
        return;
    PreviewPage::setMainEditorProvider([] { return std::optional<double>(10); });
    timeToLoad(shown, [&] {
        shown.view = std::make_unique<MPreviewView>(nullptr, shown.note, [&shown] { ++shown.loads; }, false);
        shown.view->resize(900, 700);
        shown.view->show();
    });
}

void servedPageLoad(benchmark::State &state) {
    ensureView();
    Fixture &shown = fixture();
    for (auto _ : state)
        record(state, "floor", timeToLoad(shown, [&] { shown.view->previewPage().load(shown.view->pageUrl()); }));
}

void bareCmarkPageLoad(benchmark::State &state) {
    Fixture &shown = fixture();
    const QString path = shown.note->project()->url.toLocalFile() + QStringLiteral("/bare.html");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bareCmarkHtml(shown.note->contentString().toUtf8())) < 0)
        std::abort();
    file.close();
    QWebEngineView bare;
    bare.resize(900, 700);
    bare.show();
    int loads = 0;
    QObject::connect(&bare, &QWebEngineView::loadFinished, [&loads] { ++loads; });
    for (auto _ : state) {
        const int before = loads;
        const auto begin = std::chrono::steady_clock::now();
        bare.load(QUrl::fromLocalFile(path));
        PreviewBenchSupport::spinUntil([&] { return loads > before; });
        record(state, "bare", std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}

void noteLoadForced(benchmark::State &state) {
    ensureView();
    Fixture &shown = fixture();
    for (auto _ : state)
        record(state, "load", timeToLoad(shown, [&] { shown.view->load(shown.note, true); }));
}

void printRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    const double served = bestSeconds()["floor"];
    const double bare = bestSeconds()["bare"];
    const double load = bestSeconds()["load"];
    std::printf("\nPreview of a 1 MB note (best run of each):\n");
    std::printf("  %-50s %8.1f ms\n", "floor, a bare view with bare cmark-gfm HTML:", bare * 1000.0);
    std::printf("  %-50s %8.1f ms  (%.2fx)\n", "the finished page loaded again through the handler:", served * 1000.0,
                bare > 0 ? served / bare : 0.0);
    std::printf("  %-50s %8.1f ms  (%.2fx, target <= 2x)\n", "load(note, force: true) until loaded:", load * 1000.0,
                bare > 0 ? load / bare : 0.0);
    const double firstBare = PreviewBenchSupport::firstSeconds()["bare"];
    const double firstLoad = PreviewBenchSupport::firstSeconds()["load"];
    std::printf("  %-50s %8.1f ms  (%.2fx the bare view's first load)\n\n", "the first load(note, force: true):",
                firstLoad * 1000.0, firstBare > 0 ? firstLoad / firstBare : 0.0);
    // The view goes before the application and its profile do.
    fixture().view.reset();
}

} // namespace

BENCHMARK(servedPageLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(bareCmarkPageLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(noteLoadForced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(printRatios)->Iterations(1);
