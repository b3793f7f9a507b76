#include "core/AttributedString.h"
#include "core/Business/MarkdownRendering.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/UserDefaultsManagement.h"

#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>

namespace {

// About 1 MB of a typical long note: headings, paragraphs with tags and links, task lists,
// tables and fenced code blocks.
const QString &oneMegabyteNote() {
    static const QString text = [] {
        QString note;
        int section = 0;
        while (note.size() < 1024 * 1024) {
            ++section;
            note += QStringLiteral("## Section %1\n\nSome text with a #tag and a [link](https://x.org/%1), "
                                   "**bold** and `code`.\nA second line of the paragraph.\n\n")
                        .arg(section);
            note += QStringLiteral("- [ ] open task %1\n- [x] done task\n- plain item\n\n").arg(section);
            note += QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n");
            note += QStringLiteral("```python\ndef f(x):\n    return x * %1\n```\n\n").arg(section);
        }
        return note;
    }();
    return text;
}

// The floor: cmark-gfm alone, same options and extensions, no text passes.
void bareCmark(const QByteArray &utf8) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
    for (const char *name : {"table", "autolink", "strikethrough", "tasklist"})
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    char *html = cmark_render_html(document, CMARK_OPT_UNSAFE | CMARK_OPT_HARDBREAKS | CMARK_OPT_SOURCEPOS, nullptr);
    benchmark::DoNotOptimize(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
}

void BM_FindCodeBlocks(benchmark::State &state) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const AttributedString text(oneMegabyteNote());
    qsizetype blocks = 0;
    for (auto _ : state)
        blocks = CodeBlockDetector::shared().findCodeBlocks(text).size();
    state.counters["blocks"] = static_cast<double>(blocks);
    state.SetBytesProcessed(state.iterations() * oneMegabyteNote().size() * 2);
}
BENCHMARK(BM_FindCodeBlocks)->Unit(benchmark::kMillisecond);

void BM_LoadTasks(benchmark::State &state) {
    const AttributedString source(oneMegabyteNote());
    for (auto _ : state) {
        state.PauseTiming();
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
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = static_cast<double>(renderNs) / n / 1e6;
    state.counters["floor_ms"] = static_cast<double>(floorNs) / n / 1e6;
    state.counters["ratio"] = floorNs > 0 ? static_cast<double>(renderNs) / static_cast<double>(floorNs) : 0;
}
BENCHMARK(BM_RenderAgainstFloor)->Unit(benchmark::kMillisecond);

}
