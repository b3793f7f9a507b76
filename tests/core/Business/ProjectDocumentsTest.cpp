/*
 * Checks which items of a folder are taken as notes, and what a folder listing gives for them.
 * Storage::isValidNote decides for a single file; fetchAllDocuments lists the direct items with
 * their dates, fetchNotes makes notes from such a listing without registering them, and loadNotes
 * turns a listing failure into an empty result with a logged error. The tests build real files in
 * a fresh temporary folder, since extension, content, size and dates all play a part. Names are
 * sorted before they are compared, so the order of the listing is not part of what is checked.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "platform/PosixError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// Missing parent folders are made first, which lets a test write straight into a bundle or a
// subfolder. The file is closed when the function returns, so its bytes are on disk for the next
// call.
void writeFile(const QString &path, const QByteArray &bytes = "text\n") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file of `size` bytes that takes no room on the disk.
void writeSparse(const QString &path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first bytes are plain text, so the type of the file does not rule it out and only its
    // size can.
    file.write("a,b\n");
    ASSERT_TRUE(file.resize(size));
}

QStringList fileNames(const QList<DocumentEntry> &entries) {
    QStringList names;
    for (const DocumentEntry &entry : entries)
        names.append(entry.url.fileName());
    // The sort is by character code, which puts "." before capitals and capitals before small
    // letters; expected lists have to be written in that order.
    names.sort();
    return names;
}
}

TEST(ProjectDocuments, WhichItemsCountAsNotes) {
    const QString base = TestEnvironment::makeTempDir();
    const QByteArray text("text\n");
    // The length is given because the bytes end in zeros, at which a plain C string would stop.
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0", 11);
    struct Row {
        const char *name;
        QByteArray content;
        bool counts;
    };
    // The rows separate two ways to count as a note: an extension from the list, whatever the
    // content, or a text type for other extensions. "e.etp" passes with binary content through the
    // list, "Upper.ETP" misses the list and has no text to save it, and "Upper.MD" misses the list
    // too but passes as text.
    const Row rows[] = {
        {"a.md", text, true},
        {"b.markdown", text, true},
        {"c.txt", text, true},
        {"d.fountain", text, true},
        {"e.etp", binary, true},
        {".hidden.md", text, true},
        {"Upper.MD", text, true},   // not in the list as written, but a text type
        {"table.csv", text, true},  // an unknown extension of a text type
        {"picture.png", binary, false},
        {"noextension", binary, false},
        {"Upper.ETP", binary, false}, // not text, and the list is compared as written
    };
    QStringList counted;
    for (const Row &row : rows) {
        const QString path = base + u'/' + QLatin1String(row.name);
        writeFile(path, row.content);
        EXPECT_EQ(Storage::isValidNote(QUrl::fromLocalFile(path)), row.counts) << row.name;
        if (row.counts)
            counted.append(QLatin1String(row.name));
    }
    // A note file inside a folder whose name begins with "." never counts.
    writeFile(base + QStringLiteral("/.dot/inside.md"));
    // The rule is about the enclosing folder: ".hidden.md" above, whose own name begins with a
    // dot, does count.
    EXPECT_FALSE(Storage::isValidNote(QUrl::fromLocalFile(base + QStringLiteral("/.dot/inside.md"))));

    // The folder's listing takes the same items.
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(base));
    counted.sort();
    EXPECT_EQ(fileNames(folder->fetchAllDocuments(folder->url)), counted);
    EXPECT_TRUE(folder->fetchAllDocuments(QUrl::fromLocalFile(base + QStringLiteral("/.dot"))).isEmpty());
}

// The limit is exclusive: a file of exactly 100,000,000 bytes is refused and one a single byte
// smaller is taken.
TEST(ProjectDocuments, SizeLimitOfUnknownTextTypes) {
    const QString base = TestEnvironment::makeTempDir();
    writeSparse(base + QStringLiteral("/big.csv"), 100'000'000);
    writeSparse(base + QStringLiteral("/fits.csv"), 99'999'999);
    writeSparse(base + QStringLiteral("/big.md"), 100'000'000);
    EXPECT_FALSE(Storage::isValidNote(QUrl::fromLocalFile(base + QStringLiteral("/big.csv"))));
    EXPECT_TRUE(Storage::isValidNote(QUrl::fromLocalFile(base + QStringLiteral("/fits.csv"))));
    // The extension list knows no size limit.
    EXPECT_TRUE(Storage::isValidNote(QUrl::fromLocalFile(base + QStringLiteral("/big.md"))));
}

// Listing and note making differ on bundles: the listing keeps a bundle folder by its name, while
// fetchNotes also wants a text file inside. "Syncing.textbundle", which has only its info.json, is
// therefore in the first expected list and not in the second. The subfolder "sub" and the note in
// it are in neither, as only direct items are taken.
TEST(ProjectDocuments, ListingKeepsDirectNoteItemsWithTheirDates) {
    const QString base = TestEnvironment::makeTempDir();
    writeFile(base + QStringLiteral("/note.md"));
    writeFile(base + QStringLiteral("/.hidden.txt"));
    writeFile(base + QStringLiteral("/image.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    writeFile(base + QStringLiteral("/sub/deeper.md"));
    writeFile(base + QStringLiteral("/Bundle.textbundle/text.md"));
    writeFile(base + QStringLiteral("/Bundle.textbundle/info.json"), R"({"version":2,"type":"net.daringfireball.markdown"})");
    writeFile(base + QStringLiteral("/Syncing.textbundle/info.json"), R"({"version":2,"type":"net.daringfireball.markdown"})");
    writeFile(base + QStringLiteral("/Locked.etp"), "envelope");
    // A whole number of seconds, so that the comparison does not depend on how finely the file
    // system stores times.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    {
        QFile file(base + QStringLiteral("/note.md"));
        // Qt sets file times only on an open file. The block closes it again before the folder is
        // listed.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(base));
    // The odd "/./" ending checks that the entries do not depend on how the folder's URL is
    // written; the last lines of the test compare them with a listing of the plain URL.
    const QList<DocumentEntry> entries = folder->fetchAllDocuments(QUrl::fromLocalFile(base + QStringLiteral("/./")));
    EXPECT_EQ(fileNames(entries),
              (QStringList{QStringLiteral(".hidden.txt"), QStringLiteral("Bundle.textbundle"),
                           QStringLiteral("Locked.etp"), QStringLiteral("Syncing.textbundle"),
                           QStringLiteral("note.md")}));
    for (const DocumentEntry &entry : entries) {
        // Bundles are directories, whose URLs could easily come with a trailing slash. One note
        // must not have two different URLs.
        EXPECT_FALSE(entry.url.toString().endsWith(u'/')) << entry.url.toString().toStdString();
        EXPECT_TRUE(entry.modificationDate.isValid());
        EXPECT_TRUE(entry.creationDate.isValid());
        if (entry.url.fileName() == QLatin1String("note.md")) {
            EXPECT_EQ(entry.modificationDate, stamp);
        }
    }

    // The bundle without its text file is left out; the notes are not registered.
    const qsizetype registered = folder->storage.noteList().size();
    const auto notes = folder->fetchNotes();
    QStringList names;
    for (const auto &note : notes) {
        names.append(note->url().fileName());
        EXPECT_EQ(note->project(), folder);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden.txt"), QStringLiteral("Bundle.textbundle"),
                                  QStringLiteral("Locked.etp"), QStringLiteral("note.md")}));
    EXPECT_EQ(folder->storage.noteList().size(), registered);
    for (const auto &note : notes) {
        if (note->url().fileName() == QLatin1String("note.md")) {
            EXPECT_EQ(note->modifiedLocalAt(), stamp);
        }
    }

    // Two listings give equal bundle URLs.
    const auto again = folder->fetchAllDocuments(folder->url);
    // Entries are compared by position, so both listings also have to come in the same order.
    for (qsizetype i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries.at(i).url, again.at(i).url);
}

// A creation date set by the user is what a load without caches gives, and so is the order by it.
TEST(ProjectDocuments, ListingTakesTheCreationDateTheUserSet) {
    const QString base = TestEnvironment::makeTempDir();
    writeFile(base + QStringLiteral("/old.md"));
    writeFile(base + QStringLiteral("/older.md"));
    writeFile(base + QStringLiteral("/plain.md"));
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(base));
    // "plain.md" is left out on purpose and keeps the date of its file, so the comparison below
    // covers notes with and without a set date.
    const QList<std::pair<QString, QString>> set = {{QStringLiteral("old.md"), QStringLiteral("2011-02-03 04:05:06")},
                                                    {QStringLiteral("older.md"), QStringLiteral("2001-02-03 04:05:06")}};
    for (const auto &[name, date] : set) {
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(base + u'/' + name), folder);
        ASSERT_TRUE(note->setCreationDate(date));
        // A save replaces the file, so its birth time is now; the date set stays.
        note->saveContent(AttributedString(QStringLiteral("edited")));
    }

    for (const auto &note : folder->fetchNotes()) {
        const std::optional<QDateTime> onDisk = note->getFileCreationDate();
        ASSERT_TRUE(onDisk) << note->name().toStdString();
        EXPECT_EQ(note->creationDate(), onDisk) << note->name().toStdString();
        // Only the year is compared. The dates are in early February, so no time zone shift can
        // move them into another year.
        const int year = onDisk->toLocalTime().date().year();
        if (note->name() == QLatin1String("older.md")) {
            EXPECT_EQ(year, 2001);
        } else if (note->name() == QLatin1String("old.md")) {
            EXPECT_EQ(year, 2011);
        }
    }
}

// A missing path and a plain file both fail as folders. The fetching methods throw, so a caller
// can tell failure from emptiness; loadNotes catches the error, prints it and returns nothing.
TEST(ProjectDocuments, FolderThatCannotBeListedIsNotAnEmptyFolder) {
    const QString base = TestEnvironment::makeTempDir();
    writeFile(base + QStringLiteral("/plain-file"));
    for (const QString &path : {base + QStringLiteral("/missing"), base + QStringLiteral("/plain-file")}) {
        auto folder = std::make_shared<Project>(QUrl::fromLocalFile(path));
        EXPECT_THROW(folder->fetchAllDocuments(folder->url), PosixError);
        EXPECT_THROW(folder->fetchNotes(), PosixError);

        testing::internal::CaptureStdout();
        EXPECT_TRUE(folder->loadNotes(false).isEmpty());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("Folder listing error: " + path.toStdString()), std::string::npos) << printed;
        EXPECT_EQ(printed.find("From disk"), std::string::npos);
        // The empty result of a failed listing must not leave the folder marked as ready for
        // saving its cache.
        EXPECT_FALSE(folder->isReadyForCacheSaving);
    }
}
