/*
 * Drives a FileWatcher with real system calls on a temporary folder and compares what it delivers
 * with the exact list of paths and flags, in order. The callback only appends to `events`; it runs
 * when the test lets the main thread's event loop turn, which waitFor and idleFor do. A test
 * therefore starts the watcher, makes a change, and calls take(), which waits for the last
 * expected event, idles to catch surplus ones, and empties the record for the next check. Changes
 * made without such a pause in between pile up in the kernel's queue, which some tests use on
 * purpose.
 */
#include "platform/FileWatcher.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Readable paths in failure messages.
void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Event = FileWatcherEvent;
using Seen = std::vector<std::pair<QString, quint32>>;

// Events are matched on the whole flag word, so each constant joins the change with the kind of
// item. An event carrying one bit more or less matches none of them.
constexpr quint32 fileCreated = Event::itemCreated | Event::itemIsFile;
constexpr quint32 fileModified = Event::itemModified | Event::itemIsFile;
constexpr quint32 fileRenamed = Event::itemRenamed | Event::itemIsFile;
constexpr quint32 fileRemoved = Event::itemRemoved | Event::itemIsFile;
constexpr quint32 dirCreated = Event::itemCreated | Event::itemIsDir;
constexpr quint32 dirModified = Event::itemModified | Event::itemIsDir;
constexpr quint32 dirRenamed = Event::itemRenamed | Event::itemIsDir;
constexpr quint32 dirRemoved = Event::itemRemoved | Event::itemIsDir;

// The returned array is a temporary that lives to the end of the full expression, so constData()
// may be passed straight to a system call but must not be stored.
QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// One write call, so the kernel sees exactly one change of the contents.
void writeFile(const QString &path, const QByteArray &data, int extraFlags = O_TRUNC) {
    // Truncating a file that is new changes no contents, so a first write gives one creation and
    // one modification. On a file that already holds data, O_TRUNC would be a change of its own;
    // pass O_APPEND instead.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | extraFlags, 0644);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, data.constData(), static_cast<size_t>(data.size())), data.size());
    ::close(fd);
}

// O_APPEND replaces the default O_TRUNC, so the old contents stay and the single write lands
// behind them.
void appendFile(const QString &path, const QByteArray &data) {
    writeFile(path, data, O_APPEND);
}

// O_EXCL makes the call fail if the file exists, so success proves a real creation. Nothing is
// written, hence tests expect fileCreated without fileModified.
void touchNew(const QString &path) {
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ::close(fd);
}

void makeDir(const QString &path) {
    ASSERT_EQ(::mkdir(native(path).constData(), 0755), 0) << path.toStdString();
}

// rename() works only within one file system, so moving an item between two temporary folders
// needs both to be on the same one.
void renameItem(const QString &from, const QString &to) {
    ASSERT_EQ(::rename(native(from).constData(), native(to).constData()), 0);
}

// With flags 0 the attribute is created or replaced, so the call can be repeated on one path. The
// result is returned, not asserted, because a test may skip where attributes are refused.
bool setAttribute(const QString &path) {
    return ::setxattr(native(path).constData(), "user.test", "1", 1, 0) == 0;
}

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { root = TestEnvironment::makeTempDir(QStringLiteral("watch")); }

    // Each call makes a new callback that appends to the same `events`, so a test can set it again
    // later and keep using take().
    FileWatcher::Callback recorder() {
        return [this](const Event &event) { events.push_back(event); };
    }

    void start(const QStringList &paths) {
        watcher = std::make_unique<FileWatcher>(paths, recorder());
        watcher->start();
        ASSERT_TRUE(watcher->isRunning());
    }

    // The condition is tested before the deadline, so one that already holds returns true without
    // running the loop. processEvents returns early when nothing is pending; the sleep keeps the
    // polling from spinning. The long default is spent only when a test fails.
    static bool waitFor(const std::function<bool()> &done, int milliseconds = 20000) {
        QDeadlineTimer deadline(milliseconds);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    // For a check that nothing more arrives: reads what the kernel has queued at least once, then
    // goes on reading for a while, so that a second copy of an event or a late one would be seen.
    static void idleFor(int milliseconds = 100) {
        const QDeadlineTimer deadline(milliseconds);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (!deadline.hasExpired());
    }

    bool saw(const QString &path, quint32 flags) const {
        for (const Event &event : events)
            if (event.path == path && event.flags == flags)
                return true;
        return false;
    }

    // Waits for the last expected event, then takes everything that arrived.
    Seen take(const QString &lastPath, quint32 lastFlags) {
        // A timeout is recorded but does not end the call, so the caller's comparison still shows
        // which events did arrive.
        EXPECT_TRUE(waitFor([&] { return saw(lastPath, lastFlags); })) << lastPath.toStdString();
        return takeAll();
    }

    // Idling comes before the copy, so a surplus event fails this check and does not leak into the
    // next one. Ids are left out of the pairs; a test that needs them reads `events` itself.
    Seen takeAll() {
        idleFor();
        Seen seen;
        for (const Event &event : events)
            seen.emplace_back(event.path, event.flags);
        events.clear();
        return seen;
    }

    QString root;
    std::vector<Event> events;
    // Declared last and so destroyed first: the recorder's callback writes to `events` through
    // `this`.
    std::unique_ptr<FileWatcher> watcher;
};

} // namespace

TEST_F(FileWatcherTest, ReportsEachChangeOfANoteOnce) {
    start({root});
    const QString a = root + QStringLiteral("/a.md");
    const QString b = root + QStringLiteral("/b.md");

    writeFile(a, "one");
    EXPECT_EQ(take(a, fileModified), (Seen{{a, fileCreated}, {a, fileModified}}));

    appendFile(a, " two");
    EXPECT_EQ(take(a, fileModified), (Seen{{a, fileModified}}));

    renameItem(a, b);
    // A rename inside the tree is two events with the same flags, the old path first, so the wait
    // is for the new one.
    EXPECT_EQ(take(b, fileRenamed), (Seen{{a, fileRenamed}, {b, fileRenamed}}));

    // Only the metadata changes here, yet it must arrive as a modification.
    ASSERT_EQ(::chmod(native(b).constData(), 0600), 0);
    EXPECT_EQ(take(b, fileModified), (Seen{{b, fileModified}}));

    ASSERT_EQ(::unlink(native(b).constData()), 0);
    EXPECT_EQ(take(b, fileRemoved), (Seen{{b, fileRemoved}}));
}

TEST_F(FileWatcherTest, FollowsSubfoldersMadeAfterTheStart) {
    start({root});
    const QString sub = root + QStringLiteral("/sub");
    const QString moved = root + QStringLiteral("/moved");
    makeDir(sub);
    EXPECT_EQ(take(sub, dirCreated), (Seen{{sub, dirCreated}}));

    const QString note = sub + QStringLiteral("/n.md");
    // take() above has run the loop, so the folder is watched by now and the creation and the
    // write are seen separately.
    writeFile(note, "x");
    EXPECT_EQ(take(note, fileModified), (Seen{{note, fileCreated}, {note, fileModified}}));

    renameItem(sub, moved);
    EXPECT_EQ(take(moved, dirRenamed), (Seen{{sub, dirRenamed}, {moved, dirRenamed}}));

    // The watch follows the folder to its new name.
    const QString movedNote = moved + QStringLiteral("/n.md");
    appendFile(movedNote, "y");
    EXPECT_EQ(take(movedNote, fileModified), (Seen{{movedNote, fileModified}}));

    ASSERT_EQ(::unlink(native(movedNote).constData()), 0);
    ASSERT_EQ(::rmdir(native(moved).constData()), 0);
    // The note goes before its folder, as rmdir needs an empty folder, and the events must keep
    // that order.
    EXPECT_EQ(take(moved, dirRemoved), (Seen{{movedNote, fileRemoved}, {moved, dirRemoved}}));
}

TEST_F(FileWatcherTest, ScansAFolderFilledBeforeItsWatchExistsOnce) {
    start({root});
    // Nothing is read while the test runs, so all of it exists before the new folder is watched.
    const QString folder = root + QStringLiteral("/new");
    makeDir(folder);
    writeFile(folder + QStringLiteral("/a.md"), "a");
    makeDir(folder + QStringLiteral("/inner"));
    writeFile(folder + QStringLiteral("/inner/b.md"), "b");

    const QString deep = folder + QStringLiteral("/inner/b.md");
    // What the scan finds is reported as created only: the writes came before the watch, so no
    // fileModified follows. Each folder comes ahead of its contents.
    EXPECT_EQ(take(deep, fileCreated), (Seen{{folder, dirCreated},
                                             {folder + QStringLiteral("/a.md"), fileCreated},
                                             {folder + QStringLiteral("/inner"), dirCreated},
                                             {deep, fileCreated}}));

    const QString later = folder + QStringLiteral("/inner/c.md");
    // Once the scan is over, the inner folder behaves like any watched one and reports creation
    // and write apart.
    writeFile(later, "c");
    EXPECT_EQ(take(later, fileModified), (Seen{{later, fileCreated}, {later, fileModified}}));
}

TEST_F(FileWatcherTest, AFolderMovedInIsOneEventAndThenWatched) {
    start({root});
    // Only `root` is given to the watcher, so nothing done in this second folder is reported.
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside"));
    makeDir(outside + QStringLiteral("/tree"));
    writeFile(outside + QStringLiteral("/tree/y.md"), "y");

    const QString tree = root + QStringLiteral("/tree");
    renameItem(outside + QStringLiteral("/tree"), tree);
    // With the old path unwatched there is only the arriving half of the rename. The note inside
    // is not listed either, yet the append below must be reported.
    EXPECT_EQ(take(tree, dirRenamed), (Seen{{tree, dirRenamed}}));

    appendFile(tree + QStringLiteral("/y.md"), "z");
    EXPECT_EQ(take(tree + QStringLiteral("/y.md"), fileModified),
              (Seen{{tree + QStringLiteral("/y.md"), fileModified}}));

    // Moved out of the watched tree: its old watch must not report stale paths.
    renameItem(tree, outside + QStringLiteral("/back"));
    EXPECT_EQ(take(tree, dirRenamed), (Seen{{tree, dirRenamed}}));
    appendFile(outside + QStringLiteral("/back/y.md"), "!");
    // There is no event to wait for, so takeAll() idles and expects nothing.
    EXPECT_EQ(takeAll(), Seen{});
}

TEST_F(FileWatcherTest, HiddenFoldersAreReportedButNotEnteredAndLinksAreNotFiles) {
    start({root});
    const QString git = root + QStringLiteral("/.git");
    makeDir(git);
    writeFile(git + QStringLiteral("/HEAD"), "ref");
    // HEAD is missing from the list on purpose: the hidden folder's own creation is all that may
    // arrive.
    EXPECT_EQ(takeAll(), (Seen{{git, dirCreated}}));

    const QString link = root + QStringLiteral("/link.md");
    // The target is never made in this test, so the event has to describe the link itself,
    // whatever its name ends in.
    ASSERT_EQ(::symlink("elsewhere.md", native(link).constData()), 0);
    EXPECT_EQ(take(link, Event::itemCreated | Event::itemIsSymlink),
              (Seen{{link, Event::itemCreated | Event::itemIsSymlink}}));
}

TEST_F(FileWatcherTest, ExtendedAttributeChangesAreChanges) {
    const QString note = root + QStringLiteral("/a.md");
    const QString sub = root + QStringLiteral("/sub");
    writeFile(note, "a");
    makeDir(sub);
    // This first attempt is made before the start, so it probes for support without causing an
    // event. The later call writes the same value again, which still counts as a change.
    if (!setAttribute(note))
        GTEST_SKIP() << "file system of the test home keeps no user attributes";
    start({root});

    ASSERT_TRUE(setAttribute(note));
    EXPECT_EQ(take(note, fileModified), (Seen{{note, fileModified}}));
    // A watched folder is reported by its parent's watch only; a root by its own.
    ASSERT_TRUE(setAttribute(sub));
    EXPECT_EQ(take(sub, dirModified), (Seen{{sub, dirModified}}));
    ASSERT_TRUE(setAttribute(root));
    EXPECT_EQ(take(root, dirModified), (Seen{{root, dirModified}}));
}

TEST_F(FileWatcherTest, NestedRootsReportOnce) {
    const QString sub = root + QStringLiteral("/sub");
    makeDir(sub);
    // One folder is given twice, once with a trailing slash, together with a folder inside it. The
    // note must still come once per change, with a path free of doubled slashes.
    start({root, sub, root + QStringLiteral("/")});
    const QString note = sub + QStringLiteral("/n.md");
    writeFile(note, "n");
    EXPECT_EQ(take(note, fileModified), (Seen{{note, fileCreated}, {note, fileModified}}));
}

TEST_F(FileWatcherTest, DeliversOnlyWhileRunningAndToTheCurrentCallback) {
    writeFile(root + QStringLiteral("/before.md"), "b");
    start({root});
    // A second start while running must neither double the events nor report the file that was
    // there before.
    watcher->start();
    EXPECT_EQ(takeAll(), Seen{});

    const QString one = root + QStringLiteral("/one.md");
    touchNew(one);
    EXPECT_EQ(take(one, fileCreated), (Seen{{one, fileCreated}}));

    watcher->stop();
    watcher->stop();
    EXPECT_FALSE(watcher->isRunning());
    // Made while stopped, this file must not turn up after the restart either: the next take()
    // expects two.md alone.
    touchNew(root + QStringLiteral("/stopped.md"));
    EXPECT_EQ(takeAll(), Seen{});

    watcher->start();
    const QString two = root + QStringLiteral("/two.md");
    touchNew(two);
    EXPECT_EQ(take(two, fileCreated), (Seen{{two, fileCreated}}));

    // An empty callback drops events and does not hold them back, so dropped.md must be absent
    // from the next take().
    watcher->setCallback({});
    touchNew(root + QStringLiteral("/dropped.md"));
    // Read, and handed to no callback, before the next one is set.
    idleFor();
    watcher->setCallback(recorder());
    const QString three = root + QStringLiteral("/three.md");
    touchNew(three);
    EXPECT_EQ(take(three, fileCreated), (Seen{{three, fileCreated}}));

    // Ids grow from event to event, also across a restart.
    watcher->stop();
    watcher->start();
    touchNew(root + QStringLiteral("/four.md"));
    touchNew(root + QStringLiteral("/five.md"));
    // Waits on the count because take() would discard the ids compared below.
    ASSERT_TRUE(waitFor([&] { return events.size() == 2; }));
    EXPECT_LT(events[0].id, events[1].id);
}

TEST_F(FileWatcherTest, DestroyedByItsOwnCallbackDeliversNothingMore) {
    watcher = std::make_unique<FileWatcher>(QStringList{root});
    // The event is recorded first and reset() comes last, so the lambda uses nothing of the
    // watcher after destroying it.
    watcher->setCallback([this](const Event &event) {
        events.push_back(event);
        watcher.reset();
    });
    watcher->start();
    // Three files are made before the loop runs, so more events are waiting when the first one
    // destroys the watcher. Exactly one may be recorded.
    for (int i = 0; i < 3; ++i)
        touchNew(root + QStringLiteral("/n%1.md").arg(i));
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    idleFor();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(watcher, nullptr);
}

TEST_F(FileWatcherTest, StartedOnAnotherThreadDeliversOnTheMainThread) {
    std::vector<bool> onMainThread;
    watcher = std::make_unique<FileWatcher>(QStringList{root});
    watcher->setCallback([&](const Event &event) {
        events.push_back(event);
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    // The starting thread has ended before any event is delivered, so delivery cannot depend on it
    // or on a loop of its own.
    std::thread worker([&] { watcher->start(); });
    worker.join();
    // Made before the main loop has run once since the start: the watch already exists.
    const QString note = root + QStringLiteral("/n.md");
    touchNew(note);
    EXPECT_EQ(take(note, fileCreated), (Seen{{note, fileCreated}}));
    EXPECT_EQ(onMainThread, std::vector<bool>{true});

    // Joined before the next file is made, so stop() has returned by then and nothing may follow.
    std::thread stopper([&] { watcher->stop(); });
    stopper.join();
    touchNew(root + QStringLiteral("/after.md"));
    EXPECT_EQ(takeAll(), Seen{});
}

TEST_F(FileWatcherTest, QueueOverflowIsReportedAndWatchingGoesOn) {
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!limitFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no inotify queue limit to read";
    // Text that is no number reads as 0 and leads to the skip below.
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 100000)
        GTEST_SKIP() << "inotify queue too long to fill cheaply: " << limit;

    int overflows = 0;
    start({root});
    watcher->setOverflowCallback([&] { ++overflows; });
    // Runs one past the limit: with 16384 it makes f0 to f16384, 16385 creations, more than the
    // queue holds while nobody reads it.
    for (int i = 0; i <= limit; ++i)
        touchNew(root + QStringLiteral("/f%1.md").arg(i));
    // Its creation is lost with the overflow; the watcher must still come to watch it.
    const QString late = root + QStringLiteral("/late");
    makeDir(late);

    ASSERT_TRUE(waitFor([&] { return overflows > 0; }));
    idleFor();
    EXPECT_EQ(overflows, 1);
    // How many creations got through before the overflow is left unchecked; only the single report
    // counts.
    events.clear();

    const QString note = late + QStringLiteral("/n.md");
    touchNew(note);
    EXPECT_EQ(take(note, fileCreated), (Seen{{note, fileCreated}}));
}
