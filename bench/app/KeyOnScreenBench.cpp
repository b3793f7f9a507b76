#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/MarkdownFixtures.h"
#include "bench/support/OnScreenBench.h"
#include "bench/support/ScreenDriver.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
#include <vector>

// What a person at the screen meets, timed from outside the widgets: keys sent through the X
// server (XTEST) at 5, 50 and 95 % of the 1 MB note, each until the first changed pixel of its
// line on the screen, and the note's opening until its text is on the screen. The app's main
// window (its list, editor, counters, saves and whatever it keeps ready for the preview) is
// measured beside a bare QPlainTextEdit window with the same text, round after round in the
// same run. Needs the xcb platform (under Xvfb: xvfb-run -s "-screen 0 1440x900x24"); on any
// other it says so and measures nothing.
namespace {

using namespace std::chrono_literals;
using Clock = ScreenDriver::Clock;

constexpr int rounds = 15;
constexpr std::array<int, 3> places{5, 50, 95};

using OnScreenBench::first;
using OnScreenBench::median;
using OnScreenBench::sample;
using OnScreenBench::screenRect;
using OnScreenBench::settle;

// The milliseconds from `act` to the first grab of `area` that differs from what it showed before.
std::optional<double> untilChanged(const QRect &area, const std::function<void()> &act) {
    const auto changed = [](const ScreenDriver::Pixels &now, const ScreenDriver::Pixels &before) {
        return now.changedFrom(before) > 0;
    };
    const std::optional<OnScreenBench::Seen> seen = OnScreenBench::untilSeen(area, act, changed, 5s, 0ms);
    if (!seen)
        return std::nullopt;
    return seen->ms;
}

// The caret's line across the text area, on the screen.
QRect caretLine(QAbstractScrollArea &area, const QRect &cursor) {
    QWidget *viewport = area.viewport();
    return screenRect(*viewport, QRect(0, std::max(0, cursor.top() - 2), viewport->width(), cursor.height() + 4));
}

struct Floor {
    Floor() {
        edit.resize(AppTestSupport::hostOf<EditorViewController>(AppTestSupport::mainViewController()).editorView()->viewport()->size());
        edit.move(40, 40);
        edit.show();
        QApplication::setActiveWindow(&edit);
    }
    void open(const QString &text) {
        edit.setPlainText(QString());
        settle(50);
        const QRect area = screenRect(*edit.viewport(), edit.viewport()->rect().adjusted(0, 0, 0, -edit.viewport()->height() / 2));
        if (const auto ms = untilChanged(area, [&] { edit.setPlainText(text); }))
            sample("openFloor", *ms);
    }
    void place(qsizetype at) {
        QTextCursor caret = edit.textCursor();
        caret.setPosition(int(at));
        edit.setTextCursor(caret);
        edit.centerCursor();
    }
    QPlainTextEdit edit;
};

void BM_KeysAndOpening(benchmark::State &state) {
    if (!OnScreenBench::canWatchTheScreen(state))
        return;
    ScreenDriver driver;
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("key-on-screen"));
    writePersonalNote(root, QStringLiteral("Long.md"), oneMegabyteNote());

    AppDelegate delegate;
    const std::shared_ptr<Note> note = OnScreenBench::launchWithNote(delegate, root, QStringLiteral("Long.md"), state);
    if (!note)
        return;
    ViewController *controller = &AppTestSupport::mainViewController();
    EditTextView *editor = AppTestSupport::hostOf<EditorViewController>(*controller).editorView();
    QWidget *window = AppTestSupport::hostOf<EditorViewController>(*controller).view()->window();
    note->load(true);
    const QString text = note->contentString();
    Floor floor;

    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // Opening: from the row's selection to the first text on the screen. The row is
            // selected as a click or an arrow key selects it; select() would add the tenth of a
            // second it waits for a list just made.
            NotesTableView *list = AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView();
            list->deselectNotes();
            window->raise();
            window->activateWindow();
            settle(150);
            const QRect top = screenRect(*editor->viewport(), editor->viewport()->rect().adjusted(0, 0, 0, -editor->viewport()->height() / 2));
            const std::optional<int> row = list->getIndex(note);
            if (!row) {
                state.SkipWithError("the note has no row in the list");
                return;
            }
            if (const auto ms = untilChanged(top, [&] { list->selectRow(*row); }))
                sample("open", *ms);
            while (editor->isStylingInParts())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            floor.open(text);
            // Both settled, as a note is a moment after it opened.
            settle(500);

            for (const int percent : places) {
                const qsizetype at = editor->textStorage()->string().indexOf(u' ', editor->textStorage()->string().size() * percent / 100);
                const std::string name = "key" + std::to_string(percent);

                window->raise();
                window->activateWindow();
                editor->setFocus();
                editor->setSelectedRange(TextRange(at, 0));
                editor->ensureCursorVisible();
                settle(120);
                driver.activate(window->winId());
                settle(30);
                if (const auto ms = untilChanged(caretLine(*editor, editor->cursorRect()), [&] { driver.key(QStringLiteral("x")); }))
                    sample(name, *ms);
                settle(60);
                // The app's save of that key runs in the same process: the floor's key must not
                // meet it.
                Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();

                floor.edit.raise();
                floor.edit.activateWindow();
                floor.edit.setFocus();
                floor.place(at);
                settle(120);
                driver.activate(floor.edit.winId());
                settle(30);
                if (const auto ms = untilChanged(caretLine(floor.edit, floor.edit.cursorRect()), [&] { driver.key(QStringLiteral("x")); }))
                    sample(name + "Floor", *ms);
                settle(60);
            }
        }
    }
    // What was typed is saved before the window goes.
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
}
BENCHMARK(BM_KeysAndOpening)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nOn the screen, medians of %d interleaved rounds (ms, app / bare QPlainTextEdit window):\n", rounds);
    const auto line = [](const char *label, const std::string &name, const char *target) {
        const double app = median(name);
        const double floor = median(name + "Floor");
        const double firstFloor = first(name + "Floor");
        std::printf("  %-34s %8.1f  floor %7.1f  %5.2fx  (first round %.2fx; target %s)\n", label, app, floor,
                    floor > 0 ? app / floor : 0.0, firstFloor > 0 ? first(name) / firstFloor : 0.0, target);
    };
    line("key at 5 % to its pixels", "key5", "<= 3x");
    line("key at 50 % to its pixels", "key50", "<= 3x");
    line("key at 95 % to its pixels", "key95", "<= 3x");
    line("open to first text drawn", "open", "<= 5x");
    std::printf("\n");
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
