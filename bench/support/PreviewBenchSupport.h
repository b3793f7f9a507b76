#pragma once

// What the preview benchmarks share: the 1 MB note on disk, a wait on the event loop, and the
// best time of each named run for the ratio printed at the end.

#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "tests/support/TestEnvironment.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace PreviewBenchSupport {

inline std::shared_ptr<Note> oneMegabyteNoteOnDisk() {
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("bench"))));
    const QString path = writePersonalNote(folder->url.toLocalFile(), QStringLiteral("Long.md"), oneMegabyteNote());
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
    note->load(true);
    return note;
}

// Runs the event loop until `done` holds.
template <typename Done>
void spinUntil(Done done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

inline std::map<std::string, double> &bestSeconds() {
    static std::map<std::string, double> best;
    return best;
}

// The first run of each name, as a person meets it.
inline std::map<std::string, double> &firstSeconds() {
    static std::map<std::string, double> first;
    return first;
}

inline void record(benchmark::State &state, const std::string &name, double seconds) {
    state.SetIterationTime(seconds);
    firstSeconds().emplace(name, seconds);
    auto [it, inserted] = bestSeconds().emplace(name, seconds);
    if (!inserted && seconds < it->second)
        it->second = seconds;
}

} // namespace PreviewBenchSupport
