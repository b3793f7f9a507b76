// One step of the Editor pane's line-width, image-width and line-spacing sliders with the main
// editor and a note window each showing a 1 MB note. Floors from the same run: one styling pass
// over both notes, and one bare relayout of both documents.
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/PreferencesEditorViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

// Each slider step and each floor is timed this many times and the smallest time is kept. The
// round's parity also picks the slider values, so at least two rounds are needed to use both
// values of each pair.
constexpr int rounds = 2;

// The folder is created first because QFile does not make missing directories. A failed open is
// silent here; slide() later stops if either note cannot be found in the storage.
void writeNote(const QString &name) {
    const QString path = StandardFolders::defaultStorageRoot() + u'/' + name;
    QDir().mkpath(StandardFolders::defaultStorageRoot());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(oneMegabyteNote().toUtf8());
}

// Runs the step, then lets the event loop finish what the step queued.
template <typename Step>
double timed(Step step) {
    QElapsedTimer clock;
    clock.start();
    step();
    QCoreApplication::processEvents();
    // The result is in seconds, which is why the report multiplies it by 1e3.
    return BenchLibrary::elapsed(clock);
}

// Both notes are written before the window is made, so that they are on disk when its startup
// stages run. Everything up to the state loop is setup and stays outside the measured times.
void slide(benchmark::State &state) {
    UserDefaultsManagement::setShowWelcome(false);
    writeNote(QStringLiteral("First.md"));
    writeNote(QStringLiteral("Second.md"));

    MainWindowController window;
    ViewController &controller = *window.viewController();
    bool started = false;
    AppTestSupport::onBackgroundStagesFinished(controller, qApp, [&] { started = true; });
    window.window()->resize(1100, 800);
    window.showWindow();
    // The flag is set from a callback, so events have to be pumped here for it to change; each
    // call handles them for at most about 10 ms.
    while (!started)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QString root = StandardFolders::defaultStorageRoot();
    const auto first = Storage::shared().getBy(QUrl::fromLocalFile(root + QStringLiteral("/First.md")));
    const auto second = Storage::shared().getBy(QUrl::fromLocalFile(root + QStringLiteral("/Second.md")));
    if (!first || !second) {
        state.SkipWithError("the notes were not registered");
        return;
    }
    AppTestSupport::hostOf<MainWindowWidgets>(controller).noteListView()->setSelected(first);
    // Selecting the row may not have filled the editor by now, so the note is put in directly if
    // the editor is still without one.
    if (!AppTestSupport::hostOf<MainWindowWidgets>(controller).mainEditor()->note)
        AppTestSupport::hostOf<MainWindowWidgets>(controller).mainEditor()->fill(first, false, false);
    AppTestSupport::hostOf<EditorViewController>(controller).openInNewWindow(second, std::nullopt, false);
    QElapsedTimer waited;
    waited.start();
    // Two conditions must hold before timing: the second editor exists and the main one has its
    // note. After 20 seconds the run is skipped with an error, so a single editor is never
    // measured as two.
    while (AppDelegate::getEditTextViews().size() < 2 || !AppTestSupport::hostOf<MainWindowWidgets>(controller).mainEditor()->note) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (waited.elapsed() > 20'000) {
            state.SkipWithError("the editors did not show the notes");
            return;
        }
    }
    // Drains what opening the notes left queued, which would otherwise be charged to the first
    // timed step.
    QCoreApplication::processEvents();

    PreferencesEditorViewController pane;
    pane.viewDidAppear();
    const QList<EditTextView *> editors = AppDelegate::getEditTextViews();

    // The start values, in seconds, lie far above any real time, so the first std::min always
    // takes the measurement.
    double lineWidth = 1e9, narrowColumn = 1e9, imageWidth = 1e9, lineSpacing = 1e9, styling = 1e9, relayout = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // A Qt slider signals only a changed value, so the numbers alternate. With the narrow
            // step below, this slider is asked for 990, 610, 1000 and 600 in turn, never the same
            // value twice running.
            lineWidth = std::min(lineWidth, timed([&] { pane.lineWidth->setValue(round % 2 ? 1000 : 990); }));
            // Narrower than both editors: the inset changes and the text is laid out again.
            narrowColumn = std::min(narrowColumn, timed([&] { pane.lineWidth->setValue(round % 2 ? 600 : 610); }));
            imageWidth = std::min(imageWidth, timed([&] { pane.imagesWidth->setValue(round % 2 ? 450 : 440); }));
            lineSpacing = std::min(lineSpacing, timed([&] { pane.lineSpacing->setValue(round % 2 ? 4 : 5); }));
            // One sample covers both notes, since a slider step is weighed against the work for
            // two editors.
            styling = std::min(styling, timed([&] {
                for (const auto &note : {first, second}) {
                    AttributedString text = note->content();
                    NotesTextProcessor::highlight(text);
                    benchmark::DoNotOptimize(text.length());
                }
            }));
            relayout = std::min(relayout, timed([&] {
                for (EditTextView *editor : editors) {
                    QTextDocument *document = editor->document();
                    // The whole text is marked dirty, then the size is asked for, because Qt's
                    // standard document layout must finish laying out before it can answer.
                    // Without that request part of the work could be left for later.
                    document->markContentsDirty(0, document->characterCount());
                    benchmark::DoNotOptimize(document->documentLayout()->documentSize());
                }
            }));
        }
    }
    std::printf("\nOne slider step over two editors with a 1 MB note each (best of %d):\n", rounds);
    std::printf("  line width    %8.1f ms: %.2f x one styling pass over both (%.1f ms; target 2x)\n", lineWidth * 1e3,
                lineWidth / styling, styling * 1e3);
    std::printf("  narrow column %8.1f ms: %.2f x the styling pass (target 2x)\n", narrowColumn * 1e3,
                narrowColumn / styling);
    std::printf("  image width   %8.1f ms: %.2f x the styling pass (target 2x)\n", imageWidth * 1e3, imageWidth / styling);
    // Line spacing is compared with the relayout floor, unlike the three widths above, which are
    // compared with styling.
    std::printf("  line spacing  %8.1f ms: %.2f x a bare relayout of both (%.1f ms; target 2x)\n", lineSpacing * 1e3,
                lineSpacing / relayout, relayout * 1e3);
    state.counters["lineWidth_ratio"] = lineWidth / styling;
    state.counters["narrowColumn_ratio"] = narrowColumn / styling;
    state.counters["imageWidth_ratio"] = imageWidth / styling;
    state.counters["lineSpacing_ratio"] = lineSpacing / relayout;
}
// One iteration is enough because slide() repeats the steps itself. The time the library reports
// spans every step and both floors, so the ratio counters are the figures to read.
BENCHMARK(slide)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
