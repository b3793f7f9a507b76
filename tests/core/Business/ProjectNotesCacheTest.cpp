/*
 * Exercises how a folder's notes are loaded from the disk or from a JSON cache file, and how that
 * file is written, kept and removed. The fixture makes a temporary folder of two notes;
 * cacheFromDisk loads them, pins one and saves, and a second Project on the same path then plays
 * the later run that finds the cache. Which source was used is judged by the printed lines, by the
 * flags of the project and by the kernel's count of opens. Saving needs isReadyForCacheSaving,
 * which the tests set by hand after loading.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/StringDigests.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Counts every open of the folder or of a file directly inside it, as the kernel reports them.
class OpenCounter {
public:
    // Opens made before construction are not seen, so a test creates the counter after its own
    // preparations. The descriptor does not block, which lets count() drain the queue and return
    // instead of waiting for another event.
    explicit OpenCounter(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenCounter() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    int count() {
        // The bytes are read in place as inotify_event, so the buffer needs the alignment of that
        // type.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            // On a drained queue read gives -1, which is the normal end of the loop. The total is
            // kept in the object, so a second call returns the earlier opens plus the new ones.
            if (length <= 0)
                return m_count;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (event->mask & IN_OPEN)
                    ++m_count;
                // Records vary in length: a fixed header is followed by len bytes of padded file
                // name. An open of One.md takes 16 + 16 = 32 bytes, an open of the folder itself
                // 16, as it has no name.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    int m_count = 0;
};

// A failed assertion here leaves this helper but not the calling test, which runs on with the
// failure recorded.
void writeFile(const QString &path, const QByteArray &bytes = "# Title\nbody") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Sorted, so that comparisons do not depend on the order in which notes were loaded.
QStringList namesOf(const QList<std::shared_ptr<Note>> &notes) {
    QStringList names;
    for (const auto &note : notes)
        names.append(note->url().fileName());
    names.sort();
    return names;
}

class ProjectNotesCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting is static and outlives a test, so a value left by an earlier one is cleared
        // before loading.
        UserDefaultsManagement::setSkipNoteCacheOnce(false);
        base = TestEnvironment::makeTempDir();
        writeFile(base + QStringLiteral("/One.md"));
        writeFile(base + QStringLiteral("/Two.txt"));
        folder = std::make_shared<Project>(QUrl::fromLocalFile(base));
    }

    // The cache is found by the path, so this new object reads what the first one saved.
    std::shared_ptr<Project> sameFolderAgain() const { return std::make_shared<Project>(QUrl::fromLocalFile(base)); }
    QString cachePath() const { return folder->getCacheURL()->toLocalFile(); }
    void writeCache(const QByteArray &bytes) const {
        QFile file(cachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The notes of the folder from the disk, registered and cached.
    void cacheFromDisk() {
        testing::internal::CaptureStdout();
        const auto notes = folder->loadNotes(false);
        EXPECT_EQ(notes.size(), 2);
        // The pin is state that the note files do not hold, so a later load that shows it must
        // have taken it from the cache.
        notes.first()->setIsPinned(true);
        // Without this flag saveCache leaves the file alone, and the check for the saved line
        // below would fail.
        folder->isReadyForCacheSaving = true;
        folder->saveCache();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("From disk: 2, lbl: " + folder->label.toStdString()), std::string::npos) << printed;
        EXPECT_NE(printed.find("Cache saved for: " + folder->label.toStdString()), std::string::npos) << printed;
    }

    QString base;
    std::shared_ptr<Project> folder;
};
}

TEST_F(ProjectNotesCacheTest, CacheFileIsNamedByThePath) {
    const auto cacheUrl = folder->getCacheURL();
    ASSERT_TRUE(cacheUrl);
    EXPECT_EQ(cacheUrl->toLocalFile(), StandardFolders::caches() + u'/' + md5(base) + QStringLiteral(".cache"));
    // The label has no part in the cache name, so a renamed folder keeps its cache.
    folder->label = QStringLiteral("Renamed");
    EXPECT_EQ(folder->getCacheURL(), cacheUrl);
}

TEST_F(ProjectNotesCacheTest, NotesComeFromTheCacheWithoutOpeningANoteFile) {
    cacheFromDisk();
    // Which of the two notes came first is not fixed, so the pinned one is looked up by name. The
    // project is compared because the list can hold notes of other folders.
    const QString pinnedName = [&] {
        for (const auto &note : folder->storage.noteList())
            if (note->project() == folder && note->isPinned())
                return note->url().fileName();
        return QString();
    }();

    auto later = sameFolderAgain();
    OpenCounter opens(base);
    testing::internal::CaptureStdout();
    const auto notes = later->loadNotes(false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opens.count(), 0);
    EXPECT_NE(printed.find("From cache: 2"), std::string::npos) << printed;
    EXPECT_EQ(namesOf(notes), (QStringList{QStringLiteral("One.md"), QStringLiteral("Two.txt")}));
    // Notes from the cache have not been compared with the disk yet: validation is asked for, and
    // saving stays off until then.
    EXPECT_TRUE(later->isNeededCacheValidation);
    EXPECT_FALSE(later->isReadyForCacheSaving);
    for (const auto &note : notes) {
        EXPECT_EQ(note->project(), later);
        EXPECT_EQ(note->isPinned(), note->url().fileName() == pinnedName) << pinnedName.toStdString();
    }
}

TEST_F(ProjectNotesCacheTest, NotesComeFromTheDiskWhenTheCacheIsAbsentUnreadableOrDistrusted) {
    struct Case {
        const char *what;
        std::function<void()> prepare;
    };
    // Each case makes the cache unusable in its own way, and loadNotes(false) must then fall back
    // to the disk. The order matters, because a case starts with the cache file the previous one
    // left.
    const Case cases[] = {
        {"absent", [&] { QFile::remove(cachePath()); }},
        {"not JSON", [&] { writeCache("{not json"); }},
        {"a record without its url", [&] { writeCache(R"([{"title":"x"}])"); }},
        {"title rule migrated in this run", [&] {
             // The bad cache of the case before sends this first load to the disk, as
             // cacheFromDisk expects. It then leaves a valid cache, so the flag alone can cause
             // the disk load that is checked.
             cacheFromDisk();
             UserDefaultsManagement::setSkipNoteCacheOnce(true);
         }},
    };
    for (const Case &c : cases) {
        c.prepare();
        auto fresh = sameFolderAgain();
        OpenCounter opens(base);
        testing::internal::CaptureStdout();
        const auto notes = fresh->loadNotes(false);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("From disk: 2"), std::string::npos) << c.what << ": " << printed;
        EXPECT_GT(opens.count(), 0) << c.what;
        EXPECT_EQ(namesOf(notes), (QStringList{QStringLiteral("One.md"), QStringLiteral("Two.txt")})) << c.what;
        EXPECT_FALSE(fresh->isNeededCacheValidation) << c.what;
        // Cleared by hand, so that neither the next round nor a later test depends on the load
        // having used it up.
        UserDefaultsManagement::setSkipNoteCacheOnce(false);
    }
}

TEST_F(ProjectNotesCacheTest, CacheOnlyLoadsWithoutACacheRegisterNothing) {
    const qsizetype before = folder->storage.noteList().size();
    // With true the load may use the cache alone: a missing cache gives an empty list and a
    // request for validation, not a read of the disk.
    EXPECT_TRUE(folder->loadNotes(true).isEmpty());
    EXPECT_EQ(folder->storage.noteList().size(), before);
    EXPECT_TRUE(folder->isNeededCacheValidation);

    // An empty array is a valid cache: no notes, marked for validation.
    writeCache("[]");
    auto empty = sameFolderAgain();
    EXPECT_TRUE(empty->loadNotes(false).isEmpty());
    EXPECT_TRUE(empty->isNeededCacheValidation);
}

TEST_F(ProjectNotesCacheTest, CacheListingVanishedFilesStillMakesTheirNotes) {
    cacheFromDisk();
    QFile::remove(base + QStringLiteral("/Two.txt"));
    // Records become notes without a look at the disk, so the deleted Two.txt is still listed.
    EXPECT_EQ(namesOf(sameFolderAgain()->loadNotes(true)),
              (QStringList{QStringLiteral("One.md"), QStringLiteral("Two.txt")}));
}

TEST_F(ProjectNotesCacheTest, NothingIsWrittenBeforeTheFolderWasComparedWithTheDisk) {
    ASSERT_EQ(folder->loadNotes(false).size(), 2);
    // The file is replaced after the load, so a save of the two loaded notes would be visible as a
    // change. The saving flag is left unset here.
    writeCache("[]");
    folder->saveCache();
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[]"));
}

TEST_F(ProjectNotesCacheTest, OneRecordPerPathAndUnlockedNotesWithoutText) {
    const auto notes = folder->loadNotes(false);
    ASSERT_EQ(notes.size(), 2);
    // A second object for the same file, registered beside the first under another name.
    auto twin = std::make_shared<Note>(notes.first()->url(), folder);
    twin->setName(QStringLiteral("twin"));
    twin->setTitle(QStringLiteral("Twin title"));
    folder->storage.add(twin);
    // Another folder's note is not this folder's business.
    const QString otherBase = TestEnvironment::makeTempDir();
    writeFile(otherBase + QStringLiteral("/Else.md"));
    auto other = std::make_shared<Project>(QUrl::fromLocalFile(otherBase));
    other->loadNotes(false);
    // An unlocked encrypted note keeps its record as a locked one does: pin and dates, no text.
    writeFile(base + QStringLiteral("/Secret.etp"), "envelope");
    auto unlocked = std::make_shared<Note>(QUrl::fromLocalFile(base + QStringLiteral("/Secret.etp")), folder);
    unlocked->setDecryptedTemporarySrc(QUrl::fromLocalFile(TestEnvironment::makeTempDir()));
    // The text, title, preview, tag and image below all contain the same lowercase word, so one
    // search of the cache file at the end detects a leak from any of them.
    unlocked->setContent(AttributedString(QStringLiteral("secret words #secret")));
    unlocked->setTitle(QStringLiteral("secret title"));
    unlocked->setPreview(QStringLiteral("secret words"));
    unlocked->setTags({QStringLiteral("secret")});
    unlocked->setImageUrl(QList<QUrl>{QUrl::fromLocalFile(base + QStringLiteral("/i/secret.png"))});
    unlocked->addPin(false);
    folder->storage.add(unlocked);

    folder->isReadyForCacheSaving = true;
    testing::internal::CaptureStdout();
    folder->saveCache();
    testing::internal::GetCapturedStdout();

    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<NoteMeta> records = NoteMeta::decode(file.readAll());
    // Five notes were made: two loaded, the twin, the other folder's and the unlocked one. The
    // twin shares a path with a loaded note and the other folder's is left out, which gives 5 - 1
    // - 1 = 3 records.
    ASSERT_EQ(records.size(), 3);
    QStringList urls;
    for (const NoteMeta &record : records)
        urls.append(record.url.toLocalFile());
    urls.sort();
    EXPECT_EQ(urls, (QStringList{base + QStringLiteral("/One.md"), base + QStringLiteral("/Secret.etp"),
                                 base + QStringLiteral("/Two.txt")}));
    for (const NoteMeta &record : records) {
        if (record.url == twin->url()) {
            EXPECT_EQ(record.title, QStringLiteral("Twin title")) << "the later note of the list wins";
        }
        if (record.url == unlocked->url()) {
            EXPECT_TRUE(record.pinned);
            EXPECT_EQ(record.modificationDate, unlocked->modifiedLocalAt());
            EXPECT_TRUE(record.title.isEmpty());
            EXPECT_TRUE(record.preview.isEmpty());
            EXPECT_TRUE(record.tags.isEmpty());
            EXPECT_FALSE(record.imageUrl.has_value());
        }
    }
    // The first readAll left the position at the end; without the rewind the search would run on
    // no bytes and pass. The search is case-sensitive, so the file name Secret.etp in the record's
    // url does not match.
    file.seek(0);
    EXPECT_FALSE(file.readAll().contains("secret")) << "nothing of the text reaches the cache file";
}

TEST_F(ProjectNotesCacheTest, FailedWriteKeepsTheOldCache) {
    cacheFromDisk();
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the same object can be opened again after the failed save.
    file.close();
    // A read-only cache folder refuses the replacement file.
    const QString caches = StandardFolders::caches();
    if (::geteuid() == 0)
        GTEST_SKIP() << "file modes do not bind root";
    // Without the write bit no new file can be created in the folder, while the execute bit keeps
    // the old cache reachable.
    QFile::setPermissions(caches, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    testing::internal::CaptureStdout();
    folder->saveCache();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Restored before the checks, since a failed assertion would return early and leave the folder
    // read-only for later tests.
    QFile::setPermissions(caches, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_NE(printed.find("Serialization error."), std::string::npos) << printed;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ProjectNotesCacheTest, RemoveCache) {
    cacheFromDisk();
    testing::internal::CaptureStdout();
    folder->removeCache();
    folder->removeCache();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Comparing the whole output shows that the second removal, with no file left, prints nothing.
    EXPECT_EQ(printed, "Cache removed successfully at: " + cachePath().toStdString() + "\n");
    EXPECT_FALSE(QFile::exists(cachePath()));
}
