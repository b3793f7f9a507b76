// The real main window started by the delegate on a library like a person's: 10,000 notes of 1 to
// 8 KB with tags, code and tasks in nested folders. Each round measures, against floors measured
// in the same round:
// - the rows shown (every note listed and the list painted), with and without the caches, beside
//   a C walk that reads every note file once;
// - the longest stall of the main loop while the start-up stages run, beside the longest gap of
//   an idle loop over the same time (what the machine alone costs);
// - search keystrokes typed as soon as the rows are shown and after the stages finished, the
//   first one included, beside a scan over pre-folded texts of the same notes and a bare stable
//   sort of the hits' keys; for the first key also until the editor shows the note it selected.
//   The key that empties the field scans nothing and lists every note again: its floor is the
//   bare stable sort of every key and a bare list (rows of one height) reset to every note's
//   name, laid out and painted at the note list's size.
// Then the resident memory after every stage finished, each start in a fresh process, for 5,000
// and 10,000 notes. A second library holds 10,000 small notes and one of 50 MB.
// Run it offscreen and on xcb under Xvfb: xvfb-run -a -s "-screen 0 1440x900x24" env
// QT_QPA_PLATFORM=xcb bench_LargeLibraryBench.
#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/PersonalLibrary.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringListModel>
#include <QTimer>

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using BenchLibrary::elapsed;

constexpr int noteCount = 10'000;
constexpr int rounds = 3;
// Typed one after the other: a letter nearly every note holds, then a word few notes hold, then
// Backspace until the field is empty (the first one takes the completion away).
constexpr const char *word = "kalvor";
constexpr int typedLetters = 4;
constexpr int keystrokes = 2 * typedLetters + 1;

// What the floors read: the files' texts and names folded beforehand, and their dates.
struct Library {
    QString root;
    QStringList paths;
    QStringList names;
    BenchLibrary::FoldedTexts texts;
};

Library makeLibrary(const QString &name, int count, bool withHugeNote) {
    Library library;
    library.root = TestEnvironment::makeTempDir(name);
    if (withHugeNote) {
        for (int note = 0; note < count; ++note) {
            const QString path = library.root + QStringLiteral("/Small %1.md").arg(note, 5, 10, QLatin1Char('0'));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(PersonalLibrary::noteText(std::uint32_t(note), 300));
            library.paths.append(path);
        }
        QByteArray huge;
        for (std::uint32_t part = 0; huge.size() < 50 * 1024 * 1024; ++part)
            huge += PersonalLibrary::noteText(900'000 + part, 64 * 1024);
        const QString path = library.root + QStringLiteral("/Huge.md");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(huge);
        library.paths.append(path);
    } else {
        library.paths = PersonalLibrary::write(library.root, count);
    }
    for (const QString &path : library.paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        library.names.append(QFileInfo(path).completeBaseName());
        library.texts.add(library.names.last(), QString::fromUtf8(file.readAll()),
                          QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }
    return library;
}

const Library &personalLibrary() {
    static const Library library = makeLibrary(QStringLiteral("personal"), noteCount, false);
    return library;
}

const Library &hugeNoteLibrary() {
    static const Library library = makeLibrary(QStringLiteral("huge-note"), noteCount, true);
    return library;
}

void useLibrary(const Library &library) {
    UserDefaultsManagement::setShowWelcome(false);
    UserDefaultsManagement::setCrashedLastTime(false);
    UserDefaultsManagement::setCustomStoragePath(library.root);
    Storage::shared();
}

// --- Floors ---

double walkFloor(const Library &library) {
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(PersonalLibrary::walkAndReadEveryFile(library.root));
    return elapsed(clock);
}

// The least a list does to show every note again: a bare list of the notes' names with rows of
// one height (measuring no text), from empty to every row laid out and painted. Made once, as the
// note list is, so that only its first paint pays for the window; hidden between rounds.
struct EveryRowFloor {
    QListView list;
    QStringListModel model;
    EveryRowFloor() {
        list.setUniformItemSizes(true);
        list.setModel(&model);
    }
    double measure(const Library &library, const QSize &size) {
        list.resize(size);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            return 0;
        model.setStringList({});
        list.viewport()->repaint();
        QElapsedTimer clock;
        clock.start();
        model.setStringList(library.names);
        benchmark::DoNotOptimize(list.visualRect(model.index(int(library.names.size()) - 1)));
        list.viewport()->repaint();
        const double seconds = elapsed(clock);
        list.hide();
        return seconds;
    }
};

double searchFloor(const Library &library, const QString &typed, int *hitsOut = nullptr) {
    return BenchLibrary::scanAndSortFloor(library.texts, typed, hitsOut);
}

// A key that leaves the field empty lists every note, and scans nothing.
double keyFloor(const Library &library, const QString &typed, EveryRowFloor &everyRow, const QSize &listSize) {
    const double scanAndSort = searchFloor(library, typed);
    return typed.isEmpty() ? scanAndSort + everyRow.measure(library, listSize) : scanAndSort;
}

// The longest gap between the ticks of an idle loop running for `seconds`.
double idleLoopGap(double seconds) {
    QEventLoop loop;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QElapsedTimer since;
    double longest = 0;
    since.start();
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, elapsed(since));
        since.restart();
    });
    ticks.start();
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

// --- The window ---

// The clock `perf record -k CLOCK_MONOTONIC` stamps its samples with.
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Keystroke {
    double seconds = 0;
    // Until the editor also shows the list's selected note (painted), or the list's time when
    // the key selects none.
    double editor = 0;
    // What the user typed, without the completion.
    QString typed;
};

// One key into the search field, as the window system delivers it: it lasts until the list shows
// the result (the field's result step ran and the list painted after it). With `untilEditor`, for
// a key whose first hit is selected, its editor's figure lasts until that note is painted in the
// editor too.
// Kept apart, so that a profile tells the keystrokes from the rest.
[[gnu::noinline]] Keystroke press(SearchTextField &field, NotesTableView &list, EditTextView &editor, Qt::Key key,
                                  const QString &text, bool untilEditor) {
    QEventLoop loop;
    QElapsedTimer clock;
    bool handled = false;
    double done = 0;
    double editorDone = 0;
    const auto handledConnection = QObject::connect(&field, &SearchTextField::searchResultHandled, &loop, [&] {
        handled = true;
        list.viewport()->update();
    });
    struct PaintAfterResult : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, this, [this] { painted(); });
            return QObject::eventFilter(watched, event);
        }
    } watch;
    PaintAfterResult editorWatch;
    const auto editorShown = [&] { return editor.note == list.getSelectedNote(); };
    editorWatch.painted = [&] {
        if (done > 0 && editorDone == 0 && editorShown()) {
            editorDone = elapsed(clock);
            loop.quit();
        }
    };
    watch.painted = [&] {
        if (handled && done == 0) {
            done = elapsed(clock);
            if (!untilEditor || !list.getSelectedNote()) {
                editorDone = done;
                loop.quit();
            } else {
                editor.viewport()->update();
            }
        }
    };
    list.viewport()->installEventFilter(&watch);
    editor.viewport()->installEventFilter(&editorWatch);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    const double from = monotonicSeconds();
    clock.start();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &down);
    QApplication::sendEvent(&field, &up);
    if (editorDone == 0)
        loop.exec();
    list.viewport()->removeEventFilter(&watch);
    editor.viewport()->removeEventFilter(&editorWatch);
    QObject::disconnect(handledConnection);
    const double seconds = done > 0 ? done : elapsed(clock);
    const double editorSeconds = editorDone > 0 ? editorDone : elapsed(clock);
    if (qEnvironmentVariableIntValue("QUIRNEL_BENCH_STALLS") > 0) {
        std::fprintf(stderr, "key of %.1f ms from %.6f s to %.6f s, the editor's to %.6f s\n", seconds * 1e3, from,
                     from + seconds, from + editorSeconds);
    }
    return {seconds, editorSeconds,
            field.hasSelectedText() ? field.text().left(field.selectionStart()) : field.text()};
}

struct Start {
    QSize listSize;
    double rows = 0;
    double stall = 0;
    double stages = 0;
    std::vector<Keystroke> keys;
    bool complete = false;
};

enum class Typing { afterStages, assoonAsShown, none };

Start startWindow(int expectedNotes, Typing typing) {
    Start result;
    AppDelegate delegate;
    QElapsedTimer clock;
    clock.start();
    if (!delegate.applicationDidFinishLaunching())
        return result;
    ViewController *controller = &AppTestSupport::mainViewController();
    NotesTableView &list = *AppTestSupport::hostOf<MainWindowWidgets>(*controller).noteListView();
    SearchTextField &field = *AppTestSupport::hostOf<MainWindowWidgets>(*controller).searchTextField();
    EditTextView &editor = *AppTestSupport::hostOf<MainWindowWidgets>(*controller).mainEditor();
    MainWindowController::shared()->resize(1200, 800);

    bool finished = false;
    bool typingNow = false;
    QEventLoop *waiting = nullptr;
    const auto finishedConnection = AppTestSupport::onBackgroundStagesFinished(*controller, qApp, [&] {
        finished = true;
        result.stages = elapsed(clock);
        if (waiting)
            waiting->quit();
    });
    // A tick every millisecond: the longest gap between two is the longest stall; a keystroke's
    // own work is timed as the keystroke.
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QElapsedTimer sinceTick;
    sinceTick.start();
    // For a profile: QUIRNEL_BENCH_STALLS=15 prints each stall over 15 ms with the monotonic time
    // it ended at, and each keystroke's span and until when the editor showed its hit.
    const int stallsLongerThan = qEnvironmentVariableIntValue("QUIRNEL_BENCH_STALLS");
    bool painted = false;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!typingNow && !finished) {
            result.stall = std::max(result.stall, elapsed(sinceTick));
            if (stallsLongerThan > 0 && elapsed(sinceTick) * 1e3 > stallsLongerThan) {
                std::fprintf(stderr, "stall of %.1f ms ending at %.6f s\n", elapsed(sinceTick) * 1e3,
                             monotonicSeconds());
            }
        }
        sinceTick.restart();
        if (result.rows == 0 && painted && list.countNotes() == expectedNotes) {
            result.rows = elapsed(clock);
            if (waiting)
                waiting->quit();
        }
    });
    struct Paints : QObject {
        bool *painted;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                *painted = true;
            return QObject::eventFilter(watched, event);
        }
    } paints;
    paints.painted = &painted;
    list.viewport()->installEventFilter(&paints);
    ticks.start();

    const auto waitFor = [&](const std::function<bool()> &done, int limitMilliseconds) {
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(limitMilliseconds, &loop, &QEventLoop::quit);
        if (!done())
            loop.exec();
        waiting = nullptr;
    };
    const auto typeWord = [&] {
        typingNow = true;
        field.setFocus(Qt::OtherFocusReason);
        for (int at = 0; at < typedLetters; ++at) {
            const char letter = word[at];
            result.keys.push_back(
                press(field, list, editor, Qt::Key(Qt::Key_A + (letter - 'a')), QString(QChar(letter)), at == 0));
        }
        // Until the field is empty: without a completion shown the first Backspace takes a letter.
        for (int at = typedLetters; at < keystrokes && !field.text().isEmpty(); ++at)
            result.keys.push_back(press(field, list, editor, Qt::Key_Backspace, QString(), false));
        sinceTick.restart();
        typingNow = false;
    };

    waitFor([&] { return result.rows > 0; }, 120'000);
    if (typing == Typing::assoonAsShown && result.rows > 0)
        typeWord();
    waitFor([&] { return finished; }, 300'000);
    ticks.stop();
    list.viewport()->removeEventFilter(&paints);
    QObject::disconnect(finishedConnection);
    if (typing == Typing::afterStages && finished)
        typeWord();
    result.complete = result.rows > 0 && finished;
    result.listSize = list.size();
    // A clean quit, which leaves the caches for the next start.
    delegate.applicationWillTerminate();
    return result;
}

// --- Figures ---

// Per figure, its time and its floor, one pair per round.
std::map<std::string, std::vector<std::pair<double, double>>> g_figures;
// Per keystroke, the text it left typed.
std::map<std::string, QString> g_typed;

void keep(const std::string &name, double seconds, double floor) {
    g_figures[name].emplace_back(seconds, floor);
}

void print(const char *label, const std::string &name, const char *target) {
    const auto found = g_figures.find(name);
    if (found == g_figures.end() || found->second.empty()) {
        std::printf("  %-50s (not measured)\n", label);
        return;
    }
    std::vector<std::pair<double, double>> runs = found->second;
    const auto ratio = [](const std::pair<double, double> &run) { return run.first / run.second; };
    std::sort(runs.begin(), runs.end(), [&](const auto &a, const auto &b) { return ratio(a) < ratio(b); });
    const auto &median = runs[runs.size() / 2];
    std::printf("  %-50s %9.1f ms  floor %8.1f ms  %6.2f x (worst %.2f x, first round %.2f x; target %s)\n", label,
                median.first * 1e3, median.second * 1e3, ratio(median), ratio(runs.back()),
                ratio(found->second.front()), target);
}

void measureStarts(benchmark::State &state, const Library &library, const std::string &prefix) {
    useLibrary(library);
    const int expected = int(library.paths.size());
    const QString letter = QString(QChar(word[0]));
    int oneLetterHits = 0, wordHits = 0;
    searchFloor(library, letter, &oneLetterHits);
    searchFloor(library, QString::fromLatin1(word, typedLetters), &wordHits);
    std::printf("\n%s: %d notes; \"%c\" fits %d, \"%.*s\" %d\n", prefix.c_str(), expected, word[0], oneLetterHits,
                typedLetters, word, wordHits);

    // For a profile: QUIRNEL_BENCH_ROUNDS=1 QUIRNEL_BENCH_STARTS=caches/after runs one start.
    const int roundCount = qEnvironmentVariableIntValue("QUIRNEL_BENCH_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("QUIRNEL_BENCH_ROUNDS")
                               : rounds;
    const QString only = qEnvironmentVariable("QUIRNEL_BENCH_STARTS");
    EveryRowFloor everyRow;
    for (auto _ : state) {
        for (int round = 0; round < roundCount; ++round) {
            for (const bool caches : {false, true}) {
                for (const Typing typing : {Typing::assoonAsShown, Typing::afterStages}) {
                    const QString name = QString::fromLatin1(caches ? "caches/" : "disk/") +
                                         QString::fromLatin1(typing == Typing::assoonAsShown ? "shown" : "after");
                    if (!only.isEmpty() && !only.split(u',').contains(name))
                        continue;
                    // Before the reset, while the registry still holds every folder of the last
                    // start: each folder's notes cache goes too.
                    if (!caches)
                        BenchLibrary::removeCaches();
                    BenchLibrary::resetRegistry();
                    const double walk = walkFloor(library);
                    const Start start = startWindow(expected, typing);
                    if (!start.complete) {
                        state.SkipWithError("the window did not list every note or the stages did not end");
                        return;
                    }
                    const std::string mode = prefix + (caches ? "/caches" : "/disk");
                    const std::string when = typing == Typing::assoonAsShown ? "/shown" : "/after";
                    keep(mode + "/rows", start.rows, walk);
                    if (typing == Typing::afterStages)
                        keep(mode + "/stall", start.stall, idleLoopGap(std::min(start.stages, 3.0)));
                    for (int at = 0; at < int(start.keys.size()); ++at) {
                        const Keystroke &key = start.keys[size_t(at)];
                        const double floor = keyFloor(library, key.typed, everyRow, start.listSize);
                        keep(mode + when + "/key" + std::to_string(at), key.seconds, floor);
                        keep(mode + when + "/key" + std::to_string(at) + "/editor", key.editor, floor);
                        g_typed[mode + when + "/key" + std::to_string(at)] = key.typed;
                    }
                }
            }
        }
    }

    std::printf("%s (median of %d rounds; each ratio against its own round's floor):\n", prefix.c_str(), roundCount);
    for (const char *mode : {"disk", "caches"}) {
        const std::string base = prefix + "/" + mode;
        const bool disk = std::string(mode) == "disk";
        std::printf(" %s\n", disk ? "without caches" : "from the caches");
        print("rows shown, against the C walk:", base + "/rows", disk ? "<= 4" : "<= 2.5");
        print("longest stall in the stages, against an idle loop:", base + "/stall", "< 50 ms");
        for (const char *when : {"shown", "after"}) {
            for (int at = 0; at < keystrokes; ++at) {
                const QString typed = g_typed[base + "/" + when + "/key" + std::to_string(at)];
                // A letter, or the empty field, lists nearly every note: the list's rebuild counts.
                const bool manyRows = typed.size() <= 1;
                const std::string label = std::string(std::string(when) == "shown" ? "as soon as shown, " : "after the stages, ") +
                                          (at == 0 ? "first key, " : at < typedLetters ? "typed, " : "Backspace, ") +
                                          "\"" + typed.toStdString() + "\":";
                print(label.c_str(), base + "/" + when + "/key" + std::to_string(at), manyRows ? "<= 4" : "<= 2");
                if (at == 0)
                    print("  the same, until the editor shows the first hit:",
                          base + "/" + when + "/key" + std::to_string(at) + "/editor", manyRows ? "<= 4" : "<= 2");
            }
        }
    }
}

// Runs this program again with the benchmark `name` alone and `environment` added, and hands back
// what it printed between its markers.
QByteArray runChild(const QString &name, const std::map<QString, QString> &environment) {
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[key, value] : environment)
        variables.insert(key, value);
    variables.insert(QStringLiteral("QUIRNEL_BENCH_CHILD"), name);
    child.setProcessEnvironment(variables);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^") + name + QStringLiteral("(/|$)")});
    child.waitForFinished(-1);
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype begin = out.indexOf("=== figures\n");
    const qsizetype end = out.indexOf("=== end\n");
    return begin < 0 || end < begin ? QByteArray() : out.mid(begin + 12, end - begin - 12);
}

bool isChild(const char *name) {
    return qgetenv("QUIRNEL_BENCH_CHILD") == name;
}

void personalStarts(benchmark::State &state) {
    measureStarts(state, personalLibrary(), "10,000 notes of 1-8 KB");
}

// In a process of its own: the registry takes its root once.
void hugeNoteStarts(benchmark::State &state) {
    if (!isChild("hugeNoteStarts")) {
        for (auto _ : state)
            std::fputs(runChild(QStringLiteral("hugeNoteStarts"), {}).constData(), stdout);
        return;
    }
    std::printf("=== figures\n");
    measureStarts(state, hugeNoteLibrary(), "10,000 small notes and one of 50 MB");
    std::printf("=== end\n");
    std::fflush(stdout);
}

// --- Memory, each start in a process of its own ---

// For a profile: the mappings with what each keeps resident ("<name>") and the allocator's
// arenas with their free room ("<name>.malloc").
void writeHeapPicture(const QByteArray &name) {
    QFile maps(QStringLiteral("/proc/self/smaps"));
    QFile copy(QString::fromLocal8Bit(name));
    if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
        copy.write(maps.readAll());
#if defined(__GLIBC__)
    if (FILE *out = std::fopen((name + ".malloc").constData(), "w")) {
        malloc_info(0, out);
        std::fclose(out);
    }
#endif
}

// In the child: starts on the library named by the environment, waits for the stages and one
// second more, prints the resident memory and, for a start without caches, saves the caches.
// For a profile: QUIRNEL_BENCH_HEAP=<prefix> writes the picture of the heap beside the figure,
// and QUIRNEL_BENCH_QUIT_AT_ONCE=1 ends the child right after it, so that what a heap profiler
// finds still allocated at the exit is what the figure counted.
void residentAfterStages(benchmark::State &state) {
    for (auto _ : state) {
        if (!isChild("residentAfterStages"))
            continue;
        const QByteArray caches = qgetenv("QUIRNEL_BENCH_CACHES");
        if (!caches.isEmpty())
            qputenv("XDG_CACHE_HOME", caches);
        UserDefaultsManagement::setShowWelcome(false);
        UserDefaultsManagement::setCrashedLastTime(false);
        UserDefaultsManagement::setCustomStoragePath(QString::fromLocal8Bit(qgetenv("QUIRNEL_BENCH_LIBRARY")));
        AppDelegate delegate;
        if (!delegate.applicationDidFinishLaunching())
            return;
        ViewController *controller = &AppTestSupport::mainViewController();
        MainWindowController::shared()->resize(1200, 800);
        QEventLoop loop;
        AppTestSupport::onBackgroundStagesFinished(*controller, &loop, [&loop] { loop.quit(); });
        QTimer::singleShot(300'000, &loop, &QEventLoop::quit);
        loop.exec();
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        if (const QByteArray prefix = qgetenv("QUIRNEL_BENCH_HEAP"); !prefix.isEmpty()) {
            const QString library = QFileInfo(qEnvironmentVariable("QUIRNEL_BENCH_LIBRARY")).fileName();
            writeHeapPicture(prefix + '-' + library.toLocal8Bit() + (caches.isEmpty() ? "-disk" : "-caches"));
        }
        std::printf("=== figures\nresident %llu\n", static_cast<unsigned long long>(PersonalLibrary::residentBytes()));
        if (caches.isEmpty())
            std::printf("caches %s\n", qgetenv("XDG_CACHE_HOME").constData());
        std::printf("=== end\n");
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("QUIRNEL_BENCH_QUIT_AT_ONCE"))
            std::_Exit(0);
        delegate.applicationWillTerminate();
    }
}

struct Resident {
    double megabytes = 0;
    QString caches;
};

// The children keep their homes (inside this process's own, which goes at the end) for the
// caches the second start reads.
Resident residentInChild(const QString &root, const QString &caches) {
    std::map<QString, QString> environment{{QStringLiteral("QUIRNEL_BENCH_LIBRARY"), root},
                                           {QStringLiteral("QUIRNEL_KEEP_TEST_HOME"), QStringLiteral("1")}};
    if (!caches.isEmpty())
        environment[QStringLiteral("QUIRNEL_BENCH_CACHES")] = caches;
    Resident run;
    for (const QByteArray &line : runChild(QStringLiteral("residentAfterStages"), environment).split('\n')) {
        if (line.startsWith("resident "))
            run.megabytes = line.mid(9).toDouble() / (1024.0 * 1024.0);
        else if (line.startsWith("caches "))
            run.caches = QString::fromLocal8Bit(line.mid(7));
    }
    return run;
}

void memory(benchmark::State &state) {
    const QString fullRoot = TestEnvironment::makeTempDir(QStringLiteral("personal-full"));
    const QString halfRoot = TestEnvironment::makeTempDir(QStringLiteral("personal-half"));
    PersonalLibrary::write(fullRoot, noteCount);
    PersonalLibrary::write(halfRoot, noteCount / 2);
    std::map<std::string, double> megabytes;
    for (auto _ : state) {
        for (const auto &[name, root] : {std::pair<std::string, QString>{"half", halfRoot}, {"full", fullRoot}}) {
            const Resident disk = residentInChild(root, QString());
            megabytes[name + "/disk"] = disk.megabytes;
            megabytes[name + "/caches"] = disk.caches.isEmpty() ? 0 : residentInChild(root, disk.caches).megabytes;
        }
    }
    std::printf("\nResident memory after every stage finished, a fresh process for each start:\n");
    for (const char *mode : {"disk", "caches"}) {
        const double full = megabytes[std::string("full/") + mode];
        const double half = megabytes[std::string("half/") + mode];
        std::printf("  %-16s %5d notes %7.1f MB, %5d notes %7.1f MB (target <= 200); %.1f MB more per 1,000 notes "
                    "(target <= 8)\n",
                    std::string(mode) == "disk" ? "without caches:" : "from the caches:", noteCount / 2, half,
                    noteCount, full, (full - half) / (noteCount / 2 / 1000.0));
        state.counters[std::string(mode) + "_MB"] = full;
    }
}

void printFigures(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\n");
}

} // namespace

BENCHMARK(personalStarts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(hugeNoteStarts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(residentAfterStages)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(printFigures)->Iterations(1);
