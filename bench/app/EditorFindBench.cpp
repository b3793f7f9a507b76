#include "app/View/EditTextView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/BigNoteEditor.h"
#include "core/TextStorage.h"

#include <QElapsedTimer>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The editor's find over the 1 MB note: marking every match of a two-letter term as it is
// typed, against the floor of one case-insensitive scan counting the same matches; then the
// repaint after it, which is given only the marks in sight.
namespace {

using namespace BenchLibrary;

const QString term = QStringLiteral("th");

struct Editor : BigNoteEditor {
    Editor() : BigNoteEditor(QStringLiteral("editor-find")) { view->performTextFinderAction(1); }
};

Editor &editor() {
    return madeUntilQuit<Editor>();
}

qsizetype matches = 0;
qsizetype marks = 0;

void BM_ScanFloor(benchmark::State &state) {
    const QString &text = editor().view->textStorage()->string();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qsizetype count = 0;
        for (qsizetype at = QStringView(text).indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
             at = QStringView(text).indexOf(term, at + term.size(), Qt::CaseInsensitive))
            ++count;
        record(state, "floor", elapsed(clock));
        matches = count;
    }
}
BENCHMARK(BM_ScanFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The second letter, typed after the first: the marks of "t" go, those of "th" come.
void BM_MarkWhileTyping(benchmark::State &state) {
    EditTextView &view = *editor().view;
    for (auto _ : state) {
        view.findTermChanged(term.left(1));
        QElapsedTimer clock;
        clock.start();
        view.findTermChanged(term);
        record(state, "mark", elapsed(clock));
    }
    marks = view.extraSelections().size();
}
BENCHMARK(BM_MarkWhileTyping)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_RepaintWithMarks(benchmark::State &state) {
    EditTextView &view = *editor().view;
    view.findTermChanged(term);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        (void)view.viewport()->grab();
        record(state, "repaint", elapsed(clock));
    }
    view.findTermChanged(QString());
    QElapsedTimer clock;
    for (int i = 0; i < 5; ++i) {
        clock.start();
        (void)view.viewport()->grab();
        keepBest("repaintFloor", elapsed(clock));
    }
}
BENCHMARK(BM_RepaintWithMarks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nFind \"%s\" in the editor of a 1 MB note: %lld matches, %lld marks handed to the view\n",
                qPrintable(term), static_cast<long long>(matches), static_cast<long long>(marks));
    printFigure("marking every match as the term is typed", "mark", "floor", "<= 3x");
    printFigure("repaint with the marks in sight", "repaint", "repaintFloor", nullptr);
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
