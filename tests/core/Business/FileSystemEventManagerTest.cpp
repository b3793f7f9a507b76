/*
 * Runs a FileSystemEventManager over a registered folder on the real disk and checks what outside
 * changes to files do to notes and folders. A test changes the disk with POSIX calls, the manager
 * turns the resulting events into changes of the shared Storage and calls on the views, and
 * FakeViews records those calls for the assertions. Handling happens on the main thread, so a test
 * has to pump the Qt event loop through waitFor or handledSoFar before it looks at a result. Notes
 * that should count as known are written and imported before the manager starts. Storage outlives
 * each test, which is why the fixture empties its folder afterwards.
 */
#include "core/Business/FileEventViews.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileVersion.h"
#include "platform/FileVersionProvider.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace NoteTestSupport;

namespace {

using Notes = QList<std::shared_ptr<Note>>;

// Records what the handling asks of the views.
class FakeViews : public FileEventViews {
public:
    bool hasNoteRows() const override { return true; }
    // Appends and never merges, so a note inserted twice shows up twice and fails the comparisons
    // with an exact list.
    void insertRows(const Notes &notes) override { inserted += notes; }
    void removeRows(const Notes &notes, bool animated) override {
        removed += notes;
        removedAnimated = animated;
    }
    void reloadRow(const std::shared_ptr<Note> &note) override { reloadedRows.append(note); }
    void reloadDate(const std::shared_ptr<Note> &note) override { reloadedDates.append(note); }
    void setSelected(const std::shared_ptr<Note> &note) override { selected = note; }
    void enableLockedProject() override { ++lockedShown; }
    void disableLockedProject() override { ++lockedHidden; }
    // Runs the completion before returning, so work the handling puts off until the table is
    // updated is already on record when this call ends.
    void updateTable(const std::function<void()> &completion) override {
        ++tableUpdates;
        // Calling an empty std::function throws std::bad_function_call, so a caller may leave the
        // completion out.
        if (completion)
            completion();
    }
    void reSort(const std::shared_ptr<Note> &) override { ++reSorts; }
    void insertRows(const QList<std::shared_ptr<Project>> &projects) override { insertedFolders += projects; }
    void removeRows(const QList<std::shared_ptr<Project>> &projects, bool) override { removedFolders += projects; }
    void insertTags(const std::shared_ptr<Note> &note) override { tagsInserted.append(note); }
    void removeTags(const QStringList &tags) override { tagsRemoved += tags; }
    // Hands back whatever the test put into selectedProject; null, the default, stands for no
    // selection.
    std::shared_ptr<Project> getSelectedProject() const override { return selectedProject; }
    void reloadItem(const std::shared_ptr<Project> &project) override { reloadedItems.append(project); }
    void refillEditors(const std::shared_ptr<Note> &note) override { refilled.append(note); }
    void clearEditor() override { ++editorCleared; }

    // Each list keeps the order of the calls and their repeats.
    Notes inserted, removed, reloadedRows, reloadedDates, tagsInserted, refilled;
    bool removedAnimated = false;
    std::shared_ptr<Note> selected;
    int lockedShown = 0, lockedHidden = 0, tableUpdates = 0, reSorts = 0, editorCleared = 0;
    QList<std::shared_ptr<Project>> insertedFolders, removedFolders, reloadedItems;
    QStringList tagsRemoved;
    std::shared_ptr<Project> selectedProject;
};

// One conflict version kept by a sync service, and a service that keeps it until resolved.
class KeptVersion : public FileVersion {
public:
    explicit KeptVersion(QUrl contents) : m_url(std::move(contents)) {}
    std::optional<QDateTime> modificationDate() const override {
        // This fixed UTC date reappears as 20240115T103000 in the name of the copy that the
        // conflict test looks for.
        return QDateTime(QDate(2024, 1, 15), QTime(10, 30), QTimeZone::utc());
    }
    std::optional<QString> localizedName() const override { return QStringLiteral("plan.md"); }
    QUrl url() const override { return m_url; }
    bool isResolved() const override { return m_resolved; }
    // KeptVersions reads this flag back through isResolved and leaves the version out of its later
    // answers.
    void setResolved(bool resolved) override { m_resolved = resolved; }

private:
    QUrl m_url;
    bool m_resolved = false;
};

class KeptVersions : public FileVersionProvider {
public:
    // The question is recorded even when the answer is empty, so an empty `asked` proves that
    // nobody consulted the provider.
    std::vector<std::shared_ptr<FileVersion>> unresolvedConflictVersions(const QUrl &url) override {
        asked.append(url);
        std::vector<std::shared_ptr<FileVersion>> open;
        // Without a version, or once it is resolved, the answer is an empty list.
        if (version && !version->isResolved())
            open.push_back(version);
        return open;
    }
    std::shared_ptr<FileVersion> version;
    QList<QUrl> asked;
};

// The bytes live in the returned temporary. Calling constData() inside the same system call
// expression is fine, but a pointer kept for a later statement would dangle.
QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// One write call, then the modification time set to `seconds` + `nanoseconds`.
void writeAt(const QString &path, const QByteArray &data, time_t seconds, long nanoseconds) {
    // An existing file is emptied and rewritten in place, so its path keeps the same inode. The
    // mode 0644 counts only when the file is created.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Comparing with the full size catches a short write as well as the -1 of a failed one.
    ASSERT_EQ(::write(fd, data.constData(), static_cast<size_t>(data.size())), data.size());
    // The first entry is the access time, the second the modification time. They are set on the
    // open descriptor, so anything that reacts to the close already finds the chosen date.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// Changes the dates by path and leaves the contents alone, which lets a test make a file look
// newer or older than the text in it.
void setTimes(const QString &path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native(path).constData(), times, 0), 0);
}

// Polls `done` while letting queued events run on this thread. The condition is tested before the
// deadline, so one that comes true in the last round still counts, and one that holds from the
// start returns true at once.
bool waitFor(const std::function<bool()> &done, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The 10 is an upper limit in milliseconds; with nothing pending the call returns at once,
        // and the short sleep below keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}


// Gives each test its own registered folder and an empty record of view calls, while Storage is
// shared by them all.
class FileSystemEventManagerTest : public ::testing::Test {
protected:
    // The manager is not started here, so a test can first lay out files whose creation should not
    // reach it as events.
    void SetUp() override {
        folder = registeredFolder();
        root = folder->url.toLocalFile();
        views = std::make_shared<FakeViews>();
    }
    // The manager goes first, so that it no longer watches while the folder's notes are taken out.
    // Without the loop they would stay in the shared Storage for the tests that follow.
    void TearDown() override {
        manager.reset();
        for (const auto &note : Storage::shared().getNotesBy(*folder))
            Storage::shared().removeBy(note);
    }

    // Passes no version provider; the conflict test builds its own manager because it needs one.
    void startManager() {
        manager = std::make_unique<FileSystemEventManager>(Storage::shared(), views);
        manager->start();
    }

    // A note the library knows already, written at a given second.
    std::shared_ptr<Note> existingNote(const char *name, const QByteArray &text, time_t seconds) {
        const QString path = root + u'/' + QString::fromUtf8(name);
        // The file is dated 0.2 s into the second, which leaves room for a later write within that
        // same second.
        writeAt(path, text, seconds, 200'000'000);
        // The import can return null, for example for a path already registered, so the tests
        // assert the result before using it.
        return Storage::shared().importNote(QUrl::fromLocalFile(path));
    }

    // Waits until every file event so far has been handled and its work has reached the views.
    // Events are handled in their order on the main thread, and their work for the views is
    // queued in turn: a new empty note's row comes after all of it. The note stays; its row is
    // taken out of the record again.
    bool handledSoFar() {
        // Earlier markers stay on the disk and O_EXCL refuses an existing file, so each call needs
        // a fresh number.
        const QUrl marker = QUrl::fromLocalFile(root + QStringLiteral("/marker %1.md").arg(++markers));
        // Made empty, so that it causes one event only.
        const int fd = ::open(native(marker.toLocalFile()).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        // Compares by URL because the Note object for the marker does not exist until its event
        // has been handled.
        const auto isMarker = [&](const std::shared_ptr<Note> &note) { return note->url() == marker; };
        const bool arrived = waitFor([&] { return std::any_of(views->inserted.begin(), views->inserted.end(), isMarker); });
        // Takes the marker out again, so that `inserted` holds only rows the test itself caused
        // and can be compared with an exact list.
        views->inserted.removeIf(isMarker);
        return arrived;
    }

    std::shared_ptr<Project> folder;
    QString root;
    int markers = 0;
    // Held by the test and handed to the manager, so both work on the same record.
    std::shared_ptr<FakeViews> views;
    std::unique_ptr<FileSystemEventManager> manager;
};

} // namespace

TEST_F(FileSystemEventManagerTest, OutsideWriteReloadsOnlyWhenAWholeSecondNewer) {
    const time_t base = 1'700'000'000;
    const auto note = existingNote("plan.md", "old text #old", base);
    ASSERT_TRUE(note);
    ASSERT_EQ(note->tags(), QStringList{QStringLiteral("old")});
    startManager();

    // Same second as the library's last read: not a change.
    writeAt(note->url().toLocalFile(), "same second #same", base, 900'000'000);
    // Nothing visible should happen here, so there is no result to wait for; only the marker's row
    // shows that the write before it has been dealt with.
    ASSERT_TRUE(handledSoFar());
    EXPECT_EQ(note->content().string(), QStringLiteral("old text #old"));
    EXPECT_TRUE(views->reloadedRows.isEmpty());
    EXPECT_TRUE(views->refilled.isEmpty());

    writeAt(note->url().toLocalFile(), "new text #fresh", base + 1, 100'000'000);
    // The refill shows that the reload took place; the marker after it makes sure that further
    // events of the same write are through before anything is counted.
    ASSERT_TRUE(waitFor([&] { return !views->refilled.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());
    EXPECT_EQ(note->content().string(), QStringLiteral("new text #fresh"));
    EXPECT_EQ(note->tags(), QStringList{QStringLiteral("fresh")});
    // The tag change from old to fresh reaches the views in two parts: the note for the tags it
    // gained, and the plain names of those it lost.
    EXPECT_EQ(views->tagsInserted, Notes{note});
    EXPECT_EQ(views->tagsRemoved, QStringList{QStringLiteral("old")});
    EXPECT_TRUE(views->reloadedRows.contains(note));
    // The two numbers agree only if every refill was for this note.
    EXPECT_EQ(views->refilled.count(note), views->refilled.size());
    // The note takes over the file's date, so the next event for the same write compares equal.
    EXPECT_EQ(note->modifiedLocalAt().toSecsSinceEpoch(), base + 1);
    // Later events of the same write find nothing newer: one reload in all.
    EXPECT_EQ(views->refilled.size(), 1);
}

// Holds a save open halfway to check the two separate guards against reading back the library's
// own write: the blocked mark while the save runs, and the date comparison once it is over.
TEST_F(FileSystemEventManagerTest, OwnSaveIsNeverReloaded) {
    const auto note = existingNote("mine.md", "first", 1'700'000'000);
    ASSERT_TRUE(note);
    startManager();

    // The writer's settling pause held open: the note stays blocked while its events arrive.
    std::mutex mutex;
    // `paused` tells the test that the writer has reached its pause, `release` lets the writer go
    // on. Both are read and written under the mutex.
    std::condition_variable changed;
    bool paused = false, release = false;
    // The callback has to run on another thread than the test, which sleeps below until `paused`
    // is set. It captures locals by reference, so it must be taken out of Storage before this test
    // returns.
    Storage::shared().setWriterPause([&] {
        std::unique_lock lock(mutex);
        paused = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test can take it, and the predicate keeps a spurious
        // wakeup from ending the pause early.
        changed.wait(lock, [&] { return release; });
    });
    note->setIsBlocked(true);
    note->saveAttributed(AttributedString(QStringLiteral("typed here #mine")));
    {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so a writer that paused before this line was
        // reached is not missed.
        changed.wait(lock, [&] { return paused; });
    }
    EXPECT_TRUE(note->isBlocked());
    // Whatever the file's date says, a note being saved is not read back.
    setTimes(note->url().toLocalFile(), note->modifiedLocalAt().toSecsSinceEpoch() + 5);
    ASSERT_TRUE(handledSoFar());
    EXPECT_TRUE(views->reloadedRows.isEmpty());
    {
        const std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    // The writer may still be inside the pause callback until this returns, so the callback is
    // cleared only afterwards.
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    Storage::shared().setWriterPause(nullptr);
    EXPECT_FALSE(note->isBlocked());

    // An event after the mark is cleared finds the file no newer than the save.
    setTimes(note->url().toLocalFile(), note->modifiedLocalAt().toSecsSinceEpoch());
    ASSERT_TRUE(handledSoFar());
    EXPECT_TRUE(views->reloadedRows.isEmpty());
    EXPECT_TRUE(views->refilled.isEmpty());
    EXPECT_TRUE(views->tagsInserted.isEmpty());
}

// A save writes a hidden text file beside the note and renames it over the note; a watcher
// that sees it meanwhile must not list it.
TEST_F(FileSystemEventManagerTest, ASavesTemporaryFileIsNoNote) {
    startManager();
    const QString temporary = root + QStringLiteral("/.mine.md.3q9jzhd4jef.tmp");
    writeAt(temporary, "typed here", 1'700'000'000, 0);
    // The marker is an ordinary note file created later, so its row proves that the temporary file
    // was looked at and passed over.
    ASSERT_TRUE(handledSoFar());
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(temporary), false), nullptr);
    EXPECT_TRUE(views->inserted.isEmpty());
}

// A rename is expected to act as a removal plus an import: the old Note object leaves, and a
// different one stands for the new path.
TEST_F(FileSystemEventManagerTest, OutsideRenameRemovesTheOldNoteAndImportsTheNewPath) {
    const auto note = existingNote("before.md", "text", 1'700'000'000);
    ASSERT_TRUE(note);
    startManager();

    const QString after = root + QStringLiteral("/after.md");
    ASSERT_EQ(::rename(native(note->url().toLocalFile()).constData(), native(after).constData()), 0);
    // Waits for both halves, so that the test does not depend on which of them reaches the views
    // first.
    ASSERT_TRUE(waitFor([&] { return !views->inserted.isEmpty() && !views->removed.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());

    EXPECT_EQ(views->removed, Notes{note});
    EXPECT_TRUE(views->removedAnimated);
    // The removed note still carries its old URL, so this looks up before.md.
    EXPECT_EQ(Storage::shared().getBy(note->url(), false), nullptr);
    const auto imported = Storage::shared().getBy(QUrl::fromLocalFile(after), false);
    ASSERT_TRUE(imported);
    EXPECT_EQ(views->inserted, Notes{imported});
    EXPECT_EQ(imported->content().string(), QStringLiteral("text"));
}

// Another program writes beside the note under a name known as text only by its content, then
// moves that file over the note: the temporary name must not stay listed.
TEST_F(FileSystemEventManagerTest, TemporaryFileRenamedOverANoteLeavesNoNoteBehind) {
    const auto note = existingNote("plan.md", "old", 1'700'000'000);
    ASSERT_TRUE(note);
    startManager();

    const QString temporary = root + QStringLiteral("/plan.md.x7Qz");
    // Dated 100 seconds after the note. A rename keeps the modification time, so once this file
    // sits at plan.md it counts as newer and the text is read.
    writeAt(temporary, "new text from elsewhere", 1'700'000'100, 0);
    // The temporary file must be listed before it is moved; otherwise there would be no stray note
    // to clean up and the test would prove nothing.
    ASSERT_TRUE(waitFor([&] { return Storage::shared().getBy(QUrl::fromLocalFile(temporary)) != nullptr; }));
    const auto stray = Storage::shared().getBy(QUrl::fromLocalFile(temporary));
    ASSERT_EQ(::rename(native(temporary).constData(), native(note->url().toLocalFile()).constData()), 0);
    // One rename has two effects to wait for: the temporary path loses its note, and the note at
    // the target path is read again.
    ASSERT_TRUE(waitFor([&] { return !views->removed.isEmpty() && !views->refilled.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());

    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(temporary)), nullptr);
    EXPECT_EQ(views->removed, Notes{stray});
    // The same Note object stays registered, with only its text replaced, so whoever holds a
    // pointer to it keeps a valid note.
    EXPECT_EQ(Storage::shared().getBy(note->url()), note);
    EXPECT_EQ(note->content().string(), QStringLiteral("new text from elsewhere"));

    // Deleted outright, such a file goes the same way.
    const QString other = root + QStringLiteral("/scratch");
    writeAt(other, "kept a while", 1'700'000'000, 0);
    ASSERT_TRUE(waitFor([&] { return Storage::shared().getBy(QUrl::fromLocalFile(other)) != nullptr; }));
    ASSERT_EQ(::unlink(native(other).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return Storage::shared().getBy(QUrl::fromLocalFile(other)) == nullptr; }));
}

// Names that differ in letter case only are two files here, each with its own note.
TEST_F(FileSystemEventManagerTest, LetterCaseTellsNotesApart) {
    const auto lower = existingNote("idea.md", "lower", 1'700'000'000);
    ASSERT_TRUE(lower);
    startManager();

    // Needs a file system that tells letter case apart. On one that does not, this path would open
    // idea.md itself and overwrite it.
    const QString upperPath = root + QStringLiteral("/Idea.md");
    writeAt(upperPath, "upper", 1'700'000'100, 0);
    ASSERT_TRUE(waitFor([&] { return !views->inserted.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());
    const auto upper = Storage::shared().getBy(QUrl::fromLocalFile(upperPath));
    ASSERT_TRUE(upper);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(views->inserted, Notes{upper});
    EXPECT_EQ(upper->content().string(), QStringLiteral("upper"));
    EXPECT_EQ(lower->content().string(), QStringLiteral("lower"));

    // Deletes only Idea.md; a lookup that ignored case could take the wrong note out with it.
    ASSERT_EQ(::unlink(native(upperPath).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return !views->removed.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());
    EXPECT_EQ(views->removed, Notes{upper});
    EXPECT_EQ(Storage::shared().getBy(lower->url()), lower);
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(upperPath)), nullptr);
}

TEST_F(FileSystemEventManagerTest, TextFileOfABundleActsOnTheBundle) {
    const QString bundle = root + QStringLiteral("/idea.textbundle");
    startManager();
    // The bundle is built step by step, as a copying program would do it, so the manager meets it
    // while it is incomplete.
    ASSERT_EQ(::mkdir(native(bundle).constData(), 0755), 0);
    ASSERT_EQ(::mkdir(native(bundle + QStringLiteral("/assets")).constData(), 0755), 0);
    writeAt(bundle + QStringLiteral("/info.json"),
            R"({"version":2,"type":"net.daringfireball.markdown","transient":false})", 1'700'000'000, 0);
    ASSERT_TRUE(handledSoFar());
    // No text yet: the bundle is not complete.
    EXPECT_TRUE(views->inserted.isEmpty());

    writeAt(bundle + QStringLiteral("/text.md"), "bundled #b", 1'700'000'000, 0);
    ASSERT_TRUE(waitFor([&] { return !views->inserted.isEmpty(); }));
    // The note is found under the URL of the bundle folder, although the event that completed it
    // was for text.md inside.
    const auto note = Storage::shared().getBy(QUrl::fromLocalFile(bundle), false);
    ASSERT_TRUE(note);
    EXPECT_EQ(views->inserted, Notes{note});
    EXPECT_EQ(note->content().string(), QStringLiteral("bundled #b"));

    // An asset of the bundle is no note of its own and changes nothing.
    writeAt(bundle + QStringLiteral("/assets/photo.md"), "x", 1'700'000'000, 0);
    ASSERT_TRUE(handledSoFar());
    // The asset ends in .md on purpose: its place inside the bundle has to outweigh its name.
    EXPECT_EQ(views->inserted.size(), 1);
    EXPECT_TRUE(views->reloadedRows.isEmpty());
}

TEST_F(FileSystemEventManagerTest, EncryptionMarkerSwitchesTheFolder) {
    // Makes the switched folder the selected one, which covers the case where its notes are on
    // screen.
    views->selectedProject = folder;
    startManager();
    const QString marker = root + QStringLiteral("/.encrypt");

    // The marker file is empty, so its presence is all the manager can go by. Writing 0 bytes
    // returns 0, which passes the size check in writeAt.
    writeAt(marker, {}, 1'700'000'000, 0);
    ASSERT_TRUE(waitFor([&] { return views->lockedShown > 0; }));
    EXPECT_TRUE(folder->isEncrypted);
    // A lower limit, since creating and dating one file can raise more than one event.
    EXPECT_GE(views->editorCleared, 1);
    EXPECT_TRUE(views->reloadedItems.contains(folder));

    // Set only so that the removal of the marker has a password to clear.
    folder->password = QStringLiteral("secret");
    ASSERT_EQ(::unlink(native(marker).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return views->lockedHidden > 0; }));
    EXPECT_FALSE(folder->isEncrypted);
    EXPECT_FALSE(folder->password.has_value());
    // One update at least for locking and one for unlocking.
    EXPECT_GE(views->tableUpdates, 2);
}

TEST_F(FileSystemEventManagerTest, FoldersJoinAndLeaveTheSidebar) {
    startManager();
    const QString sub = root + QStringLiteral("/Projects");
    ASSERT_EQ(::mkdir(native(sub).constData(), 0755), 0);
    // Hidden folders and folders of the trash never join.
    ASSERT_EQ(::mkdir(native(root + QStringLiteral("/.hidden")).constData(), 0755), 0);
    ASSERT_EQ(::mkdir(native(root + QStringLiteral("/Old Trash")).constData(), 0755), 0);
    ASSERT_TRUE(waitFor([&] { return !views->insertedFolders.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());
    // Three folders were created before the marker, so a size of one shows that the hidden one and
    // the trash were passed over.
    ASSERT_EQ(views->insertedFolders.size(), 1);
    const auto added = views->insertedFolders.first();
    EXPECT_EQ(added->url, QUrl::fromLocalFile(sub));
    EXPECT_EQ(Storage::shared().getProjectBy(QUrl::fromLocalFile(sub)), added);

    // rmdir works on an empty folder only, so nothing may be written into this one earlier in the
    // test.
    ASSERT_EQ(::rmdir(native(sub).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return !views->removedFolders.isEmpty(); }));
    EXPECT_EQ(views->removedFolders.first(), added);
    // TearDown takes out notes only, so the extra folder is dropped from the shared Storage here.
    Storage::shared().removeBy(added);
}

TEST_F(FileSystemEventManagerTest, ChangedNoteGetsItsConflictCopiesWhenTheSettingIsOn) {
    const auto note = existingNote("plan.md", "mine", 1'700'000'000);
    ASSERT_TRUE(note);
    // The other version's text lies outside the watched folder, so writing it raises no event
    // there.
    const QString theirs = TestEnvironment::makeTempDir() + QStringLiteral("/theirs.md");
    writeAt(theirs, "theirs", 1'700'000'000, 0);
    auto versions = std::make_shared<KeptVersions>();
    versions->version = std::make_shared<KeptVersion>(QUrl::fromLocalFile(theirs));
    manager = std::make_unique<FileSystemEventManager>(Storage::shared(), views, versions);
    manager->start();
    const QString copy = root + QStringLiteral("/plan (CONFLICT 20240115T103000).md");

    // The setting is global. It is set explicitly at the start, so the test does not depend on an
    // earlier value, and is switched off again further down.
    UserDefaultsManagement::setAutomaticConflictsResolution(false);
    // The dates go up by five seconds with each write, because a file that is not a whole second
    // newer would not count as changed.
    writeAt(note->url().toLocalFile(), "mine again", 1'700'000'005, 0);
    ASSERT_TRUE(handledSoFar());
    EXPECT_TRUE(versions->asked.isEmpty());
    EXPECT_FALSE(QFile::exists(copy));

    UserDefaultsManagement::setAutomaticConflictsResolution(true);
    writeAt(note->url().toLocalFile(), "mine once more", 1'700'000'010, 0);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(copy); }));
    ASSERT_TRUE(handledSoFar());
    UserDefaultsManagement::setAutomaticConflictsResolution(false);
    EXPECT_TRUE(versions->asked.contains(note->url()));
    // Once resolved, the version is no longer offered by the provider, so a later event for this
    // note has nothing left to copy.
    EXPECT_TRUE(versions->version->isResolved());
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("theirs"));
    // The copy is a note of its own, found by its own event.
    EXPECT_TRUE(Storage::shared().getBy(QUrl::fromLocalFile(copy), false));
}

TEST_F(FileSystemEventManagerTest, ImportAskedForIsSelectedAndDeletedNoteLosesItsRow) {
    const QString stray = root + QStringLiteral("/stray.md");
    // Written before the manager starts and never imported, so the library has no note for it.
    writeAt(stray, "x", 1'700'000'000, 0);
    startManager();
    const QString path = root + QStringLiteral("/imported.md");
    // The wish has to be in place before the file appears, because it is looked up and used when
    // the import is handled.
    UserDataService::instance().setFocusOnImport(QUrl::fromLocalFile(path));
    writeAt(path, "dropped in", 1'700'000'000, 0);
    ASSERT_TRUE(waitFor([&] { return views->selected != nullptr; }));
    const auto note = Storage::shared().getBy(QUrl::fromLocalFile(path), false);
    EXPECT_EQ(views->selected, note);
    EXPECT_FALSE(UserDataService::instance().focusOnImport().has_value());
    // The note asked for is expected to arrive through setSelected alone, without a call to
    // insertRows.
    EXPECT_TRUE(views->inserted.isEmpty());

    // A file never registered goes without a trace; a note's file takes its row along.
    ASSERT_EQ(::unlink(native(stray).constData()), 0);
    ASSERT_EQ(::unlink(native(path).constData()), 0);
    // The stray file was deleted first and events are handled in order, so when this note's
    // removal shows, the stray's has been dealt with too.
    ASSERT_TRUE(waitFor([&] { return !views->removed.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());
    EXPECT_EQ(views->removed, Notes{note});
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(path), false), nullptr);
}

TEST_F(FileSystemEventManagerTest, NewCreationDateAloneUpdatesTheRowDateWithoutReadingTheText) {
    const auto note = existingNote("dated.md", "kept", 1'700'000'000);
    ASSERT_TRUE(note);
    startManager();
    // Changed behind the library's back: the text on disk differs, the file is no newer.
    note->setContent(AttributedString(QStringLiteral("in memory")));
    const QDateTime born(QDate(2020, 5, 1), QTime(8, 0), QTimeZone::utc());
    setFileCreationDate(note->url(), born);
    ASSERT_TRUE(waitFor([&] { return !views->reloadedDates.isEmpty(); }));
    ASSERT_TRUE(handledSoFar());
    EXPECT_EQ(note->creationDate(), std::optional<QDateTime>(born));
    EXPECT_EQ(views->reloadedDates, Notes{note});
    EXPECT_EQ(note->content().string(), QStringLiteral("in memory"));
    EXPECT_TRUE(views->reloadedRows.isEmpty());
}
