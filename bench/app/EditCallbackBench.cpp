#include "app/MainWindowController.h"
#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QColor>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>

// One keystroke's edit callback on the 1 MB note in an editor set up as the main window's (the
// one whose fills mark search hits), with 200 search marks in the text and without, beside the
// note's save of the same text alone. The writer is held in its pause meanwhile, so no write
// competes with the figures.
namespace {

using namespace BenchLibrary;
namespace Key = AttributedStringKey;

constexpr int marks = 200;

class WriterHold {
public:
    WriterHold() {
        Storage::shared().setWriterPause([this] {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    ~WriterHold() {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().setWriterPause({});
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

struct Window {
    Window() {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        const QString folder = TestEnvironment::makeTempDir(QStringLiteral("edit-callback"));
        QFile file(folder + QStringLiteral("/Big.md"));
        if (file.open(QIODevice::WriteOnly))
            file.write(oneMegabyteNote().toUtf8());
        file.close();
        note = std::make_shared<Note>(QUrl::fromLocalFile(file.fileName()), std::make_shared<Project>(QUrl::fromLocalFile(folder)));
        // Set up as the main window sets up its editor: only its fills mark search hits.
        editor.resize(900, 800);
        editor.initTextStorage();
        editor.editorViewController = &controller;
        controller.setEditorView(&editor);
        editor.configure();
        controller.initView();
        editor.show();
        editor.fill(note, false, false);
        // All of the note styled, as it is once it has been open a moment.
        while (editor.isStylingInParts())
            QCoreApplication::processEvents();
    }
    TextStorage &text() { return *editor.textStorage(); }
    // As the search field marks its hits, spread over the text.
    void mark() {
        TextStorage &storage = text();
        storage.beginEditing();
        const qsizetype step = storage.length() / marks;
        for (int i = 0; i < marks; ++i) {
            const TextRange hit(i * step, 4);
            storage.addAttribute(Key::highlight, QVariant::fromValue(nullptr), hit);
            storage.addAttribute(Key::backgroundColor, QColor(Qt::yellow), hit);
        }
        storage.endEditing();
    }

    MainWindowController main;
    EditorViewController controller;
    EditTextView editor;
    std::shared_ptr<Note> note;
};

void callback(benchmark::State &state, bool marked, const std::string &name) {
    Window window;
    const WriterHold hold;
    // The first write runs and then holds the writer in its pause.
    window.note->saveAttributed(window.text().attributedString());
    for (auto _ : state) {
        if (marked)
            window.mark();
        QElapsedTimer clock;
        clock.start();
        window.controller.textDidChange();
        keepBest(name, elapsed(clock));

        clock.restart();
        window.note->saveAttributed(window.text().attributedString());
        keepBest(name + "Floor", elapsed(clock));
    }
    state.counters["ms"] = best(name) * 1000;
    state.counters["ratio"] = best(name) / best(name + "Floor");
}

void BM_EditCallbackWithMarks(benchmark::State &state) {
    callback(state, true, "marked");
}
BENCHMARK(BM_EditCallbackWithMarks)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_EditCallback(benchmark::State &state) {
    callback(state, false, "plain");
}
BENCHMARK(BM_EditCallback)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    printFigure("edit callback, 200 search marks", "marked", "markedFloor", "<= 2x");
    printFigure("edit callback, no marks", "plain", "plainFloor", "<= 1.2x");
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
