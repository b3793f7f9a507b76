/*
 * Runs the note library twice over the same folders and checks what the second start finds. A
 * forked child does the first run and leaves the caches on disk; the parent then changes files as
 * if the program were closed and starts a Storage of its own. That storage must first show the
 * library as cached, then report folder differences, then note differences, and finally load the
 * remaining text. The order matters, because each stage is checked against the state left by the
 * one before.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/Storage.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace NoteTestSupport;

namespace {
// Sets access and modification time to now plus the given seconds, so a negative value lies in the
// past. The helper returns void because the gtest ASSERT macros require it, and a failure leaves
// only this helper, not the calling test.
void setModified(const QString &path, int seconds) {
    const timeval moment = {time(nullptr) + seconds, 0};
    const timeval times[2] = {moment, moment};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// The paths below `root`, relative to it, sorted.
QStringList relative(const QString &root, const QList<std::shared_ptr<Project>> &folders) {
    QStringList result;
    for (const auto &folder : folders) {
        // The added slash keeps a sibling such as /tmp/root2 from matching /tmp/root and leaves
        // out the root itself. The cut keeps that slash, so /tmp/root/Sub becomes /Sub.
        if (folder->url.toLocalFile().startsWith(root + u'/'))
            result.append(folder->url.toLocalFile().mid(root.size()));
    }
    result.sort();
    return result;
}

QStringList relative(const QString &root, const QList<std::shared_ptr<Note>> &notes) {
    QStringList result;
    for (const auto &note : notes) {
        if (note->url().toLocalFile().startsWith(root + u'/'))
            result.append(note->url().toLocalFile().mid(root.size()));
    }
    result.sort();
    return result;
}
}

// The registry exists once per process: the first run is a child process, the second this one.
TEST(LibraryLoading, ChangesMadeWhileClosedAppearAfterAStartFromTheCaches) {
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("root"));
    const QString ext = TestEnvironment::makeTempDir(QStringLiteral("ext"));
    // Dating the files 100 seconds back gives the later rewrite of c.md a clearly different
    // modification time. Size would not reveal that change, since "old text" and "new text" are
    // both eight bytes long.
    for (const char *path : {"/a.md", "/b.md", "/Sub/c.md", "/Sub/d.md", "/Gone/e.md"}) {
        writeFile(root + QString::fromUtf8(path), "old text");
        setModified(root + QString::fromUtf8(path), -100);
    }
    for (const char *path : {"/f.md", "/ExtSub/g.md", "/ExtGone/h.md"}) {
        writeFile(ext + QString::fromUtf8(path), "old text");
        setModified(ext + QString::fromUtf8(path), -100);
    }
    UserDefaultsManagement::setCustomStoragePath(root);
    SandboxBookmark::sharedInstance().save(QUrl::fromLocalFile(ext));

    // The fork has to come before this process first uses Storage. Memory changed in the child
    // never reaches the parent, only what it writes to disk does.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and static destructors copied from the test process, and the
    // result travels back as the exit status.
    if (child == 0)
        ::_exit(runToCleanExit(8) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a child
    // killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // While the program is closed.
    writeFile(root + QStringLiteral("/Sub/c.md"), "new text");
    QFile::remove(root + QStringLiteral("/b.md"));
    writeFile(root + QStringLiteral("/n.md"), "new note");
    // A rename is later expected as a pair: d.md removed and d2.md added.
    QFile::rename(root + QStringLiteral("/Sub/d.md"), root + QStringLiteral("/Sub/d2.md"));
    QDir(root + QStringLiteral("/Gone")).removeRecursively();
    writeFile(root + QStringLiteral("/New/x.md"), "x");
    writeFile(ext + QStringLiteral("/ExtNew/y.md"), "y");
    QDir(ext + QStringLiteral("/ExtGone")).removeRecursively();

    UserDefaultsManagement::setCrashedLastTime(false);
    Storage &storage = Storage::shared();
    EXPECT_FALSE(storage.isCrashedLastTime);
    storage.loadInboxAndTrash();
    // The library as the first run left it, from the caches alone.
    QList<std::shared_ptr<Note>> all = storage.noteList();
    // Five notes under root and three under ext. The deleted b.md still counts and the new n.md
    // does not yet.
    EXPECT_EQ(all.size(), 8);
    for (const auto &note : all) {
        EXPECT_TRUE(note->isLoadedFromCache()) << note->name().toStdString();
        EXPECT_FALSE(note->isLoaded()) << note->name().toStdString();
    }

    const LibraryDiff folders = storage.getProjectDiffs();
    EXPECT_EQ(relative(root, folders.removed), QStringList{QStringLiteral("/Gone")});
    EXPECT_EQ(relative(root, folders.added), QStringList{QStringLiteral("/New")});
    EXPECT_EQ(relative(ext, folders.removed), QStringList{QStringLiteral("/ExtGone")});
    EXPECT_EQ(relative(ext, folders.added), QStringList{QStringLiteral("/ExtNew")});
    // Only notes of folders that came or went are listed here. Changes inside surviving folders,
    // such as the missing b.md, come from checkNotesCacheDiff below.
    EXPECT_EQ(relative(root, folders.removedNotes), QStringList{QStringLiteral("/Gone/e.md")});
    EXPECT_EQ(relative(ext, folders.removedNotes), QStringList{QStringLiteral("/ExtGone/h.md")});
    EXPECT_EQ(relative(root, folders.addedNotes), QStringList{QStringLiteral("/New/x.md")});
    EXPECT_EQ(relative(ext, folders.addedNotes), QStringList{QStringLiteral("/ExtNew/y.md")});
    const auto added = storage.getProjectBy(QUrl::fromLocalFile(ext + QStringLiteral("/ExtNew")));
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->parent, nullptr);
    EXPECT_TRUE(added->parent.lock()->isBookmark);
    EXPECT_EQ(storage.getProjectBy(QUrl::fromLocalFile(root + QStringLiteral("/New")))->parent, storage.getDefault());

    QList<std::shared_ptr<Note>> removed, addedNotes, modified;
    for (const auto &project : storage.getProjects()) {
        const NotesDiff diff = project->checkNotesCacheDiff(false);
        removed.append(diff.removed);
        addedNotes.append(diff.added);
        modified.append(diff.modified);
    }
    // /Gone/e.md is reported a second time, after getProjectDiffs, whereas /New/x.md is not
    // repeated among the added notes. Uppercase sorts before lowercase, which puts /b.md last.
    EXPECT_EQ(relative(root, removed), (QStringList{QStringLiteral("/Gone/e.md"), QStringLiteral("/Sub/d.md"),
                                                    QStringLiteral("/b.md")}));
    EXPECT_EQ(relative(ext, removed), QStringList{QStringLiteral("/ExtGone/h.md")});
    EXPECT_EQ(relative(root, addedNotes), (QStringList{QStringLiteral("/Sub/d2.md"), QStringLiteral("/n.md")}));
    // This is an assertion because first() below must not be called on an empty list.
    ASSERT_EQ(relative(root, modified), QStringList{QStringLiteral("/Sub/c.md")});
    EXPECT_EQ(modified.first()->content().string(), QStringLiteral("new text"));
    // Unchanged notes were not read again.
    const auto unchanged = storage.getBy(QUrl::fromLocalFile(root + QStringLiteral("/a.md")));
    ASSERT_NE(unchanged, nullptr);
    EXPECT_FALSE(unchanged->isLoaded());

    // A cancelled run (a quit meanwhile) reads nothing more.
    Operation cancelled([](Operation &) {});
    cancelled.cancel();
    storage.loadNotesContent(&cancelled);
    EXPECT_FALSE(unchanged->isLoaded());

    // Without an operation the load has finished by the time the call returns, as the next line
    // relies on.
    storage.loadNotesContent();
    EXPECT_TRUE(unchanged->isLoaded());
    QStringList names;
    for (const auto &note : storage.noteList())
        names.append(note->name());
    names.sort();
    // The eight cached notes lose b, d, e and h and gain d2, n, x and y, which makes eight again.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.md"), QStringLiteral("c.md"), QStringLiteral("d2.md"),
                                  QStringLiteral("f.md"), QStringLiteral("g.md"),
                                  QStringLiteral("n.md"), QStringLiteral("x.md"), QStringLiteral("y.md")}));
}
