#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Project;
class QRandomGenerator;

namespace benchmark {
class State;
}

// A generated library of 10,000 notes of about 2 KB in 50 folders, made once per process and
// set as the storage root, and the bookkeeping the start-up benchmarks share.
namespace BenchLibrary {

constexpr int folderCount = 50;
constexpr int notesPerFolder = 200;
constexpr int noteCount = folderCount * notesPerFolder;

// Makes the library on first use and creates the registry over it.
void generate();
const QString &root();
const QStringList &notePaths();
// The floor the start-up is measured against: seconds to read every note file once.
double readEveryNote();

// Back to the registry a process has right after it was made: the default folder and the
// trash, no notes.
void resetRegistry();
void removeCaches();

// The best seconds per name, for the ratios at the end: a busy machine slows single runs, not
// the best of them.
void keepBest(const std::string &name, double seconds);
double best(const std::string &name);
double elapsed(const QElapsedTimer &clock);
// The iteration's time, kept if it is the best one of `name`.
void record(benchmark::State &state, const std::string &name, double seconds);
// One line of the summary: the best of `name` in milliseconds and against the floor, with the
// target when there is one.
void printFigure(const char *label, const std::string &name, const char *target = nullptr);
// The same against the floor kept under `floor`.
void printFigure(const char *label, const std::string &name, const std::string &floor, const char *target);

// What a search floor reads: every note's name and text folded beforehand, and its date.
struct FoldedTexts {
    std::vector<std::pair<QString, QString>> folded;
    std::vector<qint64> dates;
    void add(const QString &name, const QString &text, qint64 date);
};
// The least a search can do, as the floor of the app's: a scan of the pre-folded texts for the
// folded term, then the hits' dates in a bare stable sort. Seconds; `hits` gets their number.
double scanAndSortFloor(const FoldedTexts &texts, const QString &typed, int *hits = nullptr);

// A note text for the in-memory libraries: common words drawn from `random`, a few with
// accents, until it is at least `length` characters long.
QString wordText(QRandomGenerator &random, qsizetype length = 600);

// Registers in-memory notes "Note <from>.md" … "Note <to - 1>.md" of `folder`, each about 600
// characters of words with a random date, read and parsed as after the start-up stages.
void registerWordNotes(const std::shared_ptr<Project> &folder, int from, int to, QRandomGenerator &random);

}
