/*
 * Checks what happens to the notes when their folder changes: the question asked, the entries that
 * move, and the ones that stay behind with an alert. Each test works on real folders, runs
 * promptToMoveDatabase or move, and then lists what is in them. The AlertAnswerer has to exist
 * before the call, since the alerts open and are answered inside it. With promptToMoveDatabase the
 * first recorded text is the question and later ones are reports; move asks nothing, so its first
 * text is already a report.
 */
#include "app/AppDelegate.h"
#include "platform/ExtendedAttributes.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/ModalAnswerers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

namespace {

QStringList entries(const QString &folder) {
    // Hidden brings in names such as ".hidden.md", and System brings in pipes and broken links,
    // which QDir leaves out otherwise. Without them an entry left behind could go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QUrl folderUrl(const QString &path) {
    return QUrl::fromLocalFile(path);
}

const QString moveQuestion = QStringLiteral("Do you want to move current notes in the new destination?");

} // namespace

TEST(AppDelegateMove, ReturnAnswersNoAndMovesNothing) {
    const QString from = TestEnvironment::makeTempDir(QStringLiteral("old"));
    const QString to = TestEnvironment::makeTempDir(QStringLiteral("new"));
    writeFile(from + QStringLiteral("/Shopping.md"), "Milk\n");

    AppDelegate delegate;
    // No button is named here, which stands for pressing Return, so the alert's default answer has
    // to be the one that moves nothing.
    AlertAnswerer answerer;
    delegate.promptToMoveDatabase(folderUrl(from), folderUrl(to), moveQuestion);

    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(),
              moveQuestion + QStringLiteral("\nOtherwise, the database of your notes will be available at: ") + from);
    EXPECT_EQ(entries(from), QStringList{QStringLiteral("Shopping.md")});
    EXPECT_TRUE(entries(to).isEmpty());
}

TEST(AppDelegateMove, YesMovesAllButCollisionsAndTheOldTrashJoinsTheNewOne) {
    const QString from = TestEnvironment::makeTempDir(QStringLiteral("old"));
    const QString to = TestEnvironment::makeTempDir(QStringLiteral("new")) + QStringLiteral("/not yet made");
    // There are three groups. Shopping.md, .hidden.md and Ideas exist only in the source and move.
    // Trash and Welcome exist on both sides and cause no alert. Taken.md exists on both sides with
    // different text and causes one.
    writeFile(from + QStringLiteral("/Shopping.md"), "Milk\n");
    writeFile(from + QStringLiteral("/.hidden.md"), "Hidden\n");
    writeFile(from + QStringLiteral("/Ideas/Garden.md"), "Tomatoes\n");
    writeFile(from + QStringLiteral("/Trash/Old.md"), "Old\n");
    writeFile(from + QStringLiteral("/Welcome/1. Introduction.md"), "Hello\n");
    writeFile(from + QStringLiteral("/Taken.md"), "mine\n");
    writeFile(to + QStringLiteral("/Trash/Older.md"), "Older\n");
    writeFile(to + QStringLiteral("/Welcome/1. Introduction.md"), "Hello\n");
    writeFile(to + QStringLiteral("/Taken.md"), "theirs\n");

    AppDelegate delegate;
    AlertAnswerer answerer(QStringLiteral("Yes"));
    delegate.promptToMoveDatabase(folderUrl(from), folderUrl(to), moveQuestion);

    // The question, then one alert: "Trash" and "Welcome" pass silently.
    ASSERT_EQ(answerer.texts.size(), 2) << answerer.texts.join(u'|').toStdString();
    EXPECT_EQ(answerer.texts.at(1), QStringLiteral("We can not move \"") + to +
                                        QStringLiteral("/Taken.md\" because this item already exist in selected destination.\n"));
    EXPECT_EQ(entries(to), (QStringList{QStringLiteral(".hidden.md"), QStringLiteral("Ideas"), QStringLiteral("Shopping.md"),
                                        QStringLiteral("Taken.md"), QStringLiteral("Trash"), QStringLiteral("Welcome")}));
    EXPECT_EQ(readAll(to + QStringLiteral("/Ideas/Garden.md")), "Tomatoes\n");
    // The old trash is merged entry by entry, so its file joins the one already there instead of
    // the whole folder counting as a collision.
    EXPECT_EQ(entries(to + QStringLiteral("/Trash")), (QStringList{QStringLiteral("Old.md"), QStringLiteral("Older.md")}));
    // What could not move stays where it was, and nothing was replaced.
    EXPECT_EQ(readAll(to + QStringLiteral("/Taken.md")), "theirs\n");
    EXPECT_EQ(readAll(from + QStringLiteral("/Taken.md")), "mine\n");
    // Welcome stays because the destination has its own, and Trash stays as a folder, emptied of
    // what it held.
    EXPECT_EQ(entries(from), (QStringList{QStringLiteral("Taken.md"), QStringLiteral("Trash"), QStringLiteral("Welcome")}));
    EXPECT_TRUE(entries(from + QStringLiteral("/Trash")).isEmpty());
}

TEST(AppDelegateMove, ADestinationThatIsTheSourceOrLiesInsideItIsRefused) {
    const QString from = TestEnvironment::makeTempDir(QStringLiteral("notes"));
    writeFile(from + QStringLiteral("/Shopping.md"), "Milk\n");
    writeFile(from + QStringLiteral("/Ideas/Garden.md"), "Tomatoes\n");
    // A path through this link lies inside the source without starting with its path, so comparing
    // the texts of the two paths would miss it.
    const QString link = TestEnvironment::makeTempDir(QStringLiteral("links")) + QStringLiteral("/notes");
    ASSERT_TRUE(QFile::link(from, link));

    // The source itself, the same with a slash, a folder inside it, one whose parent does not
    // exist either, and one reached through the link. For "New/Deeper" the check cannot rely on
    // the destination being there to resolve.
    for (const QString &to : {from, from + QStringLiteral("/"), from + QStringLiteral("/Ideas"),
                              from + QStringLiteral("/New/Deeper"), link + QStringLiteral("/Ideas")}) {
        SCOPED_TRACE(to.toStdString());
        AppDelegate delegate;
        AlertAnswerer answerer(QStringLiteral("Yes"));
        delegate.promptToMoveDatabase(folderUrl(from), folderUrl(to), moveQuestion);

        // The question, then the refusal: nothing moved, nothing made.
        ASSERT_EQ(answerer.texts.size(), 2);
        EXPECT_TRUE(answerer.texts.at(1).contains(QStringLiteral("because it is their current folder or lies inside it")));
        // "New" is absent from the list, so the refusal came before any destination folder was
        // made.
        EXPECT_EQ(entries(from), (QStringList{QStringLiteral("Ideas"), QStringLiteral("Shopping.md")}));
        EXPECT_EQ(entries(from + QStringLiteral("/Ideas")), QStringList{QStringLiteral("Garden.md")});
    }
}

TEST(AppDelegateMove, EntriesCrossFileSystemsIntactAndAFailureShowsItsReason) {
    const QString from = TestEnvironment::makeTempDir(QStringLiteral("notes"));
    QTemporaryDir other(QStringLiteral("/dev/shm/quirnel-move-XXXXXX"));
    struct stat here {};
    struct stat there {};
    // Within one file system a plain rename would do, and the copying this test is about would not
    // run. Equal st_dev values mean just that, so the test is skipped.
    if (!other.isValid() || ::stat(QFile::encodeName(from).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString to = other.path() + QStringLiteral("/Quirnel");

    writeFile(from + QStringLiteral("/Ideas/Garden.md"), "Tomatoes\n");
    writeFile(from + QStringLiteral("/Ideas/assets/plan.png"), QByteArray(300000, 'x'));
    // A copy of the bytes alone would lose this attribute and the permissions set next; both are
    // checked again at the destination.
    ExtendedAttributes::set(from + QStringLiteral("/Ideas/Garden.md"), QStringLiteral("co.dorvek.quirnel.cursor"), "42");
    ASSERT_TRUE(QFile::setPermissions(from + QStringLiteral("/Ideas/Garden.md"), QFile::ReadOwner | QFile::WriteOwner));
    // The link's target is relative, so it has to be carried over as text and not turned into a
    // copy of the note.
    ASSERT_TRUE(QFile::link(QStringLiteral("Ideas/Garden.md"), from + QStringLiteral("/Garden link.md")));
    // A pipe cannot be copied to another file system.
    const QString pipe = from + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    AppDelegate delegate;
    AlertAnswerer answerer;
    // The result is true although the pipe stays behind, so it does not mean that everything
    // moved; only the alert tells.
    EXPECT_TRUE(delegate.move(folderUrl(from), folderUrl(to)));

    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(), QStringLiteral("We can not move \"") + pipe + QStringLiteral("\" to \"") + to +
                                          QStringLiteral("/pipe\": Operation not supported.\n"));
    // The pipe failed and kept its original, while the entries that were copied are gone from the
    // source.
    EXPECT_EQ(entries(from), QStringList{QStringLiteral("pipe")});
    EXPECT_EQ(entries(to), (QStringList{QStringLiteral("Garden link.md"), QStringLiteral("Ideas")}));
    const QString garden = to + QStringLiteral("/Ideas/Garden.md");
    EXPECT_EQ(readAll(garden), "Tomatoes\n");
    EXPECT_EQ(readAll(to + QStringLiteral("/Ideas/assets/plan.png")), QByteArray(300000, 'x'));
    EXPECT_EQ(ExtendedAttributes::get(garden, QStringLiteral("co.dorvek.quirnel.cursor")), "42");
    struct stat moved {};
    ASSERT_EQ(::stat(QFile::encodeName(garden).constData(), &moved), 0);
    // The mask drops the file type bits, leaving 0600: read and write for the owner, as set on the
    // original.
    EXPECT_EQ(moved.st_mode & 0777, 0600u);
    // symLinkTarget() resolves the relative target from the link's new place, so it names the
    // moved note and not the old one.
    EXPECT_EQ(QFileInfo(to + QStringLiteral("/Garden link.md")).symLinkTarget(), garden);
}

TEST(AppDelegateMove, ASourceThatCannotBeListedMovesNothingAndSaysNothing) {
    const QString to = TestEnvironment::makeTempDir(QStringLiteral("new"));
    const QString file = TestEnvironment::makeTempDir(QStringLiteral("old")) + QStringLiteral("/a file.md");
    writeFile(file, "not a folder\n");

    // One source is a file and the other does not exist, so neither can be listed as a folder.
    for (const QString &from : {file, TestEnvironment::home() + QStringLiteral("/nowhere")}) {
        AppDelegate delegate;
        AlertAnswerer answerer(QStringLiteral("Yes"));
        delegate.promptToMoveDatabase(folderUrl(from), folderUrl(to + QStringLiteral("/inside")), moveQuestion);
        // Only the question was shown: Yes was pressed, yet no report followed.
        EXPECT_EQ(answerer.texts.size(), 1) << answerer.texts.join(u'|').toStdString();
        // The destination "inside" was not created either, since the source could not be listed.
        EXPECT_TRUE(entries(to).isEmpty());
    }
    EXPECT_EQ(readAll(file), "not a folder\n");
}
