#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace NoteTestSupport;

namespace {
const char *const notePaths[] = {"/A/a.md", "/A/B/b.md", "/A/B/C/c.md", "/A/B2/d.md", "/Z/z.md"};
}

// Nested folders of the cached tree are made side by side, and a parent's scan finds its
// subfolders too: each folder is registered once, and every note belongs to the very folder
// object the registry holds, in the registry's folder order.
TEST(CachedTreeLoading, NestedFoldersRegisteredOnceWithTheirOwnNotes) {
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("root"));
    for (const char *path : notePaths)
        writeFile(root + QString::fromUtf8(path), "text");
    UserDefaultsManagement::setCustomStoragePath(root);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(runToCleanExit(qsizetype(std::size(notePaths))) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    UserDefaultsManagement::setCrashedLastTime(false);
    Storage &storage = Storage::shared();
    storage.loadInboxAndTrash();
    const QList<std::shared_ptr<Project>> folders = storage.getProjects();
    QSet<QUrl> seen;
    for (const auto &folder : folders) {
        EXPECT_FALSE(seen.contains(folder->url)) << folder->url.toString().toStdString();
        seen.insert(folder->url);
    }

    const QList<std::shared_ptr<Note>> notes = storage.noteList();
    ASSERT_EQ(notes.size(), qsizetype(std::size(notePaths)));
    qsizetype lastFolder = -1;
    for (const auto &note : notes) {
        EXPECT_TRUE(note->isLoadedFromCache()) << note->name().toStdString();
        const qsizetype index = folders.indexOf(note->project());
        ASSERT_GE(index, 0) << note->name().toStdString();
        EXPECT_EQ(folders.at(index).get(), note->project().get()) << note->name().toStdString();
        EXPECT_GE(index, lastFolder) << note->name().toStdString();
        lastFolder = index;
    }
}
