/*
 * Tests file writing and moving on real files in temporary folders. Small helpers turn each
 * outcome into a value to compare: content, permission bits or an error number. The tests look at
 * what a failed call leaves behind as well as at its error, since the old content must survive and
 * no extra file may remain.
 */
#include "platform/AtomicFile.h"
#include "platform/AtomicFileFaults.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileMove.h"
#include "platform/PosixError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// A failed ASSERT here leaves only this helper; the calling test goes on and fails later on the
// content. The file is closed when it goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Uses lstat, so a link would report its own bits and not those of its target. The mask strips the
// file type, and a failed call yields 0 because the structure starts zeroed.
mode_t modeOf(const QString &path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// Gives the code of a thrown PosixError, or 0 when the call succeeds. Exceptions of other types
// pass through and fail the test.
int errorOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const PosixError &error) {
        return error.code();
    }
    return 0;
}

} // namespace

TEST(AtomicFile, NewFilesReplacedFilesAndLinks) {
    const QString folder = TestEnvironment::makeTempDir();
    const QString path = folder + QStringLiteral("/note.md");
    AtomicFile::write(path, "one");
    EXPECT_EQ(readAll(path), "one");
    // The mask can only be read by setting one, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A new file gets ordinary permissions: with a mask of 022, 0666 becomes 0644. A temporary
    // file's tighter bits must not show through.
    EXPECT_EQ(modeOf(path), 0666u & ~mask);

    // A symbolic link stays a link; the file it points at gets the text.
    const QString link = folder + QStringLiteral("/link.md");
    ASSERT_TRUE(QFile::link(path, link));
    AtomicFile::write(link, "two");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(path), "two");

    EXPECT_EQ(errorOf([&] { AtomicFile::write(folder, "x"); }), EISDIR);
    EXPECT_EQ(errorOf([&] { AtomicFile::write(folder + QStringLiteral("/none/x.md"), "x"); }), ENOENT);
    // Hidden entries are listed too, so a temporary file left by any of the writes above, the
    // failed ones included, would appear here.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("link.md"), QStringLiteral("note.md")}));
}

// A file whose bits grant nobody writing is the user's to keep, even for root, though its
// folder would let the rename replace it; the check sees through a link.
TEST(AtomicFile, ProtectedFilesAreToldApart) {
    const QString folder = TestEnvironment::makeTempDir();
    const QString path = folder + QStringLiteral("/kept.md");
    writeFile(path, "mine");
    // Clears all three write bits, which is what the check goes by.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_TRUE(QFile::link(path, folder + QStringLiteral("/link.md")));
    // The query and the throwing variant must agree, both for the file itself and through the
    // link.
    for (const QString &name : {QStringLiteral("/kept.md"), QStringLiteral("/link.md")}) {
        EXPECT_FALSE(AtomicFile::isReplaceable(folder + name));
        EXPECT_EQ(errorOf([&] { AtomicFile::checkReplaceable(folder + name); }), EACCES);
    }
    // A path where nothing exists yet counts as replaceable, otherwise no new file could be saved.
    EXPECT_TRUE(AtomicFile::isReplaceable(folder + QStringLiteral("/new.md")));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(AtomicFile::isReplaceable(path));
}

// The tests' stand-in for a full disk fails a write the way the disk does: late, with the old
// file whole and no temporary file left; only below the folder it was armed for.
TEST(AtomicFile, InjectedFaultsFailLikeTheDisk) {
    const QString full = TestEnvironment::makeTempDir();
    const QString other = TestEnvironment::makeTempDir();
    writeFile(full + QStringLiteral("/note.md"), "old");
    AtomicFileFaults::fail(full, ENOSPC);
    EXPECT_EQ(errorOf([&] { AtomicFile::write(full + QStringLiteral("/note.md"), "new"); }), ENOSPC);
    EXPECT_EQ(readAll(full + QStringLiteral("/note.md")), "old");
    EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("note.md")});
    // The fault is still armed at this point, so this write shows that it is limited to its
    // folder.
    AtomicFile::write(other + QStringLiteral("/note.md"), "elsewhere");
    EXPECT_EQ(readAll(other + QStringLiteral("/note.md")), "elsewhere");
    // The fault stays in force until it is cleared; the write below to the same path would
    // otherwise fail again.
    AtomicFileFaults::clear();
    AtomicFile::write(full + QStringLiteral("/note.md"), "new");
    EXPECT_EQ(readAll(full + QStringLiteral("/note.md")), "new");
}

// A move onto an existing name fails and leaves the target as it was. The second half builds a
// small tree with one instance of everything a copy has to carry over, then compares the copy
// piece by piece.
TEST(FileMove, NeverReplacesAndCopiesWhole) {
    const QString folder = TestEnvironment::makeTempDir();
    writeFile(folder + QStringLiteral("/a.md"), "a");
    writeFile(folder + QStringLiteral("/b.md"), "b");
    EXPECT_EQ(errorOf([&] { FileMove::moveItem(folder + QStringLiteral("/a.md"), folder + QStringLiteral("/b.md")); }),
              EEXIST);
    EXPECT_EQ(readAll(folder + QStringLiteral("/b.md")), "b");
    FileMove::moveItem(folder + QStringLiteral("/a.md"), folder + QStringLiteral("/c.md"));
    EXPECT_EQ(readAll(folder + QStringLiteral("/c.md")), "a");

    // The copy used between file systems: contents, modes, times, attributes and links.
    const QString tree = folder + QStringLiteral("/Tree.textbundle");
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/assets")));
    writeFile(tree + QStringLiteral("/text.md"), "text");
    writeFile(tree + QStringLiteral("/assets/p.png"), "png");
    // A mode that a common mask would not produce by itself, so finding 0640 on the copy shows
    // that it was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(tree + QStringLiteral("/text.md")).constData(), 0640), 0);
    ExtendedAttributes::set(tree + QStringLiteral("/text.md"), QStringLiteral("es.quirn.creationDate"), "date");
    // The link is relative on purpose: it has to lead to the asset beside it wherever the tree is
    // copied.
    ASSERT_TRUE(QFile::link(QStringLiteral("assets/p.png"), tree + QStringLiteral("/shortcut")));
    // The 123 milliseconds at the end reveal a copy that keeps times only to the second.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1'600'000'000'123);
    // Set after the text is written, as writing would change the time again.
    FileMove::setModificationTime(tree + QStringLiteral("/text.md"), stamp);

    const QString copy = folder + QStringLiteral("/Copy.textbundle");
    FileMove::copyItem(tree, copy);
    EXPECT_EQ(readAll(copy + QStringLiteral("/text.md")), "text");
    EXPECT_EQ(readAll(copy + QStringLiteral("/assets/p.png")), "png");
    EXPECT_EQ(modeOf(copy + QStringLiteral("/text.md")), 0640u);
    EXPECT_EQ(ExtendedAttributes::get(copy + QStringLiteral("/text.md"), QStringLiteral("es.quirn.creationDate")), "date");
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("/text.md")).lastModified().toMSecsSinceEpoch(), stamp.toMSecsSinceEpoch());
    // Qt resolves the target against the link's own folder, so the copied link must lead into the
    // copy and not back to the source tree.
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("/shortcut")).symLinkTarget(), copy + QStringLiteral("/assets/p.png"));
    EXPECT_EQ(errorOf([&] { FileMove::copyItem(tree, copy); }), EEXIST);

    // The folder is not empty, so this covers removal of a whole tree; removing it again reports
    // ENOENT.
    FileMove::removeItem(copy);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(errorOf([&] { FileMove::removeItem(copy); }), ENOENT);
}
