#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorScrollView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/ExposedWindow.h"
#include "bench/support/MarkdownFixtures.h"
#include "bench/support/TypedKey.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/TextStorage.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

// Bad input: a 50 MB note (the person-like note many times over), and a 1 MB one for scale,
// opened in the editor: from the fill to its first paint, until all of it is in the document
// and until its styling is done, with the longest the main loop went without a turn meanwhile
// (a tick is asked for every millisecond); then ten keys in a row halfway through, each until
// the viewport is painted, saved as the editor saves typing, and one key after a pause, with
// the longest stall of that pause (when a long note's typing is saved), and ten keys at 5 %.
// Beside them the same fill and keys in a bare QPlainTextEdit holding the same text, whose
// fill is one turn of the loop.
namespace {

using namespace BenchLibrary;

constexpr qsizetype megabyte = 1024 * 1024;
// The bad input, and the ordinary long note beside it for scale.
constexpr std::array<int, 2> sizes{1, 50};

// The longest of ten keys in a row, each until the viewport is painted.
template <typename Editor>
double worstOfKeys(Editor &editor) {
    double worst = 0;
    for (int key = 0; key < 10; ++key) {
        QElapsedTimer clock;
        clock.start();
        typeKey(editor);
        editor.viewport()->repaint();
        worst = std::max(worst, elapsed(clock));
    }
    return worst;
}

void BM_HugeNote(benchmark::State &state) {
    const qsizetype length = state.range(0) * megabyte;
    const std::string size = std::to_string(state.range(0));
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("huge-note"));
    QString text;
    text.reserve(length + megabyte);
    while (text.size() < length)
        text += oneMegabyteNote();
    const QString path = writePersonalNote(folder, QStringLiteral("Huge.md"), text);
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), std::make_shared<Project>(QUrl::fromLocalFile(folder)));
    note->load(true);

    for (auto _ : state) {
        EditorViewController controller;
        EditorScrollView frame;
        frame.resize(900, 800);
        auto *view = new EditTextView(&frame);
        frame.setEditor(view);
        view->initTextStorage();
        view->editorViewController = &controller;
        controller.setEditorView(view);
        view->configure();
        waitUntilExposed(frame);

        // Typing is saved as the editor's controller saves it.
        QObject::connect(view, &EditTextView::textDidChange, view, [view] { view->save(); });

        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, elapsed(sinceTick));
            sinceTick.restart();
        });
        sinceTick.start();
        ticks.start();
        // The fill's own turn counts as a stall.
        view->fill(note, false, false);
        view->viewport()->repaint();
        keepBest(size + "firstPaint", elapsed(clock));
        longest = std::max(longest, elapsed(sinceTick));
        sinceTick.restart();
        bool filled = false;
        while ((view->isStylingInParts() || view->isFillingInParts()) && clock.elapsed() < 600000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!filled && !view->isFillingInParts()) {
                filled = true;
                keepBest(size + "filled", elapsed(clock));
            }
        }
        if (!filled)
            keepBest(size + "filled", elapsed(clock));
        longest = std::max(longest, elapsed(sinceTick));
        keepBest(size + "styled", elapsed(clock));
        keepBest(size + "stall", longest);

        const qsizetype at = view->textStorage()->string().indexOf(u' ', text.size() / 2);
        // As the controller's focusing does in a window showing the note.
        view->setReadOnly(false);
        view->setFocus();
        view->setSelectedRange(TextRange(at, 0));
        view->ensureCursorVisible();
        view->viewport()->repaint();
        const qsizetype before = view->textStorage()->length();
        double worst = 0;
        for (int key = 0; key < 10; ++key) {
            clock.restart();
            typeKey(*view);
            view->viewport()->repaint();
            keepBest(size + "key", elapsed(clock));
            worst = std::max(worst, elapsed(clock));
        }
        keepBest(size + "keyWorst", worst);
        if (view->textStorage()->length() != before + 10)
            state.SkipWithError("the keys did not reach the text");
        // A pause in which the typing is saved, and the write done.
        sinceTick.restart();
        longest = 0;
        clock.restart();
        while (clock.elapsed() < 1500 || note->isBlocked())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ticks.stop();
        keepBest(size + "pauseStall", std::max(longest, elapsed(sinceTick)));
        if (note->contentLength() != view->textStorage()->length())
            state.SkipWithError("the typing was not saved in the pause");
        clock.restart();
        typeKey(*view);
        view->viewport()->repaint();
        keepBest(size + "keyAfterPause", elapsed(clock));
        // Before the middle a key grows the text at its front.
        view->setSelectedRange(TextRange(view->textStorage()->string().indexOf(u' ', text.size() / 20), 0));
        view->ensureCursorVisible();
        view->viewport()->repaint();
        keepBest(size + "keyWorstNearStart", worstOfKeys(*view));
        view->saveTypedNow();
        note->waitForPendingWrite();
    }

    QPlainTextEdit plain;
    plain.resize(900, 800);
    waitUntilExposed(plain);
    QElapsedTimer clock;
    clock.start();
    plain.setPlainText(note->contentString());
    plain.viewport()->repaint();
    keepBest(size + "firstPaintFloor", elapsed(clock));
    QTextCursor caret = plain.textCursor();
    caret.setPosition(int(plain.document()->characterCount() / 2));
    plain.setTextCursor(caret);
    plain.setFocus();
    plain.viewport()->repaint();
    double worst = 0;
    for (int key = 0; key < 10; ++key) {
        clock.restart();
        typeKey(plain);
        plain.viewport()->repaint();
        keepBest(size + "keyFloor", elapsed(clock));
        worst = std::max(worst, elapsed(clock));
    }
    keepBest(size + "keyFloorWorst", worst);
    caret.setPosition(int(plain.document()->characterCount() / 20));
    plain.setTextCursor(caret);
    plain.viewport()->repaint();
    keepBest(size + "keyFloorWorstNearStart", worstOfKeys(plain));
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_HugeNote)->Arg(sizes[0])->Arg(sizes[1])->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    for (const int megabytes : sizes) {
        const std::string size = std::to_string(megabytes);
        std::printf("\nA %d MB note (best of each):\n", megabytes);
        printFigure("fill to first paint", size + "firstPaint", size + "firstPaintFloor", "<= 5x");
        printFigure("fill until all in the document", size + "filled", size + "firstPaintFloor", nullptr);
        std::printf("  %-44s %8.1f ms\n", "fill until styled", best(size + "styled") * 1000.0);
        std::printf("  %-44s %8.1f ms  (target <= 100 ms; the bare editor's fill %.1f ms)\n",
                    "longest main-loop stall while opening", best(size + "stall") * 1000.0,
                    best(size + "firstPaintFloor") * 1000.0);
        printFigure("best key at 50% to painted viewport", size + "key", size + "keyFloor", "<= 3x");
        printFigure("worst of 10 keys in a row", size + "keyWorst", size + "keyFloorWorst", "<= 3x");
        printFigure("one key after a pause", size + "keyAfterPause", size + "keyFloor", "<= 3x");
        printFigure("worst of 10 keys at 5%", size + "keyWorstNearStart", size + "keyFloorWorstNearStart", "<= 3x");
        std::printf("  %-44s %8.1f ms  (target <= 100 ms)\n", "longest main-loop stall in that pause",
                    best(size + "pauseStall") * 1000.0);
    }
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
