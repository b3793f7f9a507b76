/*
 * Checks that the notes and folder settings held in memory agree with the files on the disk after
 * loading, comparing and importing. A typical test loads a folder, changes files behind the
 * library's back, then has the folder compare itself and looks at the removed, added and modified
 * notes it reports. The last test builds the same files twice and requires reading on several
 * threads to give the same outcome as reading on one. Storage and its thread count are shared by
 * the whole process, and folders registered by one test are not taken out at its end. Log output
 * is captured because parts of it are checked as well.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlExtensions.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/time.h>

using namespace NoteTestSupport;

namespace {
// Sets the file's modification time to `when`, whole seconds since the epoch.
void setModified(const QString &path, time_t when) {
    // The second member is microseconds, set to zero so that dates compare equal to the second.
    // utimes expects the access time first, then the modification time.
    const timeval at = {when, 0};
    const timeval times[2] = {at, at};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// Sorted, so that comparisons do not depend on the order in which notes were found.
QStringList namesOf(const QList<std::shared_ptr<Note>> &notes) {
    QStringList names;
    for (const auto &note : notes)
        names.append(note->name());
    names.sort();
    return names;
}

// Compares pointers: another Note object for the same file would not count.
bool isRegistered(const std::shared_ptr<Note> &note) {
    return Storage::shared().noteList().contains(note);
}

// Returns the first match, or null when the folder has no note of that name.
std::shared_ptr<Note> noteNamed(const Project &folder, const QString &name) {
    for (const auto &note : Storage::shared().getNotesBy(folder)) {
        if (note->name() == name)
            return note;
    }
    return nullptr;
}
}

TEST(FolderReconcile, NotesInMemoryFollowTheFilesOnTheDisk) {
    const auto folder = registeredFolder();
    const QString root = folder->url.toLocalFile();
    // One date for every file: a second that ticks between two calls would make "same" look edited.
    const time_t old = time(nullptr) - 100;
    // All three files are dated 100 seconds back, so that a file rewritten later with the present
    // time is clearly newer.
    for (const char *name : {"gone.md", "edited.md", "same.md"}) {
        writeFile(root + u'/' + QString::fromUtf8(name), "old text");
        setModified(root + u'/' + QString::fromUtf8(name), old);
    }
    // Fixes what memory knows; each change to the files below is made after this point.
    folder->loadNotes(false);
    // A bundle whose text file has not arrived yet is no note on the disk.
    QDir().mkpath(root + QStringLiteral("/pending.textbundle"));
    Storage::shared().add(std::make_shared<Note>(QUrl::fromLocalFile(root + QStringLiteral("/pending.textbundle")), folder));
    const auto gone = noteNamed(*folder, QStringLiteral("gone.md"));
    const auto edited = noteNamed(*folder, QStringLiteral("edited.md"));
    const auto same = noteNamed(*folder, QStringLiteral("same.md"));
    ASSERT_TRUE(gone && edited && same);
    // As after a start from the cache.
    folder->isNeededCacheValidation = true;

    // One change of each kind: a file removed, one added, one edited, and one whose contents
    // change while its date does not.
    QFile::remove(root + QStringLiteral("/gone.md"));
    writeFile(root + QStringLiteral("/new.md"), "fresh #idea");
    writeFile(root + QStringLiteral("/edited.md"), "new text");
    // Another size but the same date: not reread.
    writeFile(root + QStringLiteral("/same.md"), "other text, longer");
    // Rewriting the file gave it the present date; this puts the old one back, so by date it looks
    // untouched.
    setModified(root + QStringLiteral("/same.md"), old);

    testing::internal::CaptureStdout();
    // The comparison is not forced, so it is the flag set above that makes it take place.
    const NotesDiff diff = folder->checkNotesCacheDiff(false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Cache diff found: removed - 2, added - 1, modified - 1, lbl: " + folder->label.toStdString()),
              std::string::npos)
        << log;
    // Two removals: the deleted file, and the bundle that is a folder on the disk but has no text
    // in it.
    EXPECT_EQ(namesOf(diff.removed), (QStringList{QStringLiteral("gone.md"), QStringLiteral("pending.textbundle")}));
    EXPECT_FALSE(isRegistered(gone));
    ASSERT_EQ(diff.added.size(), 1);
    EXPECT_TRUE(isRegistered(diff.added.first()));
    EXPECT_EQ(diff.added.first()->tags(), QStringList{QStringLiteral("idea")});
    EXPECT_EQ(diff.modified, QList<std::shared_ptr<Note>>{edited});
    EXPECT_EQ(edited->content().string(), QStringLiteral("new text"));
    // The comparison goes by the date, so the text of an unchanged note is not read.
    EXPECT_FALSE(same->isLoaded());
    EXPECT_TRUE(folder->isReadyForCacheSaving);

    testing::internal::CaptureStdout();
    // The first pass brought memory in line with the disk, so the second finds nothing. The line
    // of zeros in the log shows that it did compare.
    const NotesDiff again = folder->checkNotesCacheDiff(false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("removed - 0, added - 0, modified - 0"), std::string::npos);
    EXPECT_TRUE(again.removed.isEmpty() && again.added.isEmpty() && again.modified.isEmpty());

    // The folder itself is gone: so are its notes.
    ASSERT_TRUE(QDir(root).removeRecursively());
    // The three are edited.md, same.md and new.md; the other two left in the first comparison.
    EXPECT_EQ(folder->checkFSAndMemoryDiff().removed.size(), 3);
    EXPECT_TRUE(Storage::shared().getNotesBy(*folder).isEmpty());
}

TEST(FolderReconcile, ATrustedListIsLoadedWithoutComparing) {
    const auto folder = registeredFolder();
    writeFile(folder->url.toLocalFile() + QStringLiteral("/a.md"), "text #tag");
    folder->loadNotes(false);
    // Written after the load, so only a comparison with the disk could find it.
    writeFile(folder->url.toLocalFile() + QStringLiteral("/b.md"), "not yet known");

    testing::internal::CaptureStdout();
    const NotesDiff diff = folder->checkNotesCacheDiff(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Cache diff found"), std::string::npos);
    EXPECT_TRUE(diff.removed.isEmpty() && diff.added.isEmpty() && diff.modified.isEmpty());
    const auto note = noteNamed(*folder, QStringLiteral("a.md"));
    // Skipping the comparison does not skip the reading: the known note still gets its text and
    // tags.
    EXPECT_TRUE(note->isLoaded());
    EXPECT_EQ(note->tags(), QStringList{QStringLiteral("tag")});
    EXPECT_TRUE(folder->isReadyForCacheSaving);

    // Forced, the comparison finds the new file.
    EXPECT_EQ(namesOf(folder->checkNotesCacheDiff(true).added), QStringList{QStringLiteral("b.md")});
}

// States are saved under file names and put back by matching those names. Before each load the
// notes are set to the opposite of what was saved, so the load has to clear values as well as set
// them.
TEST(FolderReconcile, PreviewStatesAndPublishingIdsSurviveInTheFolderSettings) {
    const auto folder = registeredFolder();
    writeFile(folder->url.toLocalFile() + QStringLiteral("/a.md"), "a");
    writeFile(folder->url.toLocalFile() + QStringLiteral("/b.md"), "b");
    folder->loadNotes(false);
    const auto a = noteNamed(*folder, QStringLiteral("a.md"));
    const auto b = noteNamed(*folder, QStringLiteral("b.md"));

    a->setPreviewState(true);
    folder->saveNotesPreview();
    EXPECT_EQ(folder->settings.notesPreview, QStringList{QStringLiteral("a.md")});
    // After the swap memory says b while the settings say a, so loading must change both notes.
    a->setPreviewState(false);
    b->setPreviewState(true);
    folder->loadNotesPreview();
    EXPECT_TRUE(a->previewState());
    EXPECT_FALSE(b->previewState());

    a->setPreviewState(false);
    folder->saveNotesPreview();
    EXPECT_TRUE(folder->settings.notesPreview.isEmpty());
    a->setPreviewState(true);
    // An empty list is a valid saved state and switches the preview off.
    folder->loadNotesPreview();
    EXPECT_FALSE(a->previewState());

    // No map at all means that nothing was ever stored: loading reports no result and leaves the
    // ids in memory alone.
    folder->settings.notesAPI.reset();
    b->setApiId(QStringLiteral("kept"));
    EXPECT_FALSE(folder->loadWebAPI().has_value());
    EXPECT_EQ(b->apiId(), QStringLiteral("kept"));

    b->setApiId(std::nullopt);
    a->setApiId(QStringLiteral("id-1"));
    folder->saveWebAPI();
    EXPECT_EQ(folder->settings.notesAPI, (QMap<QString, QString>{{QStringLiteral("a.md"), QStringLiteral("id-1")}}));
    // Sets up one gain and one loss: a is in the map but has no id, b has an id the map does not
    // know.
    a->setApiId(std::nullopt);
    b->setApiId(QStringLiteral("stale"));
    const auto changed = folder->loadWebAPI();
    ASSERT_TRUE(changed.has_value());
    // The first list holds notes that received an id, the second those that lost theirs.
    EXPECT_EQ(changed->first, QList<std::shared_ptr<Note>>{a});
    EXPECT_EQ(changed->second, QList<std::shared_ptr<Note>>{b});
    EXPECT_EQ(a->apiId(), QStringLiteral("id-1"));
    EXPECT_FALSE(b->apiId().has_value());

    // An empty map, unlike a missing one, says that no note is published, so existing ids are
    // cleared.
    folder->settings.notesAPI = QMap<QString, QString>{};
    folder->loadWebAPI();
    EXPECT_FALSE(a->apiId().has_value());
}

TEST(FolderReconcile, ImportingANoteFileThatAppeared) {
    Storage &storage = Storage::shared();
    const auto folder = registeredFolder();
    const QString root = folder->url.toLocalFile();
    EXPECT_EQ(storage.importNote(QUrl::fromLocalFile(root + QStringLiteral("/missing.md"))), nullptr);

    writeFile(root + QStringLiteral("/new.md"), "text #tag");
    testing::internal::CaptureStdout();
    const auto note = storage.importNote(QUrl::fromLocalFile(root + QStringLiteral("/new.md")));
    // Compared in full, so any further output during the import would fail here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FSWatcher import note: \"new.md\"\n");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(storage.noteList().contains(note));
    EXPECT_EQ(note->tags(), QStringList{QStringLiteral("tag")});
    // The note starts out with the file's own date, so a later comparison does not take it for
    // changed.
    EXPECT_EQ(note->modifiedLocalAt(), note->getFileModifiedDate());
    // A path that is already registered gives null, not the existing note.
    EXPECT_EQ(storage.importNote(QUrl::fromLocalFile(root + QStringLiteral("/new.md"))), nullptr);

    // Letter case tells files apart: only the very path registered is known.
    const struct {
        // The rows build on each other: NEW.md is imported by the first and therefore refused by
        // the fourth, and new.md was registered before the loop.
        const char *name;
        bool imported;
    } cases[] = {{"NEW.md", true}, {"New.md", true}, {"new.md", false}, {"NEW.md", false}, {"new.MD", true}};
    for (const auto &row : cases) {
        const QString path = root + u'/' + QLatin1String(row.name);
        // A new file holds its own name as text, so a note that was read from a file differing in
        // case would show the wrong name. An existing file is left as it is.
        if (!QFile::exists(path))
            writeFile(path, row.name);
        testing::internal::CaptureStdout();
        const auto imported = storage.importNote(QUrl::fromLocalFile(path));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(imported != nullptr, row.imported) << row.name;
        // A refused import has no note whose text could be checked.
        if (imported) {
            EXPECT_EQ(imported->content().string(), QLatin1String(row.name));
        }
    }
    EXPECT_EQ(note->content().string(), QStringLiteral("text #tag"));

    const QString bundle = root + QStringLiteral("/b.textbundle");
    QDir().mkpath(bundle);
    // A bundle folder without its text file is refused, and the same path is accepted once text.md
    // is there.
    EXPECT_EQ(storage.importNote(QUrl::fromLocalFile(bundle)), nullptr);
    writeFile(bundle + QStringLiteral("/text.md"), "bundle text");
    EXPECT_NE(storage.importNote(QUrl::fromLocalFile(bundle)), nullptr);

    // This directory is not registered as a folder of the library, so a file in it has no project
    // to belong to.
    const QString outside = TestEnvironment::makeTempDir();
    writeFile(outside + QStringLiteral("/x.md"), "x");
    EXPECT_EQ(storage.importNote(QUrl::fromLocalFile(outside + QStringLiteral("/x.md"))), nullptr);
}

TEST(FolderReconcile, AttachmentFoldersAreHiddenOnceAndFoldersWithNotesNever) {
    Storage &storage = Storage::shared();
    const QString root = TestEnvironment::makeTempDir();
    const auto hiddenMark = [](const QString &path) { return isHidden(QUrl::fromLocalFile(path)); };

    writeFile(root + QStringLiteral("/images/pic.png"));
    storage.hideImages(root + QStringLiteral("/images"), root + QStringLiteral("/images"));
    EXPECT_TRUE(hiddenMark(root + QStringLiteral("/images")));

    // The endings are written in mixed case on purpose: .MD and .TextBundle must be recognised as
    // notes too.
    for (const char *noteFile : {"withNotes/a.MD", "withBundle/b.TextBundle/text.md"}) {
        const QString path = root + u'/' + QString::fromUtf8(noteFile);
        writeFile(path);
        // Takes the first part of the relative path, so "withBundle/b.TextBundle/text.md" gives
        // "withBundle", the folder that holds the bundle.
        const QString folder = root + u'/' + QString::fromUtf8(noteFile).section(u'/', 0, 0);
        storage.hideImages(folder, folder);
        EXPECT_FALSE(hiddenMark(folder)) << noteFile;
    }

    // Looked at once per run: later changes do not count.
    QFile::remove(root + QStringLiteral("/withNotes/a.MD"));
    // The folder has no note left and would be hidden if it were examined afresh; the earlier look
    // still decides.
    storage.hideImages(root + QStringLiteral("/withNotes"), root + QStringLiteral("/withNotes"));
    EXPECT_FALSE(hiddenMark(root + QStringLiteral("/withNotes")));

    writeFile(root + QStringLiteral("/relative/pic.png"));
    // The folder itself is like the hidden one above, but the second path is relative, and then it
    // is expected to be left alone.
    storage.hideImages(root + QStringLiteral("/relative"), QStringLiteral("relative"));
    storage.hideImages(root + QStringLiteral("/dots"), root + QStringLiteral("/../dots"));
    EXPECT_FALSE(hiddenMark(root + QStringLiteral("/relative")));
}

namespace {
// Folders of notes of every kind the loading reads differently, some as after a start from the
// caches with files changed since; the same files under each root.
QList<std::shared_ptr<Project>> library() {
    QList<std::shared_ptr<Project>> folders;
    const time_t old = time(nullptr) - 100;
    // Folder 0 is freshly loaded, folders 1 and 2 have changes to reconcile, and folder 2 also
    // takes titles from the first line.
    for (int f = 0; f < 3; ++f) {
        const auto folder = registeredFolder();
        const QString root = folder->url.toLocalFile();
        QDir().mkpath(root + QStringLiteral("/i"));
        writeFile(root + QStringLiteral("/i/p.png"), QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
        // Forty notes over five kinds of text make eight of each kind, enough work to be shared
        // out among several threads.
        for (int n = 0; n < 40; ++n) {
            QByteArray text;
            switch (n % 5) {
            case 0: text = "# Title " + QByteArray::number(n) + "\n\nSome #tag" + QByteArray::number(n % 3) + " words."; break;
            case 1: text = "---\ntitle: \"Plan " + QByteArray::number(n) + "\"\n---\nbody #plan"; break;
            case 2: text = "![p](i/p.png) picture and [[link]]\n- [ ] task #todo\n"; break;
            case 3: text = "```\n#include <x>\n```\n#real (#also) ](#not) `#code`"; break;
            default: text = QByteArray(3000, 'a') + " #long\n" + QByteArray("\xC3\xA9\xCC\x81 ", 5).repeated(100); break;
            }
            writeFile(root + QStringLiteral("/n%1.md").arg(n), text);
            setModified(root + QStringLiteral("/n%1.md").arg(n), old);
        }
        folder->loadNotes(false);
        // Each of these folders ends up with one note removed, one added and one modified: n0.md,
        // added.md and n1.md.
        if (f > 0) {
            folder->isNeededCacheValidation = true;
            QFile::remove(root + QStringLiteral("/n0.md"));
            writeFile(root + QStringLiteral("/added.md"), "new #fresh");
            writeFile(root + QStringLiteral("/n1.md"), "edited #changed");
        }
        if (f == 2)
            folder->settings.firstLineAsTitle = true;
        folders.append(folder);
    }
    return folders;
}

// What loading leaves in a folder's notes, by file name.
QStringList stateOf(const Project &folder) {
    QStringList state;
    for (const auto &note : Storage::shared().getNotesBy(folder)) {
        QStringList images;
        // Only the file name is kept, because the two libraries lie under different roots and full
        // URLs would never match.
        for (const QUrl &url : note->imageUrl().value_or(QList<QUrl>{}))
            images.append(url.fileName());
        state.append(QStringList{note->name(), note->title(), note->preview(), note->tags().join(u','),
                                 note->content().string(), note->fileName(), images.join(u','),
                                 note->isLoaded() ? QStringLiteral("loaded") : QStringLiteral("not loaded")}
                         .join(u'|'));
    }
    // Sorted, since the order of the notes is not what the test compares.
    state.sort();
    return state;
}

// Three strings in the order removed, added, modified; an empty list gives an empty string, so the
// positions stay fixed.
QStringList namesOf(const NotesDiff &diff) {
    return {namesOf(diff.removed).join(u','), namesOf(diff.added).join(u','), namesOf(diff.modified).join(u',')};
}
}

// Reading every folder's notes in one pass on the loading threads leaves each note, and reports
// each folder, as reading them one folder and one note after the other does.
TEST(FolderReconcile, NotesReadSideBySideAsOneAfterTheOther) {
    // Remembers the process-wide setting so that it can be put back for other tests.
    const int threads = Storage::noteReadingThreadCount();
    Storage::setNoteReadingThreads(1);
    // The expected outcome comes from a real run on one thread, not from a list written by hand.
    const QList<std::shared_ptr<Project>> inTurn = library();
    QList<QStringList> expectedDiffs;
    testing::internal::CaptureStdout();
    for (const auto &folder : inTurn)
        expectedDiffs.append(namesOf(folder->checkNotesCacheDiff(false)));
    Storage::shared().loadNotesContent();
    (void)testing::internal::GetCapturedStdout();

    Storage::setNoteReadingThreads(8);
    // A second set of files is needed because the first has already been reconciled and would
    // report no differences.
    const QList<std::shared_ptr<Project>> sideBySide = library();
    testing::internal::CaptureStdout();
    const QList<NotesDiff> diffs = Storage::shared().checkNotesCacheDiffs(false);
    Storage::shared().loadNotesContent();
    const std::string log = testing::internal::GetCapturedStdout();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // skip it.
    Storage::setNoteReadingThreads(threads);

    // Every registered folder is reported, in order; these are the last three.
    ASSERT_GE(diffs.size(), 3);
    // The library built last comes last in the result: with six folders reported, f = 0, 1, 2
    // would read entries 3, 4 and 5.
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(namesOf(diffs.at(diffs.size() - 3 + f)), expectedDiffs.at(f)) << f;
        EXPECT_EQ(stateOf(*sideBySide.at(f)), stateOf(*inTurn.at(f))) << f;
        EXPECT_TRUE(sideBySide.at(f)->isReadyForCacheSaving);
    }
    // Folder 1 is one of those with changes, so its line in the log must show one of each.
    EXPECT_NE(log.find("Cache diff found: removed - 1, added - 1, modified - 1, lbl: " + sideBySide.at(1)->label.toStdString()),
              std::string::npos);
}
