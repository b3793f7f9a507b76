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

// Whole-text styling against cmark-gfm parsing and rendering the same text, in one run.
void BM_WholeTextStylingAgainstCmark(benchmark::State &state) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const AttributedString source = loadedNote();
    const QByteArray utf8 = oneMegabyteNote().toUtf8();
    NotesTextProcessor::getHighlighter();
    qint64 stylingNs = 0;
    qint64 floorNs = 0;
    for (auto _ : state) {
        AttributedString text = source;
        QElapsedTimer timer;
        timer.start();
        NotesTextProcessor::highlight(text);
        stylingNs += timer.nsecsElapsed();
        benchmark::DoNotOptimize(text);
        timer.restart();
        bareCmark(utf8);
        floorNs += timer.nsecsElapsed();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["styling_ms"] = static_cast<double>(stylingNs) / n / 1e6;
    state.counters["cmark_ms"] = static_cast<double>(floorNs) / n / 1e6;
    state.counters["ratio"] = floorNs > 0 ? static_cast<double>(stylingNs) / static_cast<double>(floorNs) : 0;
}
BENCHMARK(BM_WholeTextStylingAgainstCmark)->Unit(benchmark::kMillisecond)->Iterations(3);

// The styled note into a text storage (document and every block's formats) against a bare
// QTextDocument taking the same characters.
void BM_TextStorageAgainstPlainDocument(benchmark::State &state) {
    const AttributedString &styled = styledNote();
    qint64 storageNs = 0;
    qint64 floorNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        {
            TextStorage storage;
            timer.start();
            storage.setAttributedString(styled);
            storageNs += timer.nsecsElapsed();
        }
        {
            QTextDocument document;
            document.setUndoRedoEnabled(false);
            timer.restart();
            document.setPlainText(styled.string());
            floorNs += timer.nsecsElapsed();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["storage_ms"] = static_cast<double>(storageNs) / n / 1e6;
    state.counters["setPlainText_ms"] = static_cast<double>(floorNs) / n / 1e6;
    state.counters["ratio"] = floorNs > 0 ? static_cast<double>(storageNs) / static_cast<double>(floorNs) : 0;
}
BENCHMARK(BM_TextStorageAgainstPlainDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
