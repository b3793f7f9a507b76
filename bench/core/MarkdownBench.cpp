/*
 * Measures the Markdown work on a one-megabyte note: finding code blocks, converting task markers
 * in both directions, and rendering HTML, with bare cmark as the floor for rendering. The last
 * benchmark times renderer and floor in turn within the same loop, so that a change in the
 * machine's load touches both sides of the ratio.
 */
#include "bench/support/MarkdownFixtures.h"
#include "core/AttributedString.h"
#include "core/Business/MarkdownRendering.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/UserDefaultsManagement.h"

#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_FindCodeBlocks(benchmark::State &state) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const AttributedString text(oneMegabyteNote());
    qsizetype blocks = 0;
    for (auto _ : state)
        blocks = CodeBlockDetector::shared().findCodeBlocks(text).size();
    state.counters["blocks"] = static_cast<double>(blocks);
    // The text's size counts UTF-16 units of two bytes each, so 1,000,000 units are reported as
    // 2,000,000 bytes.
    state.SetBytesProcessed(state.iterations() * oneMegabyteNote().size() * 2);
}
BENCHMARK(BM_FindCodeBlocks)->Unit(benchmark::kMillisecond);

void BM_LoadTasks(benchmark::State &state) {
    const AttributedString source(oneMegabyteNote());
    for (auto _ : state) {
        state.PauseTiming();
        // loadTasks changes the text in place, so each round needs an unconverted copy, made while
        // the timer is paused.
        AttributedString text = source;
        state.ResumeTiming();
        loadTasks(text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LoadTasks)->Unit(benchmark::kMillisecond);

void BM_UnloadTasks(benchmark::State &state) {
    AttributedString loaded(oneMegabyteNote());
    loadTasks(loaded);
    for (auto _ : state)
        benchmark::DoNotOptimize(unloadTasks(loaded));
}
BENCHMARK(BM_UnloadTasks)->Unit(benchmark::kMillisecond);

void BM_RenderMarkdownHTML(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(renderMarkdownHTML(oneMegabyteNote(), true, true));
}
BENCHMARK(BM_RenderMarkdownHTML)->Unit(benchmark::kMillisecond);

void BM_BareCmarkFloor(benchmark::State &state) {
    // Converted ahead of the loop, so the floor does not pay for the UTF-8 encoding.
    const QByteArray utf8 = oneMegabyteNote().toUtf8();
    for (auto _ : state)
        bareCmark(utf8);
}
BENCHMARK(BM_BareCmarkFloor)->Unit(benchmark::kMillisecond);

// Both side by side in one run, with their ratio.
void BM_RenderAgainstFloor(benchmark::State &state) {
    const QByteArray utf8 = oneMegabyteNote().toUtf8();
    qint64 renderNs = 0;
    qint64 floorNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(renderMarkdownHTML(oneMegabyteNote(), true, true));
        renderNs += timer.nsecsElapsed();
        timer.restart();
        bareCmark(utf8);
        floorNs += timer.nsecsElapsed();
    }
    // Sums become averages in milliseconds: 60,000,000 ns over 3 iterations give 20 ms. The ratio
    // needs no division by the iterations, since both sums cover the same number.
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = static_cast<double>(renderNs) / n / 1e6;
    state.counters["floor_ms"] = static_cast<double>(floorNs) / n / 1e6;
    state.counters["ratio"] = floorNs > 0 ? static_cast<double>(renderNs) / static_cast<double>(floorNs) : 0;
}
BENCHMARK(BM_RenderAgainstFloor)->Unit(benchmark::kMillisecond);

}
