/*
 * Runs FolderRename::apply against real directories and checks its three outcomes: the folder
 * moves, it is kept without a message, or the request is refused with one. Each case builds a
 * fresh Fixture, so no rename can influence the next. For kept and invalid names, a tree() listing
 * taken before the call is compared with one taken after it. That listing starts above the library
 * directory, so an entry created beside the library shows up too.
 */
#include "core/Business/FolderName.h"
#include "core/Business/FolderRename.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

using Outcome = FolderRename::Outcome;

// Everything below `root`, relative to it, sorted.
QStringList tree(const QString &root) {
    QStringList entries;
    QDir dir(root);
    // QDir::System makes Qt list broken symbolic links. Without it the fixture's dangling link
    // would be missing from both listings, and its loss would go unnoticed.
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        entries.append(info.fileName());
        // A linked directory is listed but not entered, so a link pointing back up cannot make the
        // recursion endless.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &below : tree(info.filePath()))
                entries.append(info.fileName() + u'/' + below);
        }
    }
    return entries;
}

// A library folder "Old" beside a folder, a note file and a dangling link, inside a
// folder of its own so that a name climbing out would show.
struct Fixture {
    // Members are initialised in declaration order, and parent and folder are each built from the
    // one before.
    QString outside = TestEnvironment::makeTempDir();
    QString parent = outside + QStringLiteral("/library");
    QUrl folder = QUrl::fromLocalFile(parent + QStringLiteral("/Old"));

    Fixture() {
        NoteTestSupport::writeFile(parent + QStringLiteral("/Old/note.md"), "# Note\n");
        QDir().mkpath(parent + QStringLiteral("/Taken"));
        NoteTestSupport::writeFile(parent + QStringLiteral("/file.md"));
        // The name is in use although its target is missing. QFileInfo::exists reports false for
        // such a link, so a check by exists alone would take the name as free.
        QFile::link(parent + QStringLiteral("/nowhere"), parent + QStringLiteral("/link"));
    }
};

} // namespace

TEST(FolderRename, AFreeNameMovesTheFolderWithItsNotes) {
    Fixture library;
    const FolderRename result = FolderRename::apply(library.folder, QStringLiteral("New name"));
    EXPECT_EQ(result.outcome, Outcome::Renamed);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(NoteTestSupport::readAll(library.parent + QStringLiteral("/New name/note.md")), "# Note\n");
    EXPECT_FALSE(QFileInfo::exists(library.folder.toLocalFile()));
}

TEST(FolderRename, EmptyUnchangedAndTakenNamesKeepTheFolderSilently) {
    for (const char *name : {"", "Old", "Taken", "file.md", "link"}) {
        SCOPED_TRACE(name);
        Fixture library;
        const QStringList before = tree(library.outside);
        const FolderRename result = FolderRename::apply(library.folder, QString::fromUtf8(name));
        EXPECT_EQ(result.outcome, Outcome::Kept);
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_EQ(tree(library.outside), before);
    }
}

TEST(FolderRename, NamesThatLeadElsewhereOrHideTheFolderAreRefused) {
    // "../Escaped" would land directly in outside, where tree() sees it. "Taken/Old" has an
    // existing directory in front, so a plain rename would succeed and move the folder into Taken.
    const QString names[] = {
        QStringLiteral("a/b"), QStringLiteral("../Escaped"), QStringLiteral("/tmp"), QStringLiteral("Taken/Old"),
        QStringLiteral("."),   QStringLiteral(".."),         QStringLiteral(".hidden"), QStringLiteral("x") + QChar(u'\0') + u'y',
        QStringLiteral("a/"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(FolderName::isValid(name));
        Fixture library;
        const QStringList before = tree(library.outside);
        const FolderRename result = FolderRename::apply(library.folder, name);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, u'"' + name + QStringLiteral("\" is not a valid folder name."));
        EXPECT_EQ(tree(library.outside), before);
    }
    // A dot is refused at the start of a name, as in ".hidden", but accepted inside one.
    for (const char *name : {"Plans", "with space", "dots.in.name", "…", " lead"})
        EXPECT_TRUE(FolderName::isValid(QString::fromUtf8(name))) << name;
}

TEST(FolderRename, AFailedMoveSaysWhyAndChangesNothing) {
    {
        Fixture library;
        const QStringList before = tree(library.outside);
        // 300 characters exceed the 255-byte name limit usual on Unix file systems, so the
        // expected message is the system's own error text.
        const FolderRename result = FolderRename::apply(library.folder, QString(300, u'n'));
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, QString::fromLocal8Bit(strerror(ENAMETOOLONG)));
        EXPECT_EQ(tree(library.outside), before);
    }
    {
        // The folder went away on disk before the name was taken.
        Fixture library;
        QDir(library.folder.toLocalFile()).removeRecursively();
        const FolderRename result = FolderRename::apply(library.folder, QStringLiteral("New"));
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, QString::fromLocal8Bit(strerror(ENOENT)));
        EXPECT_FALSE(QFileInfo::exists(library.parent + QStringLiteral("/New")));
    }
    // Root passes permission checks, so the move would not fail there.
    if (geteuid() != 0) {
        Fixture library;
        // Renaming an entry needs write permission on the directory that holds it, so the
        // permission is taken from parent and not from the folder.
        QFile::setPermissions(library.parent, QFile::ReadOwner | QFile::ExeOwner);
        const FolderRename result = FolderRename::apply(library.folder, QStringLiteral("New"));
        QFile::setPermissions(library.parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, QString::fromLocal8Bit(strerror(EACCES)));
    }
}
