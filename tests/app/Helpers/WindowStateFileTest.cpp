/*
 * Checks the file that remembers the open editor windows: which entries are read back, and that a
 * written list returns with its values. Texts written by hand go through read to show what is
 * dropped, then write and read are run one after the other on the same path. A wrong url or flag
 * costs the whole entry, while a wrong frame costs just the frame.
 */
#include "app/Helpers/WindowStateFile.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A complete entry without the array around it, so the cases can use it alone, in a list, or next
// to a bad element.
const QByteArray good = R"({"url": "file:///notes/A.md", "frame": {"x": 10, "y": 20, "width": 300, "height": 200},
                            "main": false, "key": true, "preview": false})";

} // namespace

TEST(WindowStateFile, BadEntriesAndBadFilesAreLeftOut) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("editors.settings"));
    const struct {
        const char *what;
        QByteArray text;
        // How many entries survive. A bad element does not spoil its neighbours: of good, 7, good,
        // two remain.
        int entries;
    } cases[] = {
        {"good", "[" + good + "]", 1},
        {"not JSON", "editors", 0},
        {"not an array", good, 0},
        {"no url", R"([{"frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "main": true, "key": true, "preview": true}])", 0},
        {"url not a string", R"([{"url": 5, "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "main": true, "key": true, "preview": true}])", 0},
        {"not a file url", R"([{"url": "https://x/A.md", "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "main": true, "key": true, "preview": true}])", 0},
        {"frame not an object", R"([{"url": "file:///A.md", "frame": "0 0 1 1", "main": true, "key": true, "preview": true}])", 0},
        {"frame lacks height, placed as a new window", R"([{"url": "file:///A.md", "frame": {"x": 0, "y": 0, "width": 1}, "main": true, "key": true, "preview": true}])", 1},
        {"empty frame, placed as a new window", R"([{"url": "file:///A.md", "frame": {"x": 0, "y": 0, "width": 0, "height": 1}, "main": true, "key": true, "preview": true}])", 1},
        {"main a string", R"([{"url": "file:///A.md", "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "main": "true", "key": true, "preview": true}])", 0},
        {"no preview", R"([{"url": "file:///A.md", "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "main": true, "key": true}])", 0},
        {"one bad of three", "[" + good + R"(, 7, )" + good + "]", 2},
    };
    for (const auto &[what, text, entries] : cases) {
        NoteTestSupport::writeFile(path, text);
        EXPECT_EQ(WindowStateFile::read(path).size(), entries) << what;
    }
    // A file that does not exist reads as an empty list, the same answer as for a file that is not
    // JSON.
    EXPECT_TRUE(WindowStateFile::read(folder.filePath(QStringLiteral("missing"))).isEmpty());
    NoteTestSupport::writeFile(path, R"([{"url": "file:///A.md", "frame": {"x": "a", "y": 0, "width": 1, "height": 1}, "main": true, "key": true, "preview": true}])");
    // The entry is still there, with no frame in it; constFirst relies on that, as it needs a list
    // that is not empty.
    EXPECT_FALSE(WindowStateFile::read(path).constFirst().frame);

    NoteTestSupport::writeFile(path, "[" + good + "]");
    const WindowStateFile::Entry entry = WindowStateFile::read(path).constFirst();
    EXPECT_EQ(entry.url, QUrl::fromLocalFile(QStringLiteral("/notes/A.md")));
    EXPECT_EQ(entry.frame, QRect(10, 20, 300, 200));
    EXPECT_FALSE(entry.main);
    EXPECT_TRUE(entry.key);
    EXPECT_FALSE(entry.preview);
}

// The folder "new" does not exist before the first write, so write has to make it. The entries
// carry a space in a file name and a negative x, which must both survive the way through the file.
TEST(WindowStateFile, WritesWholeIntoAFolderMadeOnDemandAndReportsAFailure) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new/editors.settings"));
    const QList<WindowStateFile::Entry> entries{
        {QUrl::fromLocalFile(QStringLiteral("/notes/A b.md")), QRect(-40, 5, 640, 480), false, false, true},
        {QUrl::fromLocalFile(QStringLiteral("/notes/Main.md")), QRect(0, 0, 1200, 800), true, true, false},
    };
    ASSERT_TRUE(WindowStateFile::write(path, entries));
    const QList<WindowStateFile::Entry> read = WindowStateFile::read(path);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].url, entries[0].url);
    EXPECT_EQ(read[0].frame, entries[0].frame);
    EXPECT_TRUE(read[0].preview);
    EXPECT_TRUE(read[1].main && read[1].key);
    // An empty list is a valid state to save: it replaces the two earlier entries with an empty
    // array and leaves the file in place.
    EXPECT_TRUE(WindowStateFile::write(path, {}));
    EXPECT_EQ(NoteTestSupport::readAll(path).simplified(), "[ ]");
    // Hidden files are counted too, so a leftover temporary file with a leading dot would make
    // this two.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("new"))).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";

    // A folder that cannot be made: reported, nothing written.
    NoteTestSupport::writeFile(folder.filePath(QStringLiteral("plain")), "a file");
    // The parent "plain" is an ordinary file, so no folder can be made at that path, whatever
    // rights the test runs with.
    EXPECT_FALSE(WindowStateFile::write(folder.filePath(QStringLiteral("plain/editors.settings")), entries));
}
