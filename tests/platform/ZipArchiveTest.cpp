/*
 * Packs and unpacks real folders with ZipArchive and compares them as maps made by tree().
 * Archives it writes are also listed by Python's zipfile, so an error shared by its own writer and
 * reader still shows. For archives that unzip must refuse, writeCrafted calls minizip directly and
 * can give an entry whatever name, content and mode a case needs. The refusal tests look at the
 * disk afterwards as well as at the exception.
 */
#include "platform/ZipArchive.h"
#include "platform/ZipArchiveError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    // QFile does not create missing folders, so the parents come first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // An unreadable file gives the same empty result as an empty one, also in the maps that tree()
    // builds.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Relative path -> contents ("<folder>" for folders), links and hidden files included.
QMap<QString, QByteArray> tree(const QString &root) {
    // The map is ordered by path, so comparing two trees does not depend on the order of the walk.
    QMap<QString, QByteArray> result;
    // The System filter is what makes Qt list dangling links. FollowSymlinks is left out, so the
    // walk does not enter linked folders and cannot run in circles.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        // The link test has to come first: isDir() follows links, so a link to a folder would
        // otherwise be recorded as "<folder>".
        result[name] = it.fileInfo().isSymLink() ? QByteArray("<link>")
            : it.fileInfo().isDir()              ? QByteArray("<folder>")
                                                 : readFile(path);
    }
    return result;
}

// Entry names and a CRC check, read by Python's zipfile: another reader than ours.
QStringList namesReadByPython(const QString &archive) {
    QProcess process;
    // testzip() returns None when every entry matches its CRC. The names are sorted by code point
    // and written as UTF-8 bytes, whatever the locale's encoding is. Folder entries keep their
    // trailing slash.
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1])\n"
                                  "assert z.testzip() is None\n"
                                  "sys.stdout.buffer.write('\\n'.join(sorted(z.namelist())).encode())\n"),
                   archive});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    // An archive without entries gives a list with one empty string, because splitting an empty
    // text yields one part; an empty list means that Python failed.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
}

struct CraftedEntry {
    QByteArray name;
    QByteArray content;
    // File type and permissions together, as in st_mode, so a case can turn an entry into a
    // symbolic link.
    unsigned long mode = S_IFREG | 0644;
};

// Writes entries exactly as given, the way a hostile archive would.
void writeCrafted(const QString &archive, const std::vector<CraftedEntry> &entries) {
    // APPEND_STATUS_CREATE replaces a file already at this path, so callers may reuse an archive
    // name.
    zipFile zip = zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const CraftedEntry &entry : entries) {
        zip_fileinfo info {};
        info.tmz_date = {0, 0, 12, 1, 0, 2024};
        // The upper 16 bits of the external attributes carry the Unix mode: 0100644 is 0x81A4,
        // which is stored as 0x81A40000.
        info.external_fa = entry.mode << 16;
        // Method 0 stores the content unchanged, so a test can find it in the file and alter it.
        // The made-by value has 3 in its high byte, the ZIP code for Unix, which tells a reader to
        // take the upper half of the attributes as a mode.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0,
                                          0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          (3 << 8) | 20, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.content.constData(), unsigned(entry.content.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, without which the file is not a complete archive.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A bundle with nested folders, an empty folder, a hidden file, binary data and UTF-8 names.
QString makeBundle(const QString &parent) {
    const QString bundle = parent + QStringLiteral("/Grocéries ✓.textbundle");
    writeFile(bundle + QStringLiteral("/text.md"), "# Grocéries\n\n![](assets/fotó 1.jpg)\n");
    writeFile(bundle + QStringLiteral("/info.json"), R"({"version":2,"type":"net.daringfireball.markdown"})");
    // 300000 bytes with values 0 to 250 in a pattern that repeats every 251 bytes: i = 1 gives
    // 7919 % 251 = 138, i = 2 gives 25. The product is taken in 64 bits because 299999 * 7919 is
    // 2375692081, more than a 32-bit int holds.
    QByteArray binary;
    for (int i = 0; i < 300000; ++i)
        binary.append(char((qint64(i) * 7919) % 251));
    writeFile(bundle + QStringLiteral("/assets/fotó 1.jpg"), binary);
    writeFile(bundle + QStringLiteral("/assets/日本/deep.txt"), "deep");
    writeFile(bundle + QStringLiteral("/.hidden"), "");
    // Made by hand, since writeFile only creates folders that receive a file.
    QDir().mkpath(bundle + QStringLiteral("/assets/empty"));
    return bundle;
}

}

TEST(ZipArchive, FolderRoundTripWithAndWithoutTheFolderAsTopEntry) {
    const QString work = TestEnvironment::makeTempDir(QStringLiteral("zip"));
    const QString bundle = makeBundle(work);
    const QMap<QString, QByteArray> original = tree(bundle);
    // Listed in code point order to match the sorted list from Python. The folders have entries of
    // their own, which is how the empty one survives the round trip.
    const QStringList contents = {QStringLiteral(".hidden"),          QStringLiteral("assets/"),
                                  QStringLiteral("assets/empty/"),    QStringLiteral("assets/fotó 1.jpg"),
                                  QStringLiteral("assets/日本/"),     QStringLiteral("assets/日本/deep.txt"),
                                  QStringLiteral("info.json"),        QStringLiteral("text.md")};

    // Without the top entry, as packs hold it: the bundle's contents at the top level.
    const QString flat = work + QStringLiteral("/flat.textpack");
    ZipArchive::zipFolder(bundle, flat, false);
    EXPECT_EQ(namesReadByPython(flat), contents);
    // Neither this folder nor its parent exists yet, so unzip has to create both.
    const QString flatOut = work + QStringLiteral("/flat-out/Copy.textbundle");
    ZipArchive::unzip(flat, flatOut);
    EXPECT_EQ(tree(flatOut), original);

    // With it: one folder at the top, unzipped beside other things.
    const QString nested = work + QStringLiteral("/nested.zip");
    ZipArchive::zipFolder(bundle, nested, true);
    QStringList prefixed = {QStringLiteral("Grocéries ✓.textbundle/")};
    for (const QString &name : contents)
        prefixed.append(QStringLiteral("Grocéries ✓.textbundle/") + name);
    // QString sorts by UTF-16 unit, which agrees with Python's code point order for the characters
    // used here.
    prefixed.sort();
    EXPECT_EQ(namesReadByPython(nested), prefixed);
    const QString nestedOut = work + QStringLiteral("/nested-out");
    // The target exists already and holds a file, so unzip must add to it and leave that file
    // alone.
    writeFile(nestedOut + QStringLiteral("/other.txt"), "kept");
    ZipArchive::unzip(nested, nestedOut);
    EXPECT_EQ(tree(nestedOut + QStringLiteral("/Grocéries ✓.textbundle")), original);
    EXPECT_EQ(readFile(nestedOut + QStringLiteral("/other.txt")), "kept");

    // An archive written inside the folder it packs does not swallow itself.
    const QString inside = bundle + QStringLiteral("/self.zip");
    ZipArchive::zipFolder(bundle, inside, false);
    EXPECT_FALSE(namesReadByPython(inside).contains(QStringLiteral("self.zip")));
}

// A folder that came by git pull, import or zip may hold links to anything; whatever they point
// at, the archive holds none of it, and everything else is stored as before.
TEST(ZipArchive, LinksAreLeftOutWhereverTheyPoint) {
    const QString work = TestEnvironment::makeTempDir(QStringLiteral("zip"));
    const QString outside = work + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/id_rsa"), "outside secret");
    const QString folder = work + QStringLiteral("/Note.textbundle");
    writeFile(folder + QStringLiteral("/text.md"), "text");
    writeFile(folder + QStringLiteral("/assets/real.png"), "png");
    const struct {
        const char *link;
        QString target;
    } links[] = {
        {"/assets/evil.png", outside + QStringLiteral("/id_rsa")},   // a file outside
        {"/assets/same.png", folder + QStringLiteral("/assets/real.png")}, // a file inside
        {"/assets/gone.png", work + QStringLiteral("/nowhere.png")}, // dangling
        {"/assets/loop.png", folder + QStringLiteral("/assets/loop.png")}, // a loop
        {"/assets/keys", outside},                                    // a folder outside
    };
    // QFile::link stores the target path without requiring it to exist, so the dangling link and
    // the one that points to itself can both be made.
    for (const auto &link : links)
        ASSERT_TRUE(QFile::link(link.target, folder + QString::fromUtf8(link.link))) << link.link;

    const QString archive = work + QStringLiteral("/a.zip");
    ZipArchive::zipFolder(folder, archive, false);
    EXPECT_EQ(namesReadByPython(archive), (QStringList{QStringLiteral("assets/"), QStringLiteral("assets/real.png"),
                                                       QStringLiteral("text.md")}));
    ZipArchive::unzip(archive, work + QStringLiteral("/out"));
    // Expects no "<link>" value either, so a link must not come back as a link.
    EXPECT_EQ(tree(work + QStringLiteral("/out")),
              (QMap<QString, QByteArray>{{QStringLiteral("assets"), "<folder>"},
                                         {QStringLiteral("assets/real.png"), "png"},
                                         {QStringLiteral("text.md"), "text"}}));

    // A file the caller names is what it leads to.
    const QString named = work + QStringLiteral("/named.zip");
    // The entry takes the link's own name, same.png, and the content of real.png.
    ZipArchive::zipFiles({folder + QStringLiteral("/assets/same.png")}, named);
    ZipArchive::unzip(named, work + QStringLiteral("/named"));
    EXPECT_EQ(readFile(work + QStringLiteral("/named/same.png")), "png");
}

TEST(ZipArchive, ListOfFilesLandsAtTheTopLevel) {
    const QString work = TestEnvironment::makeTempDir(QStringLiteral("zip"));
    writeFile(work + QStringLiteral("/one/index.html"), "<p>ü</p>");
    writeFile(work + QStringLiteral("/two/deep/image.png"), "png");
    writeFile(work + QStringLiteral("/two/index.html"), "other");
    const QString archive = work + QStringLiteral("/files.zip");
    ZipArchive::zipFiles({work + QStringLiteral("/one/index.html"), work + QStringLiteral("/two/deep/image.png")},
                         archive);
    // Only the last part of each path becomes the entry name; "one" and "two/deep" are dropped,
    // and no folder entries appear.
    EXPECT_EQ(namesReadByPython(archive), (QStringList{QStringLiteral("image.png"), QStringLiteral("index.html")}));
    ZipArchive::unzip(archive, work + QStringLiteral("/out"));
    EXPECT_EQ(readFile(work + QStringLiteral("/out/index.html")), "<p>ü</p>");

    // Refusals leave no archive behind.
    const QString refused = work + QStringLiteral("/refused.zip");
    // Both files would become index.html at the top level, and the clash is refused rather than
    // one replacing the other.
    EXPECT_THROW(ZipArchive::zipFiles({work + QStringLiteral("/one/index.html"),
                                       work + QStringLiteral("/two/index.html")},
                                      refused),
                 ZipArchiveError);
    EXPECT_THROW(ZipArchive::zipFiles({work + QStringLiteral("/missing.txt")}, refused), ZipArchiveError);
    EXPECT_THROW(ZipArchive::zipFolder(work + QStringLiteral("/missing"), refused, false), ZipArchiveError);
    // Checked once for all three refusals, as they share the same archive path.
    EXPECT_FALSE(QFile::exists(refused));
}

TEST(ZipArchive, HostileArchivesAreRefusedAndWriteNothing) {
    const QString sandbox = TestEnvironment::makeTempDir(QStringLiteral("hostile"));
    // An absolute path inside the sandbox, so a file written there would show up in the tree
    // below.
    const QByteArray absolute = QFile::encodeName(sandbox + QStringLiteral("/abs.txt"));
    // Two rows put a good entry before the bad one, so extracting entry by entry until the first
    // refusal would leave ok.txt behind. In "a/../../x" the first ".." only cancels "a" and the
    // second leaves the target. For the link row the content is the path the link would point to.
    const struct {
        const char *why;
        std::vector<CraftedEntry> entries;
    } cases[] = {
        {"parent", {{"../x", "escaped"}}},
        {"parent after a good entry", {{"ok.txt", "fine"}, {"../x", "escaped"}}},
        {"parent in the middle", {{"a/../../x", "escaped"}}},
        {"absolute", {{absolute, "escaped"}}},
        {"bare slash", {{"/", ""}}},
        {"symbolic link", {{"ok.txt", "fine"}, {"link", "../x", S_IFLNK | 0777}}},
        {"empty name", {{"", "nameless"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString archive = sandbox + QStringLiteral("/hostile.zip");
        writeCrafted(archive, c.entries);
        const QString target = sandbox + QStringLiteral("/target/Note.textbundle");
        try {
            ZipArchive::unzip(archive, target);
            ADD_FAILURE() << "accepted";
        } catch (const ZipArchiveError &error) {
            EXPECT_FALSE(QString::fromUtf8(error.what()).isEmpty());
        }
        // Nothing anywhere but the archive itself; not even the target folder.
        EXPECT_EQ(tree(sandbox).keys(), QStringList{QStringLiteral("hostile.zip")});
        // Looks one level above the sandbox, which the listing does not cover.
        EXPECT_FALSE(QFile::exists(sandbox + QStringLiteral("/../x")));
        // Removed so that the next row starts with an empty sandbox again.
        QFile::remove(archive);
    }
}

TEST(ZipArchive, LinksAlreadyInTheTargetAreNotWrittenThrough) {
    const QString work = TestEnvironment::makeTempDir(QStringLiteral("zip"));
    const QString outside = work + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/note.md"), "original");
    const QString target = work + QStringLiteral("/target");
    QDir().mkpath(target);
    // Two different cases: here a folder on the way to the entry is a link, and on the next line
    // the file to be written is one itself.
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/assets")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/note.md"), target + QStringLiteral("/note.md")));

    for (const char *name : {"assets/x.txt", "note.md"}) {
        SCOPED_TRACE(name);
        const QString archive = work + QStringLiteral("/a.zip");
        writeCrafted(archive, {{name, "overwritten"}});
        EXPECT_THROW(ZipArchive::unzip(archive, target), ZipArchiveError);
        // Both the old content and the absence of x.txt are checked, so overwriting and adding
        // would each fail.
        EXPECT_EQ(tree(outside), (QMap<QString, QByteArray>{{QStringLiteral("note.md"), "original"}}));
    }
}

TEST(ZipArchive, DamagedOrForeignFilesFailClearly) {
    const QString work = TestEnvironment::makeTempDir(QStringLiteral("zip"));
    const QString notZip = work + QStringLiteral("/text.zip");
    writeFile(notZip, "just text");
    EXPECT_THROW(ZipArchive::unzip(notZip, work + QStringLiteral("/out1")), ZipArchiveError);
    EXPECT_THROW(ZipArchive::unzip(work + QStringLiteral("/missing.zip"), work + QStringLiteral("/out1")),
                 ZipArchiveError);

    // A flipped byte in stored data fails the CRC check; the half-made target is removed.
    const QString damaged = work + QStringLiteral("/damaged.zip");
    // The good entry comes first, so the damage is met only after one entry that can be extracted.
    writeCrafted(damaged, {{"a.txt", "first"}, {"b.txt", "some stored content"}});
    QByteArray bytes = readFile(damaged);
    const qsizetype at = bytes.indexOf("some stored");
    // The data follows a local header, so a found position is above 0; indexOf gives -1 if the
    // text is missing.
    ASSERT_GT(at, 0);
    // Changes the first byte of the content only; the CRC recorded in the headers still belongs to
    // the lower-case text.
    bytes[at] = 'S';
    writeFile(damaged, bytes);
    EXPECT_THROW(ZipArchive::unzip(damaged, work + QStringLiteral("/out2")), ZipArchiveError);
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/out2")));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/out1")));
}
