/*
 * Follows the welcome folder through one long scenario: switched off, copied on the first start,
 * and left alone on the next. The steps depend on one another, because checkWelcome() decides by
 * the setting and by whether the folder is already on the disk.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/UserDefaultsManagement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// absolutePath() drops a trailing slash, so the joined path has exactly one separator before
// "Welcome".
QString welcomeFolder() {
    return QDir(Storage::shared().getDefault()->url.toLocalFile()).absolutePath() + QStringLiteral("/Welcome");
}

} // namespace

// One registry per process: the cases run in order on the same default folder.
TEST(StorageWelcome, FirstStartCopiesTheNotesOnceNewestFirstInNameOrder) {
    Storage &storage = Storage::shared();
    ASSERT_TRUE(storage.getDefault());
    // A folder left by an earlier run would count as already copied and keep the notes from being
    // written.
    QDir(welcomeFolder()).removeRecursively();

    UserDefaultsManagement::setShowWelcome(false);
    storage.checkWelcome();
    EXPECT_FALSE(QFileInfo::exists(welcomeFolder()));

    UserDefaultsManagement::setShowWelcome(true);
    storage.checkWelcome();
    ASSERT_TRUE(QFileInfo(welcomeFolder()).isDir());
    const auto project = storage.getProjectBy(QUrl::fromLocalFile(welcomeFolder() + u'/'));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->label, QStringLiteral("Welcome"));
    EXPECT_EQ(storage.welcomeProject, project);
    ASSERT_TRUE(storage.welcomeNote);
    EXPECT_EQ(storage.welcomeNote->fileName(), QStringLiteral("1. Introduction"));
    EXPECT_TRUE(storage.welcomeNote->content().string().startsWith(QStringLiteral("# Welcome to Quirnel")));

    // Every bundle's text is writable and dated so that newest first is ascending name order.
    QStringList bundles = QDir(welcomeFolder()).entryList({QStringLiteral("*.textbundle")}, QDir::Dirs);
    // Three bundles at least, so the loop below compares two or more pairs of dates.
    ASSERT_GE(bundles.size(), 3);
    // Plain string order: a name starting with "10." would come before one starting with "2.".
    std::sort(bundles.begin(), bundles.end());
    std::optional<QDateTime> previous;
    for (const QString &bundle : bundles) {
        const QString text = welcomeFolder() + u'/' + bundle + QStringLiteral("/text.markdown");
        EXPECT_TRUE(QFileInfo(text).isWritable()) << bundle.toStdString();
        const auto created = storedCreationDate(QUrl::fromLocalFile(text));
        ASSERT_TRUE(created) << bundle.toStdString();
        if (previous) {
            // Dates must fall strictly from one name to the next; two equal dates fail as well.
            EXPECT_GT(*previous, *created) << bundle.toStdString();
        }
        previous = created;
    }
    // The folder holds nothing but notes: each entry on the disk has to match one registered note.
    EXPECT_EQ(storage.getNotesBy(*project).size(), QDir(welcomeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());

    // The folder exists now: the next start copies nothing, even with a note deleted.
    const QString removed = welcomeFolder() + u'/' + bundles.last();
    ASSERT_TRUE(QDir(removed).removeRecursively());
    // Cleared by hand, so a note found here after the second call could only have been set by that
    // call.
    storage.welcomeNote = nullptr;
    storage.checkWelcome();
    EXPECT_FALSE(QFileInfo::exists(removed));
    EXPECT_FALSE(storage.welcomeNote);
}
