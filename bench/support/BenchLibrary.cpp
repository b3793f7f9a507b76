/*
 * Generates the note library on disk, keeps named timings and offers floors for other benchmarks
 * to compare with. generate() writes the files and points the storage at them; readEveryNote() and
 * scanAndSortFloor() time the least work a start-up or a search could do. Timings come in through
 * record() or keepBest(), which store the first and the best value per name in shared maps, and
 * printFigure() turns them into ratios. The word notes are a separate path: they are registered
 * straight in memory, without files.
 */
#include "bench/support/BenchLibrary.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

// Empty until generate() has run, which is how a second call knows to do nothing.
QString g_root;
// Ordered by folder, then note: folder 3, note 7 is at index 3 * 200 + 7 = 607.
QStringList g_notePaths;
std::map<std::string, double> g_best;
// The first time of each name, which the best would hide.
std::map<std::string, double> g_first;

const QStringList words{
    QStringLiteral("meeting"), QStringLiteral("plan"),    QStringLiteral("idea"),     QStringLiteral("garden"),
    QStringLiteral("recipe"),  QStringLiteral("café"),    QStringLiteral("Zürich"),   QStringLiteral("budget"),
    QStringLiteral("travel"),  QStringLiteral("project"), QStringLiteral("reading"),  QStringLiteral("notes"),
    QStringLiteral("weekly"),  QStringLiteral("review"),  QStringLiteral("question"), QStringLiteral("answer"),
    QStringLiteral("the"),     QStringLiteral("and"),     QStringLiteral("with"),     QStringLiteral("from"),
};

QByteArray noteText(int folder, int note) {
    QByteArray text = "# Note " + QByteArray::number(folder) + "-" + QByteArray::number(note) + "\n\n";
    // The remainder spreads the notes over 17 tags, so notes 0 and 17 of a folder share #topic0.
    text += "Some words about #topic" + QByteArray::number(note % 17) + " and a [link](https://example.org).\n\n";
    // A list line has 63 bytes, so a note ends between 2000 and 2062 bytes.
    while (text.size() < 2000)
        text += "- an item of a list with a few more words in it, as notes have\n";
    return text;
}

}

namespace BenchLibrary {

void generate() {
    if (!g_root.isEmpty())
        return;
    g_root = TestEnvironment::makeTempDir(QStringLiteral("library"));
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString dir = g_root + QStringLiteral("/Folder %1").arg(folder);
        QDir().mkpath(dir);
        for (int note = 0; note < notesPerFolder; ++note) {
            const QString path = dir + QStringLiteral("/Note %1.md").arg(note);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(noteText(folder, note));
            g_notePaths.append(path);
        }
    }
    // The path has to be set before the Storage::shared() call below, which creates the registry
    // over it.
    UserDefaultsManagement::setCustomStoragePath(g_root);
    UserDefaultsManagement::setCrashedLastTime(false);
    Storage::shared();
}

const QString &root() {
    return g_root;
}

const QStringList &notePaths() {
    return g_notePaths;
}

double readEveryNote() {
    QElapsedTimer clock;
    clock.start();
    // Summing the sizes and passing the sum to DoNotOptimize keeps the reads from being optimised
    // away.
    qint64 bytes = 0;
    for (const QString &path : g_notePaths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
    return elapsed(clock);
}

void resetRegistry() {
    Storage &storage = Storage::shared();
    for (const auto &project : storage.getProjects()) {
        if (!project->isDefault && !project->isTrash)
            storage.removeBy(project);
        // Done for removed folders as well as the two kinds that stay, so no child or cache flag
        // carries over into the next round.
        project->child.clear();
        project->isNeededCacheValidation = false;
        project->isReadyForCacheSaving = false;
    }
    storage.setNoteList({});
}

// Reaches only the folders registered at the time. After resetRegistry() that leaves out the
// generated ones, so their caches must be removed before it.
void removeCaches() {
    for (const auto &project : Storage::shared().getProjects())
        project->removeCache();
    Storage::shared().removeCachedTree();
}

void keepBest(const std::string &name, double seconds) {
    // try_emplace leaves an existing entry alone. Times of 0.5, 0.3 and 0.4 s thus leave 0.5 as
    // the first and 0.3 as the best.
    g_first.try_emplace(name, seconds);
    const auto found = g_best.find(name);
    if (found == g_best.end() || seconds < found->second)
        g_best[name] = seconds;
}

double best(const std::string &name) {
    const auto found = g_best.find(name);
    return found == g_best.end() ? 0.0 : found->second;
}

// Folds here, outside any timed scan. The two vectors grow together, since the scan pairs them by
// index.
void FoldedTexts::add(const QString &name, const QString &text, qint64 date) {
    folded.emplace_back(foldForSearch(name), foldForSearch(text));
    dates.push_back(date);
}

double scanAndSortFloor(const FoldedTexts &texts, const QString &typed, int *hits) {
    // Folded before the clock starts. A term that folds to nothing is contained in every text and
    // makes them all hits.
    const QString term = foldForSearch(typed);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, int>> keys;
    for (size_t i = 0; i < texts.folded.size(); ++i) {
        const auto &[name, text] = texts.folded[i];
        if (name.contains(term) || text.contains(term))
            keys.emplace_back(texts.dates[i], int(i));
    }
    // Compares dates only, oldest first, and keeps hits of equal date in scan order. Hits 0 and 2
    // with dates 30 and 20 become (20, 2), (30, 0).
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    benchmark::DoNotOptimize(keys.data());
    if (hits)
        *hits = int(keys.size());
    return elapsed(clock);
}

double elapsed(const QElapsedTimer &clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void record(benchmark::State &state, const std::string &name, double seconds) {
    // The benchmark library uses this time only for benchmarks registered with UseManualTime().
    state.SetIterationTime(seconds);
    keepBest(name, seconds);
}

// Compares with the time kept under the name "floor", so a caller must have recorded one under
// exactly that name.
void printFigure(const char *label, const std::string &name, const char *target) {
    printFigure(label, name, "floor", target);
}

void printFigure(const char *label, const std::string &name, const std::string &floorName, const char *target) {
    // best() gives 0.0 for an unknown name, so the floor must be kept first for the quotient to be
    // finite. With a best of 0.3 s and a floor of 0.2 s the line shows 300.0 ms and 1.50 x.
    const double floor = best(floorName);
    const double seconds = best(name);
    // The first round counts too: a person meets it.
    const auto first = g_first.find(name);
    const auto firstFloor = g_first.find(floorName);
    const double firstRatio =
        first == g_first.end() || firstFloor == g_first.end() ? 0.0 : first->second / firstFloor->second;
    if (target)
        std::printf("  %-44s %8.1f ms  (%.2f x floor, first round %.2f x, target %s)\n", label, seconds * 1000.0,
                    seconds / floor, firstRatio, target);
    else
        std::printf("  %-44s %8.1f ms  (%.2f x floor, first round %.2f x)\n", label, seconds * 1000.0, seconds / floor,
                    firstRatio);
}

QString wordText(QRandomGenerator &random, qsizetype length) {
    QString text;
    // The longest word plus its space has 9 characters, so the default length gives 600 to 608,
    // always ending in a space.
    while (text.size() < length)
        text += words.at(random.bounded(int(words.size()))) + u' ';
    return text;
}

void registerWordNotes(const std::shared_ptr<Project> &folder, int from, int to, QRandomGenerator &random) {
    QList<std::shared_ptr<Note>> notes;
    // `to` is excluded: 0 and 200 make notes 0 to 199, and adjoining ranges do not overlap.
    for (int n = from; n < to; ++n) {
        // The date is drawn before the words. Changing the order of the draws would give other
        // notes for the same seed.
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'600'000'000 + random.bounded(100'000'000));
        auto note = std::make_shared<Note>(appendingPathComponent(folder->url, QStringLiteral("Note %1.md").arg(n)),
                                           folder, modified);
        const QString text = wordText(random);
        note->setContent(AttributedString(text));
        // Cuts at the first space from index 20 on, so the title is made of whole words and has 20
        // to 28 characters.
        note->setTitle(text.left(text.indexOf(u' ', 20)));
        note->setIsLoaded(true);
        note->setPreviewInfo(note->readPreviewInfo());
        notes.append(note);
    }
    Storage::shared().add(notes);
}

}
