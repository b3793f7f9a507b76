/*
 * Measures the sidebar's tag work in a real main window that prepare loads once and keeps in
 * g_window for all the benchmarks. prepare also tags the notes and selects one folder, g_folder,
 * whose tag rows the timed functions collect, rebuild or prune. Times go to record under a key,
 * and printRatios reads them back with best. It also destroys the window, so it has to stay the
 * last one registered.
 */
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "bench/support/BenchLibrary.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The sidebar's tag rows over the 10,000-note library, its notes given 500 distinct tags
// nested up to three levels: the rows a selected folder rebuilds, and the pruning after 100
// notes left the list, beside the floor of collecting the folder's distinct tags from the
// library's note list.
namespace {

using namespace BenchLibrary;

constexpr int distinctTags = 500;
constexpr int tagsPerNote = 3;
constexpr int leavingNotes = 100;

std::unique_ptr<MainWindowController> g_window;
std::shared_ptr<Project> g_folder;

// top0 … top19, top0/mid0 … top19/mid4, then three-level tags below them, 500 in all.
QStringList tagNames() {
    QStringList names;
    for (int top = 0; top < 20; ++top)
        names.append(QStringLiteral("top%1").arg(top));
    for (int top = 0; top < 20; ++top) {
        for (int mid = 0; mid < 5; ++mid)
            names.append(QStringLiteral("top%1/mid%2").arg(top).arg(mid));
    }
    // The first two loops give 20 + 100 names, so this one adds 380. Each hundred leaves visits
    // every top/mid pair once before the leaf number goes up, so no name repeats: leaf 0 is
    // top0/mid0/leaf0, leaf 100 is top0/mid0/leaf1, and the last, 379, is top19/mid3/leaf3.
    for (int leaf = 0; names.size() < distinctTags; ++leaf)
        names.append(QStringLiteral("top%1/mid%2/leaf%3").arg(leaf % 20).arg(leaf / 20 % 5).arg(leaf / 100));
    return names;
}

void runUntil(QEventLoop &loop, int limitMilliseconds) {
    // The loop is the timer's context object, so a timer still pending when the loop is destroyed
    // goes with it. The caller can't tell a timeout from an early quit and needs a flag of its own
    // for that.
    QTimer::singleShot(limitMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

SidebarOutlineView &outline() {
    return *AppTestSupport::hostOf<MainWindowWidgets>(*g_window->viewController()).sidebarView();
}

// The window over the library, loaded, its notes tagged, one folder selected.
bool prepare() {
    if (g_window)
        return true;
    generate();
    UserDefaultsManagement::setShowWelcome(false);
    g_window = std::make_unique<MainWindowController>();
    ViewController *controller = g_window->viewController();
    bool finished = false;
    {
        QEventLoop loop;
        // Hooked up before the window is shown, so that the end of the stages can't be missed.
        AppTestSupport::onBackgroundStagesFinished(*controller, &loop, [&] {
            finished = true;
            loop.quit();
        });
        g_window->window()->resize(1100, 700);
        g_window->showWindow();
        runUntil(loop, 120000);
    }
    if (!finished || !AppTestSupport::hostOf<SidebarHost>(AppTestSupport::mainViewController()).isSidebarShown())
        return false;

    const QStringList names = tagNames();
    int at = 0;
    for (const auto &note : Storage::shared().noteList()) {
        QStringList tags;
        // The steps 131 and 262 keep a note's three tags different, and 7 shares no factor with
        // 500, so any 500 notes in a row use every tag. Note 0 gets names 0, 131 and 262: top0,
        // top11/mid0/leaf0 and top2/mid2/leaf1.
        for (int i = 0; i < tagsPerNote; ++i)
            tags.append(names.at((at * 7 + i * 131) % distinctTags));
        note->setTags(tags);
        ++at;
    }
    g_folder = Storage::shared().getProjectBy(QUrl::fromLocalFile(root() + QStringLiteral("/Folder 7")));
    if (!g_folder)
        return false;
    SidebarModel &model = outline().sidebarModel();
    outline().selectRowIndexes(QModelIndexList{model.indexOf(*g_folder)}, false);
    // Nothing else quits this loop, so it runs the full 200 ms and gives work queued by the
    // selection time to finish before anything is timed.
    QEventLoop settle;
    runUntil(settle, 200);
    return outline().getSidebarProjects().has_value();
}

QSet<QString> folderTags() {
    QSet<QString> found;
    // Walks the notes of the whole library, not just the folder's, and compares folders by URL.
    // Notes without a project are passed over.
    for (const auto &note : Storage::shared().noteList()) {
        const std::shared_ptr<Project> project = note->project();
        if (project && project->url == g_folder->url) {
            for (const QString &tag : note->tags())
                found.insert(tag);
        }
    }
    return found;
}

void collectFloor(benchmark::State &state) {
    if (!prepare()) {
        // SkipWithError only marks the run as failed; the return is what keeps the code below from
        // using a window that isn't ready.
        state.SkipWithError("the window did not load");
        return;
    }
    qsizetype count = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QSet<QString> tags = folderTags();
        record(state, "floor", elapsed(clock));
        count = tags.size();
    }
    state.counters["tags"] = static_cast<double>(count);
}

void rebuildFolderTags(benchmark::State &state) {
    if (!prepare()) {
        state.SkipWithError("the window did not load");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        outline().loadAllTags();
        record(state, "rebuild", elapsed(clock));
    }
    int rows = 0;
    // Only entries that hold a tag count, each adding 1; other kinds of sidebar entry add 0.
    for (const SidebarEntry &entry : *outline().sidebarItems())
        rows += std::holds_alternative<std::shared_ptr<QRTag>>(entry);
    state.counters["topLevelRows"] = rows;
}

// 100 of the folder's notes go from the library and the list, as a deletion leaves them.
void pruneLeavingNotes(benchmark::State &state) {
    if (!prepare()) {
        state.SkipWithError("the window did not load");
        return;
    }
    NotesTableView &list = *AppTestSupport::hostOf<MainWindowWidgets>(*g_window->viewController()).noteListView();
    Storage &storage = Storage::shared();
    // Copies taken once before the loop, so that every pass removes the same notes and can put the
    // full list back in its first order.
    const QList<std::shared_ptr<Note>> listed = list.getNoteList();
    const QList<std::shared_ptr<Note>> leaving = listed.mid(0, leavingNotes);
    const QList<std::shared_ptr<Note>> staying = listed.mid(leavingNotes);
    for (auto _ : state) {
        // The pass before pruned the rows, so they are built anew, untimed, to give removeTags the
        // same work each time.
        outline().loadAllTags();
        // The notes leave both the library and the list before the clock starts: removeTags is
        // timed on the state that a deletion leaves behind.
        storage.removeBy(leaving);
        list.setNoteList(staying);
        QElapsedTimer clock;
        clock.start();
        outline().removeTags(leaving);
        record(state, "prune", elapsed(clock));
        storage.add(leaving);
        list.setNoteList(listed);
    }
    // Brings back the rows that the last pass pruned.
    outline().loadAllTags();
    // The real number, which would be below 100 if the folder listed fewer notes.
    state.counters["leaving"] = static_cast<double>(leaving.size());
}

void printRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nSidebar tags on %d notes in %d folders, %d distinct tags (best run of each):\n", noteCount,
                folderCount, distinctTags);
    std::printf("  %-48s %8.3f ms\n", "floor, a folder's distinct tags into a set:", best("floor") * 1000.0);
    printFigure("selected folder's tag rows rebuilt:", "rebuild", "floor", "<= 3");
    printFigure("tags of 100 notes that left the list pruned:", "prune", "floor", "<= 2");
    std::printf("\n");
    // Destroys the window here rather than with the other globals at program exit.
    g_window.reset();
}

} // namespace

BENCHMARK(collectFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(rebuildFolderTags)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(pruneLeavingNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(printRatios)->Iterations(1);
