/*
 * Measures how long a FileWatcher takes to report 1000 new files in one folder. Each iteration
 * starts a watcher on a fresh temporary folder, writes the files in a burst, then runs the event
 * loop until the handler has counted them all or 30 seconds have passed. Only the writing and
 * waiting are timed.
 */
#include "platform/FileWatcher.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// A sync client or git checkout drops many notes at once: every one must reach the handler,
// from the first write until the last event has been handed on.
namespace {

constexpr int fileCount = 1000;

void writeNote(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        // The array includes the terminating zero, so the write takes one byte less.
        static const char text[] = "# A note\n\nSome text of the note.\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, text, sizeof text - 1);
        ::close(fd);
    }
}

void thousandNewFilesReported(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = TestEnvironment::makeTempDir(QStringLiteral("burst"));
        int created = 0;
        // The handler holds a reference to `created`, which is declared first and so outlives the
        // watcher.
        FileWatcher watcher({folder}, [&](const FileWatcherEvent &event) {
            if (event.fileCreated())
                ++created;
        });
        watcher.start();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < fileCount; ++i)
            writeNote(folder + QStringLiteral("/note %1.md").arg(i));
        const qint64 written = clock.nsecsElapsed();
        QDeadlineTimer deadline(30000);
        // The 5 ms cap on each call brings control back regularly to check the count and the
        // deadline.
        while (created < fileCount && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 reported = clock.nsecsElapsed();

        state.PauseTiming();
        if (created != fileCount) {
            state.SkipWithError("not every new file was reported");
            break;
        }
        std::printf("%d files: written in %.1f ms, all reported after %.1f ms\n", fileCount,
                    static_cast<double>(written) / 1e6, static_cast<double>(reported) / 1e6);
        watcher.stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}

} // namespace

// Real time is used because waiting for events costs little CPU time, which would hide the delay.
BENCHMARK(thousandNewFilesReported)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
