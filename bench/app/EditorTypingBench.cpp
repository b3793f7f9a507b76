#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/ExposedWindow.h"
#include "bench/support/MarkdownFixtures.h"
#include "bench/support/TypedKey.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The editor over the 1 MB note: `fill` until the first paint, beside a plain text edit taking
// the same text and painting it; one key typed halfway through, from the key event until the
// viewport is painted, beside the same key in that plain text edit.
namespace {

using namespace BenchLibrary;

constexpr QSize editorSize(900, 800);

std::shared_ptr<Note> bigNote() {
    static std::shared_ptr<Note> note = [] {
        const QString folder = TestEnvironment::makeTempDir(QStringLiteral("editor-typing"));
        QFile file(folder + QStringLiteral("/Big.md"));
        if (file.open(QIODevice::WriteOnly))
            file.write(oneMegabyteNote().toUtf8());
        file.close();
        const auto project = std::make_shared<Project>(QUrl::fromLocalFile(folder));
        return std::make_shared<Note>(QUrl::fromLocalFile(file.fileName()), project);
    }();
    return note;
}

// An editor as a window holds it: its own controller, set up as a note window sets it up.
struct Editor {
    Editor() {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        view.resize(editorSize);
        view.initTextStorage();
        view.editorViewController = &controller;
        controller.setEditorView(&view);
        view.configure();
        waitUntilExposed(view);
    }
    EditorViewController controller;
    EditTextView view;
};

void paint(QAbstractScrollArea &area) {
    area.viewport()->repaint();
}

void BM_FillToFirstPaint(benchmark::State &state) {
    const std::shared_ptr<Note> note = bigNote();
    note->load(true);
    for (auto _ : state) {
        Editor editor;
        QElapsedTimer clock;
        clock.start();
        editor.view.fill(note, false, false);
        paint(editor.view);
        keepBest("fill", elapsed(clock));

        QPlainTextEdit plain;
        plain.resize(editorSize);
        waitUntilExposed(plain);
        clock.restart();
        plain.setPlainText(note->contentString());
        paint(plain);
        keepBest("fillFloor", elapsed(clock));
    }
    state.counters["ms"] = best("fill") * 1000;
    state.counters["ratio"] = best("fill") / best("fillFloor");
}
BENCHMARK(BM_FillToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeyHalfway(benchmark::State &state) {
    const std::shared_ptr<Note> note = bigNote();
    Editor editor;
    editor.view.fill(note, false, false);
    // The key lands in styled text, as it does once the note has been open a moment.
    while (editor.view.isStylingInParts())
        QApplication::processEvents();
    QPlainTextEdit plain;
    plain.resize(editorSize);
    plain.setPlainText(note->contentString());
    waitUntilExposed(plain);

    const qsizetype at = note->contentString().indexOf(QStringLiteral("Some text"), note->contentString().size() / 2) + 4;
    for (QAbstractScrollArea *area : {static_cast<QAbstractScrollArea *>(&editor.view), static_cast<QAbstractScrollArea *>(&plain)}) {
        area->setFocus();
        area->show();
    }
    editor.view.setSelectedRange(TextRange(at, 0));
    editor.view.ensureCursorVisible();
    QTextCursor caret = plain.textCursor();
    caret.setPosition(int(at));
    plain.setTextCursor(caret);
    plain.ensureCursorVisible();
    paint(editor.view);
    paint(plain);

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        typeKey(editor.view);
        paint(editor.view);
        keepBest("key", elapsed(clock));

        clock.restart();
        typeKey(plain);
        paint(plain);
        keepBest("keyFloor", elapsed(clock));
    }
    state.counters["ms"] = best("key") * 1000;
    state.counters["ratio"] = best("key") / best("keyFloor");
}
BENCHMARK(BM_KeyHalfway)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    printFigure("fill to first paint", "fill", "fillFloor", "<= 4x");
    printFigure("one key at 50% to painted viewport", "key", "keyFloor", "< 4 ms, <= 5x");
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
