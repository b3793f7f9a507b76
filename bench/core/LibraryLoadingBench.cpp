#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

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

constexpr int folderCount = 50;
constexpr int notesPerFolder = 200;

QString &libraryRoot() {
    static QString root;
    return root;
}

QStringList &notePaths() {
    static QStringList paths;
    return paths;
}

// The best seconds per stage, for the ratios at the end: a busy machine slows single runs, not
// the best of them.
std::map<std::string, double> &best() {
    static std::map<std::string, double> values;
    return values;
}

void keepBest(const std::string &name, double seconds) {
    const auto found = best().find(name);
    if (found == best().end() || seconds < found->second)
        best()[name] = seconds;
}

QByteArray noteText(int folder, int note) {
    QByteArray text = "# Note " + QByteArray::number(folder) + "-" + QByteArray::number(note) + "\n\n";
    text += "Some words about #topic" + QByteArray::number(note % 17) + " and a [link](https://example.org).\n\n";
    while (text.size() < 2000)
        text += "- an item of a list with a few more words in it, as notes have\n";
    return text;
}

void generateLibrary() {
    if (!libraryRoot().isEmpty())
        return;
    libraryRoot() = TestEnvironment::makeTempDir(QStringLiteral("library"));
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString dir = libraryRoot() + QStringLiteral("/Folder %1").arg(folder);
        QDir().mkpath(dir);
        for (int note = 0; note < notesPerFolder; ++note) {
            const QString path = dir + QStringLiteral("/Note %1.md").arg(note);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(noteText(folder, note));
            notePaths().append(path);
        }
    }
    UserDefaultsManagement::setCustomStoragePath(libraryRoot());
    UserDefaultsManagement::setCrashedLastTime(false);
    Storage::shared();
}

// Back to the registry a process has right after it was made: the default folder and the trash,
// no notes.
void resetRegistry() {
    Storage &storage = Storage::shared();
    for (const auto &project : storage.getProjects()) {
        if (!project->isDefault && !project->isTrash)
            storage.removeBy(project);
        project->child.clear();
        project->isNeededCacheValidation = false;
        project->isReadyForCacheSaving = false;
    }
    storage.setNoteList({});
}

void removeCaches() {
    for (const auto &project : Storage::shared().getProjects())
        project->removeCache();
    Storage::shared().removeCachedTree();
}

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

double elapsed(const QElapsedTimer &clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void readEveryNoteOnce(benchmark::State &state) {
    generateLibrary();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 bytes = 0;
        for (const QString &path : notePaths()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
        record(state, "floor", elapsed(clock));
    }
}

void coldLoadFromDisk(benchmark::State &state) {
    generateLibrary();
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
    generateLibrary();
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
    generateLibrary();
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
    generateLibrary();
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
    const double floor = best()["floor"];
    std::printf("\nLibrary of %d notes in %d folders (best run of each):\n", folderCount * notesPerFolder, folderCount);
    std::printf("  floor, every note file read once:          %8.1f ms\n", ms(floor));
    std::printf("  cold load from the disk:                    %8.1f ms  (%.2f x floor, target <= 2)\n",
                ms(best()["disk"]), best()["disk"] / floor);
    std::printf("  cold load from the disk with every text:    %8.1f ms  (%.2f x floor)\n", ms(best()["diskText"]),
                best()["diskText"] / floor);
    std::printf("  load from the caches:                       %8.1f ms  (%.2f x floor, target <= 0.25)\n",
                ms(best()["cache"]), best()["cache"] / floor);
    std::printf("  reconciliation after a cache load:          %8.1f ms  (%.2f x floor)\n", ms(best()["reconcile"]),
                best()["reconcile"] / floor);
    std::printf("  then every note's text and tags:            %8.1f ms  (%.2f x floor)\n\n",
                ms(best()["contentOnly"]), best()["contentOnly"] / floor);
}

} // namespace

BENCHMARK(readEveryNoteOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(coldLoadFromDisk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(coldLoadWithText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(loadFromCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(reconcileAfterCacheLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(printRatios)->Iterations(1);
