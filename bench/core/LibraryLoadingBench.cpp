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
#include <map>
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
    for (const auto &project : Storage::shared().getProjects())
        project->checkNotesCacheDiff(false);
}

void saveCaches() {
    Storage::shared().saveProjectsCache();
}

void record(benchmark::State &state, const std::string &name, double seconds) {
    state.SetIterationTime(seconds);
    keepBest(name, seconds);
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
        removeCaches();
        QElapsedTimer clock;
        clock.start();
        loadFromDisk();
        record(state, "disk", elapsed(clock));
        if (Storage::shared().noteList().size() != folderCount * notesPerFolder) {
            state.SkipWithError("not every note was loaded");
            break;
        }
    }
}

void coldLoadWithText(benchmark::State &state) {
    generate();
    for (auto _ : state) {
        resetRegistry();
        removeCaches();
        QElapsedTimer clock;
        clock.start();
        loadFromDisk();
        notesDiff();
        record(state, "diskText", elapsed(clock));
    }
}

void loadFromCaches(benchmark::State &state) {
    generate();
    resetRegistry();
    removeCaches();
    loadFromDisk();
    notesDiff();
    saveCaches();
    for (auto _ : state) {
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

void reconcileAfterCacheLoad(benchmark::State &state) {
    generate();
    for (auto _ : state) {
        resetRegistry();
        Storage::shared().loadInboxAndTrash();
        QElapsedTimer clock;
        clock.start();
        Storage::shared().getProjectDiffs();
        notesDiff();
        record(state, "reconcile", elapsed(clock));
        clock.restart();
        Storage::shared().loadNotesContent();
        keepBest("contentOnly", elapsed(clock));
    }
}

void printRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    const auto ms = [](double seconds) { return seconds * 1000.0; };
    const double floor = best("floor");
    std::printf("\nLibrary of %d notes in %d folders (best run of each):\n", folderCount * notesPerFolder, folderCount);
    std::printf("  floor, every note file read once:          %8.1f ms\n", ms(floor));
    std::printf("  cold load from the disk:                    %8.1f ms  (%.2f x floor, target <= 2)\n",
                ms(best("disk")), best("disk") / floor);
    std::printf("  cold load from the disk with every text:    %8.1f ms  (%.2f x floor)\n", ms(best("diskText")),
                best("diskText") / floor);
    std::printf("  load from the caches:                       %8.1f ms  (%.2f x floor, target <= 0.25)\n",
                ms(best("cache")), best("cache") / floor);
    std::printf("  reconciliation after a cache load:          %8.1f ms  (%.2f x floor)\n", ms(best("reconcile")),
                best("reconcile") / floor);
    std::printf("  then every note's text and tags:            %8.1f ms  (%.2f x floor)\n\n",
                ms(best("contentOnly")), best("contentOnly") / floor);
}

} // namespace

BENCHMARK(readEveryNoteOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(coldLoadFromDisk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(coldLoadWithText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(loadFromCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(reconcileAfterCacheLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(printRatios)->Iterations(1);
