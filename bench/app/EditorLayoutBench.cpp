#include "app/View/LayoutManager.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/ExposedWindow.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

// The editor's layout on the 1 MB note in a text edit, against a plain text edit holding the
// same text (its layout ignores block formats, so it is as cheap as a layout gets): a keystroke
// with the repaint of the viewport, the first layout and paint, and a page of scrolling.
namespace {

using BenchLibrary::best;
using BenchLibrary::keepBest;

const QSize viewportSize(900, 700);

double seconds(const QElapsedTimer &clock) {
    return BenchLibrary::elapsed(clock);
}

void report(benchmark::State &state, const std::string &figure, const std::string &floor) {
    state.counters["ms"] = best(figure) * 1000;
    state.counters["floor_ms"] = best(floor) * 1000;
    state.counters["ratio"] = best(figure) / best(floor);
}

const AttributedString &styledNote() {
    static const AttributedString styled = [] {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        AttributedString text(oneMegabyteNote());
        loadTasks(text);
        NotesTextProcessor::highlight(text);
        return text;
    }();
    return styled;
}

// The note in an editor kept styled by its pipeline, and the same text in a plain text edit.
struct Editors {
    Editors() : note(std::make_shared<Note>(QStringLiteral("bench"))) {
        note->setContent(styledNote());
        processor.setNoteProvider([this] { return note; });
        storage.setDelegate(&processor);
        layout = LayoutManager::install(storage);
        layout->setProcessor(&processor);
        layout->setTextContainerInset(QSizeF(20, 10));
        storage.document()->setDefaultFont(UserDefaultsManagement::noteFont());
        storage.setAttributedString(styledNote());
        editor.setDocument(storage.document());
        editor.resize(viewportSize);
        waitUntilExposed(editor);
        plain.setFont(UserDefaultsManagement::noteFont());
        plain.setPlainText(storage.string());
        plain.resize(viewportSize);
        waitUntilExposed(plain);
        QCoreApplication::processEvents();
    }
    ~Editors() { editor.setDocument(nullptr); }

    std::shared_ptr<Note> note;
    TextStorageProcessor processor;
    TextStorage storage;
    LayoutManager *layout = nullptr;
    QTextEdit editor;
    QPlainTextEdit plain;
};

std::unique_ptr<Editors> &sharedEditors() {
    static std::unique_ptr<Editors> shared;
    return shared;
}

// Made once; gone before the application is, since widgets and fonts need it.
Editors &editors() {
    std::unique_ptr<Editors> &shared = sharedEditors();
    if (!shared) {
        shared = std::make_unique<Editors>();
        qAddPostRoutine([] { sharedEditors().reset(); });
    }
    return *shared;
}

template <typename Edit>
void placeCaret(Edit &edit, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    edit.viewport()->repaint();
    QCoreApplication::processEvents();
}

void press(QWidget &widget, int key, const QString &text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &up);
}

// One key and the repaint of the viewport; the key is taken back untimed.
template <typename Edit>
double keystroke(Edit &edit) {
    QElapsedTimer clock;
    clock.start();
    press(edit, Qt::Key_X, QStringLiteral("x"));
    edit.viewport()->repaint();
    const double taken = seconds(clock);
    press(edit, Qt::Key_Backspace, QString());
    edit.viewport()->repaint();
    return taken;
}

void typeAt(benchmark::State &state, double share) {
    Editors &e = editors();
    const std::string name = "type" + std::to_string(int(share * 100));
    const std::string floor = name + "floor";
    const QString &text = e.storage.string();
    const int at = int(text.indexOf(QStringLiteral("Some text"), qsizetype(share * double(text.size()))) + 4);
    placeCaret(e.editor, at);
    placeCaret(e.plain, at);
    const qsizetype laidOut = e.layout->blockLayoutCount();
    for (auto _ : state) {
        keepBest(name, keystroke(e.editor));
        keepBest(floor, keystroke(e.plain));
    }
    report(state, name, floor);
    state.counters["blocks_per_key"] = double(e.layout->blockLayoutCount() - laidOut) / double(2 * state.iterations());
}

BENCHMARK_CAPTURE(typeAt, fivePercent, 0.05)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK_CAPTURE(typeAt, halfway, 0.5)->Unit(benchmark::kMillisecond)->Iterations(60);

// The whole text laid out anew and the top drawn, against the plain edit taking the text.
void BM_FirstLayoutAndPaint(benchmark::State &state) {
    Editors &e = editors();
    placeCaret(e.editor, 0);
    placeCaret(e.plain, 0);
    const QString text = e.storage.string();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        e.layout->refreshLayoutSoftly();
        e.editor.viewport()->repaint();
        keepBest("first", seconds(clock));

        clock.restart();
        e.plain.setPlainText(text);
        e.plain.viewport()->repaint();
        keepBest("firstFloor", seconds(clock));
        QCoreApplication::processEvents();
    }
    report(state, "first", "firstFloor");
}
BENCHMARK(BM_FirstLayoutAndPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with the storage taking the styled note (the editor loading it), for the record.
void BM_LoadIntoStorageAndPaint(benchmark::State &state) {
    TextStorage storage;
    LayoutManager *layout = LayoutManager::install(storage);
    layout->setTextContainerInset(QSizeF(20, 10));
    storage.document()->setDefaultFont(UserDefaultsManagement::noteFont());
    QTextEdit edit;
    edit.setDocument(storage.document());
    edit.resize(viewportSize);
    waitUntilExposed(edit);
    QPlainTextEdit &plain = editors().plain;
    const QString text = styledNote().string();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        storage.setAttributedString(styledNote());
        edit.viewport()->repaint();
        keepBest("load", seconds(clock));

        clock.restart();
        plain.setPlainText(text);
        plain.viewport()->repaint();
        keepBest("loadFloor", seconds(clock));
        QCoreApplication::processEvents();
    }
    report(state, "load", "loadFloor");
    edit.setDocument(nullptr);
}
BENCHMARK(BM_LoadIntoStorageAndPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page down and its repaint, into text not drawn before.
void BM_PageOfScrolling(benchmark::State &state) {
    Editors &e = editors();
    e.layout->refreshLayoutSoftly();
    for (auto _ : state) {
        for (auto *edit : {static_cast<QAbstractScrollArea *>(&e.editor), static_cast<QAbstractScrollArea *>(&e.plain)}) {
            QScrollBar *bar = edit->verticalScrollBar();
            if (bar->value() >= bar->maximum() - bar->pageStep())
                bar->setValue(0);
            QElapsedTimer clock;
            clock.start();
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            edit->viewport()->repaint();
            keepBest(edit == &e.editor ? "scroll" : "scrollFloor", seconds(clock));
            QCoreApplication::processEvents();
        }
    }
    report(state, "scroll", "scrollFloor");
}
BENCHMARK(BM_PageOfScrolling)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
