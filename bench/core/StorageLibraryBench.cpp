// A generated library of 10,000 notes in 50 folders: registering, sorting (by date beside the
// floor of a bare stable sort of the same dates), and filtering for one to three typed letters
// beside the floor of a plain substring scan over pre-folded texts.
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Extensions/UrlPaths.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/BenchTiming.h"
#include "tests/support/TestEnvironment.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int folderCount = 50;
constexpr int notesPerFolder = 200;


struct Library {
    QList<std::shared_ptr<Project>> folders;
    QList<QList<std::shared_ptr<Note>>> notesByFolder;
    QList<std::shared_ptr<Note>> all;
};

// About 600 characters of words per note, a few with accents, a fixed seed.
Library &library() {
    static Library made = [] {
        Library result;
        QRandomGenerator random(42);
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("library"));
        for (int f = 0; f < folderCount; ++f) {
            auto folder = std::make_shared<Project>(QUrl::fromLocalFile(root + QStringLiteral("/Folder %1").arg(f)));
            QList<std::shared_ptr<Note>> notes;
            for (int n = 0; n < notesPerFolder; ++n) {
                const QString name = QStringLiteral("Note %1.md").arg(f * notesPerFolder + n);
                const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'600'000'000 + random.bounded(100'000'000));
                auto note = std::make_shared<Note>(appendingPathComponent(folder->url, name), folder, modified);
                const QString text = BenchLibrary::wordText(random);
                note->setContent(AttributedString(text));
                note->setTitle(text.left(text.indexOf(u' ', 20)));
                note->setIsPinned(random.bounded(50) == 0);
                notes.append(note);
                result.all.append(note);
            }
            result.folders.append(folder);
            result.notesByFolder.append(notes);
        }
        return result;
    }();
    return made;
}

void registerLibrary() {
    Storage &storage = Storage::shared();
    for (const auto &notes : library().notesByFolder)
        storage.add(notes);
}

void registering(benchmark::State &state) {
    Storage &storage = Storage::shared();
    library();
    for (auto _ : state) {
        state.PauseTiming();
        storage.setNoteList({});
        state.ResumeTiming();
        registerLibrary();
    }
    state.counters["notes"] = double(storage.getNextId());
}
BENCHMARK(registering)->Unit(benchmark::kMillisecond);

void sorting(benchmark::State &state) {
    SearchQuery query;
    query.sortBy = state.range(0) ? SortBy::title : SortBy::modificationDate;
    query.sortDirection = SortDirection::desc;
    const auto notes = library().all;
    const auto sort = [&] { benchmark::DoNotOptimize(Storage::shared().sortNotes(notes, nullptr, query)); };
    for (auto _ : state)
        sort();
    if (query.sortBy == SortBy::title)
        return;

    // The floor: a bare stable sort of the same dates, already read as milliseconds, in the
    // same direction.
    std::vector<qint64> keys;
    for (const auto &note : notes)
        keys.push_back(note->modifiedLocalAt().toMSecsSinceEpoch());
    const auto bare = [&] {
        std::vector<qint64> copy = keys;
        std::stable_sort(copy.begin(), copy.end(), std::greater<>());
        benchmark::DoNotOptimize(copy.data());
    };
    // Interleaved rounds, the best of each: a busy machine slows single rounds, not the best.
    double floor = 1e9, sorted = 1e9;
    for (int round = 0; round < 40; ++round) {
        floor = std::min(floor, secondsPerRun(bare, 5));
        sorted = std::min(sorted, secondsPerRun(sort, 5));
    }
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["sort_ms"] = sorted * 1e3;
    state.counters["ratio"] = sorted / floor;
}
BENCHMARK(sorting)->Arg(0)->Arg(1)->ArgNames({"byTitle"})->Unit(benchmark::kMillisecond);

// The whole registered library through the filter for the first letters of "question".
void filtering(benchmark::State &state) {
    Storage &storage = Storage::shared();
    storage.setNoteList({});
    registerLibrary();
    const QString term = QStringLiteral("question").left(state.range(0));
    SearchQuery query;
    query.setType(SidebarItemType::All);
    query.setFilter(term);

    const auto filter = [&] { return storage.filterNotes(query); };
    const double cold = secondsPerRun(filter, 1);
    qsizetype hits = 0;
    for (auto _ : state)
        hits = filter().size();

    // The floor: a substring scan over texts folded beforehand, the same notes in the same order.
    struct Folded {
        QString name;
        QString text;
    };
    std::vector<Folded> folded;
    const double folding = secondsPerRun([&] {
        for (const auto &note : storage.noteList())
            folded.push_back({foldForSearch(note->name()), foldForSearch(note->content().string())});
    }, 1);
    const QString foldedTerm = foldForSearch(term);
    qsizetype floorHits = 0;
    const auto scan = [&] {
        floorHits = 0;
        for (const Folded &f : folded)
            floorHits += f.name.contains(foldedTerm) || f.text.contains(foldedTerm);
    };
    // Interleaved rounds, the best of each: a busy machine slows single rounds, not the best.
    double floor = 1e9, warm = 1e9;
    for (int round = 0; round < 40; ++round) {
        floor = std::min(floor, secondsPerRun(scan, 5));
        warm = std::min(warm, secondsPerRun(filter, 5));
    }

    state.counters["hits"] = double(hits);
    state.counters["floorHits"] = double(floorHits);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["filter_ms"] = warm * 1e3;
    state.counters["cold_ms"] = cold * 1e3;
    state.counters["fold_ms"] = folding * 1e3;
    state.counters["ratio"] = warm / floor;
}
BENCHMARK(filtering)->DenseRange(1, 3)->ArgNames({"letters"})->Unit(benchmark::kMillisecond);

} // namespace
