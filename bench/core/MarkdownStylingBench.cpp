#include "bench/support/BenchLibrary.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/AttributedString.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QElapsedTimer>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// The note as the editor holds it: task markers are checkbox characters.
AttributedString loadedNote() {
    AttributedString text(oneMegabyteNote());
    loadTasks(text);
    return text;
}

const AttributedString &styledNote() {
    static const AttributedString styled = [] {
        AttributedString text = loadedNote();
        NotesTextProcessor::highlight(text);
        return text;
    }();
    return styled;
}

// Both figures are the best run of each: a busy machine slows single runs, not the best of them.
void reportAgainst(benchmark::State &state, const char *figure, const char *floor) {
    state.counters[std::string(figure) + "_ms"] = BenchLibrary::best(figure) * 1000;
    state.counters[std::string(floor) + "_ms"] = BenchLibrary::best(floor) * 1000;
    state.counters["ratio"] = BenchLibrary::best(figure) / BenchLibrary::best(floor);
}

// Whole-text styling against cmark-gfm parsing and rendering the same text, in one run.
void BM_WholeTextStylingAgainstCmark(benchmark::State &state) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const AttributedString source = loadedNote();
    const QByteArray utf8 = oneMegabyteNote().toUtf8();
    NotesTextProcessor::getHighlighter();
    for (auto _ : state) {
        AttributedString text = source;
        QElapsedTimer clock;
        clock.start();
        NotesTextProcessor::highlight(text);
        BenchLibrary::keepBest("styling", BenchLibrary::elapsed(clock));
        benchmark::DoNotOptimize(text);
        clock.restart();
        bareCmark(utf8);
        BenchLibrary::keepBest("cmark", BenchLibrary::elapsed(clock));
    }
    reportAgainst(state, "styling", "cmark");
}
BENCHMARK(BM_WholeTextStylingAgainstCmark)->Unit(benchmark::kMillisecond)->Iterations(5);

// The styled note into a text storage (document and every block's formats) against a bare
// QTextDocument taking the same characters.
void BM_TextStorageAgainstPlainDocument(benchmark::State &state) {
    const AttributedString &styled = styledNote();
    for (auto _ : state) {
        QElapsedTimer clock;
        {
            TextStorage storage;
            clock.start();
            storage.setAttributedString(styled);
            BenchLibrary::keepBest("storage", BenchLibrary::elapsed(clock));
        }
        {
            QTextDocument document;
            document.setUndoRedoEnabled(false);
            clock.restart();
            document.setPlainText(styled.string());
            BenchLibrary::keepBest("setPlainText", BenchLibrary::elapsed(clock));
        }
    }
    reportAgainst(state, "storage", "setPlainText");
}
BENCHMARK(BM_TextStorageAgainstPlainDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
