/*
 * Times how long a running FileSystemEventManager takes to pick up a thousand files written into a
 * project's folder and ask its views for a row for each. The benchmark writes the files itself,
 * then pumps the Qt event loop until the stub views have counted enough rows or a minute has
 * passed. Storage is the process-wide shared instance, so a completed round takes its notes and
 * temporary folder out again before the next one starts.
 */
#include "core/Business/FileEventViews.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// A sync client drops many notes at once: each must be registered and get its row, from the
// first write until the last import.
namespace {

constexpr int fileCount = 1000;

class CountingViews : public FileEventViews {
public:
    bool hasNoteRows() const override { return true; }
    // Adds the length of the list, so one call with 1000 notes and 1000 calls with one note both
    // bring the count to 1000.
    void insertRows(const QList<std::shared_ptr<Note>> &notes) override { rows += int(notes.size()); }
    void removeRows(const QList<std::shared_ptr<Note>> &, bool) override {}
    void reloadRow(const std::shared_ptr<Note> &) override {}
    void reloadDate(const std::shared_ptr<Note> &) override {}
    void setSelected(const std::shared_ptr<Note> &) override {}
    void enableLockedProject() override {}
    void disableLockedProject() override {}
    void updateTable(const std::function<void()> &) override {}
    void reSort(const std::shared_ptr<Note> &) override {}
    void insertRows(const QList<std::shared_ptr<Project>> &) override {}
    void removeRows(const QList<std::shared_ptr<Project>> &, bool) override {}
    void insertTags(const std::shared_ptr<Note> &) override {}
    void removeTags(const QStringList &) override {}
    std::shared_ptr<Project> getSelectedProject() const override { return nullptr; }
    void reloadItem(const std::shared_ptr<Project> &) override {}
    void refillEditors(const std::shared_ptr<Note> &) override {}
    void clearEditor() override {}

    int rows = 0;
};

void writeNote(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        static const char text[] = "# A note\n\nSome text of the note. #tag\n";
        // The size less one leaves the terminating null byte out of the file.
        [[maybe_unused]] const ssize_t written = ::write(fd, text, sizeof text - 1);
        ::close(fd);
    }
}

void thousandNewNotesRegistered(benchmark::State &state) {
    Storage &storage = Storage::shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("burst"))));
        storage.insertProject(folder);
        const QString root = folder->url.toLocalFile();
        auto views = std::make_shared<CountingViews>();
        auto manager = std::make_unique<FileSystemEventManager>(storage, views);
        // Started before the clock and the first write, so the manager's own start-up is not part
        // of the figure.
        manager->start();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < fileCount; ++i)
            writeNote(root + QStringLiteral("/note %1.md").arg(i));
        QDeadlineTimer deadline(60000);
        // Rows arrive while this thread processes events, so the loop must keep pumping. A file
        // that could not be opened never gets its row, and the deadline then ends the wait.
        while (views->rows < fileCount && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 registered = clock.nsecsElapsed();

        state.PauseTiming();
        const auto notes = storage.getNotesBy(*folder);
        if (views->rows != fileCount || notes.size() != fileCount) {
            state.SkipWithError("not every new note was registered");
            break;
        }
        std::printf("%d notes registered and shown after %.1f ms\n", fileCount,
                    static_cast<double>(registered) / 1e6);
        // The manager holds a reference to the storage and goes first, so it is no longer alive
        // while the notes and folder are removed.
        manager.reset();
        for (const auto &note : notes)
            storage.removeBy(note);
        storage.removeBy(folder);
        state.ResumeTiming();
    }
    // Three iterations of 1000 files count as 3000 items.
    state.SetItemsProcessed(state.iterations() * fileCount);
}

} // namespace

BENCHMARK(thousandNewNotesRegistered)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
