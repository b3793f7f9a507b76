#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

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

// A note text for the in-memory libraries: common words drawn from `random`, a few with
// accents, until it is at least `length` characters long.
QString wordText(QRandomGenerator &random, qsizetype length = 600);

// Registers in-memory notes "Note <from>.md" … "Note <to - 1>.md" of `folder`, each about 600
// characters of words with a random date, read and parsed as after the start-up stages.
void registerWordNotes(const std::shared_ptr<Project> &folder, int from, int to, QRandomGenerator &random);

}
