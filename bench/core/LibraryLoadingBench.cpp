/*
 * Measures how long the shared Storage takes to load a generated library from its files, to load
 * it from saved caches, and to reconcile a cache load with the disk. The loading benchmarks empty
 * the registry before each round and time only the calls under test with their own clock. Times
 * are filed under names, and printRatios looks the same names up to print the table. The
 * benchmarks therefore depend on their registration order: the table comes last, and the
 * reconciliation follows the benchmark that saves the caches.
 */
#include "bench/support/BenchLibrary.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// A library of 10,000 notes of about 2 KB in 50 folders: what a start costs from the disk and
// from the caches, against the floor of reading every note file once.
namespace {

using namespace BenchLibrary;

// The start-up load and the folder differences: every folder and note of the library known.
void loadFromDisk() {
    Storage &storage = Storage::shared();
    storage.loadInboxAndTrash();
    storage.getProjectDiffs();
}

// Stage 1 of the start-up: each folder's notes against its files.
void notesDiff() {
    Storage::shared().checkNotesCacheDiffs(false);
}

void saveCaches() {
    Storage::shared().saveProjectsCache();
}

void readEveryNoteOnce(benchmark::State &state) {
    generate();
    for (auto _ : state)
        record(state, "floor", readEveryNote());
}

void coldLoadFromDisk(benchmark::State &state) {
    generate();
    for (auto _ : state) {
        resetRegistry();
        // Registry and cache files both have to go, or the load would start from what an earlier
        // round left behind.
        removeCaches();
        QElapsedTimer clock;
        clock.start();
        loadFromDisk();
        record(state, "disk", elapsed(clock));
        // A load that missed notes would look fast, so the count is checked once the clock has
        // been read: 50 folders of 200 notes must give 10,000.
        if (Storage::shared().noteList().size() != folderCount * notesPerFolder) {
            state.SkipWithError("not every note was loaded");
            break;
        }
    }
}

// With argument 1 every note is read on the thread that loads, one after the other; with 0, side
// by side on the loading threads. The rest of the load runs as it always does.
class LoadingThreads {
public:
    // The thread count is a setting of Storage as a whole, so the old value is kept before any
    // change and put back by the destructor for the benchmarks that follow.
    explicit LoadingThreads(const benchmark::State &state) : m_before(Storage::noteReadingThreadCount()) {
        if (state.range(0) == 1)
            Storage::setNoteReadingThreads(1);
    }
    ~LoadingThreads() { Storage::setNoteReadingThreads(m_before); }
    // With argument 1, "diskText" becomes "diskTextOneThread". printRatios spells these names out,
    // so a changed suffix has to be changed there too.
    static std::string named(const benchmark::State &state, const std::string &name) {
        return state.range(0) == 1 ? name + "OneThread" : name;
    }

private:
    int m_before;
};

void coldLoadWithText(benchmark::State &state) {
    generate();
    const LoadingThreads threads(state);
    for (auto _ : state) {
        resetRegistry();
        removeCaches();
        QElapsedTimer clock;
        clock.start();
        loadFromDisk();
        // This step is what sets "diskText" apart from "disk", which stops after the folder
        // differences.
        notesDiff();
        record(state, LoadingThreads::named(state, "diskText"), elapsed(clock));
    }
}

void loadFromCaches(benchmark::State &state) {
    generate();
    resetRegistry();
    // Starting without caches makes the saved ones come from this full load, whatever ran before.
    removeCaches();
    loadFromDisk();
    notesDiff();
    saveCaches();
    for (auto _ : state) {
        // Needed in the first round too, as the preparation above leaves the registry filled.
        resetRegistry();
        QElapsedTimer clock;
        clock.start();
        Storage::shared().loadInboxAndTrash();
        record(state, "cache", elapsed(clock));
        if (Storage::shared().noteList().size() != folderCount * notesPerFolder) {
            state.SkipWithError("not every note came from the caches");
            break;
        }
    }
}

// Saves no caches of its own: the untimed load at the start of each round reads those that
// loadFromCaches left on the disk.
void reconcileAfterCacheLoad(benchmark::State &state) {
    generate();
    const LoadingThreads threads(state);
    for (auto _ : state) {
        resetRegistry();
        Storage::shared().loadInboxAndTrash();
        QElapsedTimer clock;
        clock.start();
        Storage::shared().getProjectDiffs();
        notesDiff();
        record(state, LoadingThreads::named(state, "reconcile"), elapsed(clock));
        // The second clock starts on a library already reconciled, so "contentOnly" covers the
        // reading of the notes' content alone.
        clock.restart();
        Storage::shared().loadNotesContent();
        keepBest(LoadingThreads::named(state, "contentOnly"), elapsed(clock));
    }
}

void printRatios(benchmark::State &state) {
    // The library expects the state's loop to run to its end, even with nothing to time.
    for (auto _ : state) {
    }
    std::printf("\nLibrary of %d notes in %d folders (best run of each):\n", noteCount, folderCount);
    // Best times are kept in seconds: 0.05 prints as 50.0 ms.
    std::printf("  %-44s %8.1f ms\n", "floor, every note file read once:", best("floor") * 1000.0);
    printFigure("cold load from the disk:", "disk", "<= 2");
    printFigure("cold load from the disk with every text:", "diskText", "<= 3");
    printFigure("  the same, notes read on one thread:", "diskTextOneThread", "<= 5");
    printFigure("load from the caches:", "cache", "<= 0.25");
    printFigure("reconciliation after a cache load:", "reconcile");
    printFigure("  the same, notes read on one thread:", "reconcileOneThread");
    printFigure("then every note's text and tags:", "contentOnly", "<= 3");
    printFigure("  the same, notes read on one thread:", "contentOnlyOneThread", "<= 5");
    std::printf("\n");
}

} // namespace

BENCHMARK(readEveryNoteOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(coldLoadFromDisk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// The run on the loading threads comes first, then the one on a single thread.
BENCHMARK(coldLoadWithText)->Arg(0)->Arg(1)->ArgNames({"oneThread"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(loadFromCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(reconcileAfterCacheLoad)->Arg(0)->Arg(1)->ArgNames({"oneThread"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(printRatios)->Iterations(1);
