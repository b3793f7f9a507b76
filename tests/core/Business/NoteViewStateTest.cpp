/*
 * Checks the state a Note keeps beside its text: cursor, pin, publication, location, preview flag,
 * folder and scroll values. The fixture registers a folder, and its helper builds notes from a
 * name alone, so most tests run without a note file on disk. Setters and getters are then paired
 * on the same object, while the folder's settings and the file's extended attribute act as outside
 * sources the note has to read. The last test sets several fields from parallel threads and reads
 * them back after the joins.
 */
#include "core/Business/Note.h"
#include "core/Extensions/UrlExtensions.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace NoteTestSupport;

namespace {

class NoteViewStateTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }

    // Builds the object only and writes no file. Two calls with one name give two separate notes
    // on the same URL, so state set on one is not expected on the other.
    std::unique_ptr<Note> note(const char *name) {
        return std::make_unique<Note>(appendingUrl(folder->url, name), folder);
    }

    std::shared_ptr<Project> folder;
};

} // namespace

TEST_F(NoteViewStateTest, CursorPositionFromTheExtendedAttribute) {
    const auto n = note("cursor.md");
    EXPECT_EQ(n->getCursorPosition(), std::nullopt); // no file
    writeFile(n->url().toLocalFile(), "text");
    EXPECT_EQ(n->getCursorPosition(), std::nullopt); // no attribute

    // The attribute is read as a signed little-endian 64-bit number: D2 04 is 0x04D2, or 1234.
    // Fewer than eight bytes are filled up with zeros, so an empty value gives 0 rather than
    // nullopt, eight FF bytes give -1, and a ninth byte is ignored.
    struct Case {
        QByteArray value;
        std::optional<qint64> expected;
    } cases[] = {
        {QByteArray(), 0},
        {QByteArray("\xD2\x04\x00\x00\x00\x00\x00\x00", 8), 1234},
        {QByteArray("\xD2\x04", 2), 1234},
        {QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), -1},
        {QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\x07", 9), 1},
    };
    for (const Case &c : cases) {
        try {
            // Setting the attribute throws where the file system has no user attributes. That says
            // nothing about the decoding, so the test is skipped instead of failed.
            setExtendedAttribute(n->url(), c.value, ExtendedAttributeName::cursor);
        } catch (const std::exception &error) {
            GTEST_SKIP() << "no user extended attributes here: " << error.what();
        }
        EXPECT_EQ(n->getCursorPosition(), c.expected) << c.value.toHex().toStdString();
    }
}

// The extension is dropped, letters are transliterated or lose their accents, and spaces become
// underscores: "Café crème brûlée.md" gives "Cafe_creme_brulee".
TEST_F(NoteViewStateTest, LatinNameForWebPaths) {
    struct Case {
        const char *file;
        const char *latin;
    } cases[] = {
        {"Привет мир.md", "Privet_mir"},
        {"Café crème brûlée.md", "Cafe_creme_brulee"},
        {"plain name.md", "plain_name"},
        {"Ελλάδα.md", "Ellada"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(note(c.file)->getLatinName(), QString::fromUtf8(c.latin)) << c.file;
}

TEST_F(NoteViewStateTest, PinsAndBadges) {
    const auto n = note("pin.md");
    EXPECT_FALSE(n->showIconInList());
    // Removing a pin that was never set must leave the note unpinned, and the toggle below must
    // still start from that state.
    n->removePin(true);
    EXPECT_FALSE(n->isPinned());
    n->togglePin();
    EXPECT_TRUE(n->isPinned());
    EXPECT_TRUE(n->showIconInList());
    n->togglePin();
    EXPECT_FALSE(n->isPinned());

    n->setUploadPath(QStringLiteral("/web/pin"));
    EXPECT_TRUE(n->isPublished());
    EXPECT_TRUE(n->showIconInList());
    // The upload path is cleared before the API id is set, so the second isPublished() can only be
    // true because of the id. Either one is enough.
    n->setUploadPath(std::nullopt);
    n->setApiId(QStringLiteral("abc"));
    EXPECT_TRUE(n->isPublished());
    // The name alone earns an icon here: this note has no file, pin or upload path.
    EXPECT_TRUE(note("locked.etp")->showIconInList());
}

TEST_F(NoteViewStateTest, LocationOfAnUnlockedNote) {
    const auto n = note("Secret.etp");
    EXPECT_TRUE(n->isEncryptedAndLocked());
    EXPECT_EQ(n->getURL(), n->url());
    // While a temporary source is set, getURL() gives that place and url() still gives the pack.
    // Source and container are changed together both on unlocking and on going back.
    const QUrl temporary = QUrl::fromLocalFile(QStringLiteral("/tmp/Encryption/X/Secret.textbundle"));
    n->setDecryptedTemporarySrc(temporary);
    n->setContainer(NoteContainer::textBundleV2);
    EXPECT_EQ(n->getURL(), temporary);
    EXPECT_TRUE(n->isUnlocked());
    EXPECT_TRUE(n->isEncrypted());
    EXPECT_FALSE(n->isEncryptedAndLocked());
    EXPECT_TRUE(n->isTextBundle());
    n->setDecryptedTemporarySrc(std::nullopt);
    n->setContainer(NoteContainer::encryptedTextPack);
    EXPECT_EQ(n->getURL(), n->url());
}

TEST_F(NoteViewStateTest, FolderStateAndOverwrite) {
    const auto n = note("Shown.md");
    // The list is matched by the exact file name: neither the lower-case "shown.md" nor "Shown"
    // without its extension counts, and the flag turns true only once "Shown.md" is added and the
    // state is loaded again.
    folder->settings.notesPreview = {QStringLiteral("shown.md"), QStringLiteral("Shown")};
    n->loadPreviewState();
    EXPECT_FALSE(n->previewState());
    folder->settings.notesPreview.append(QStringLiteral("Shown.md"));
    n->loadPreviewState();
    EXPECT_TRUE(n->previewState());

    // Re-pointing takes the registered folder that holds the new file.
    const auto other = registeredFolder();
    // One call changes folder, name, title and container together: "Moved.textbundle" gives the
    // file name "Moved" and the textBundle container.
    n->overwrite(appendingUrl(other->url, "Moved.textbundle"));
    EXPECT_EQ(n->project(), other);
    EXPECT_EQ(n->name(), QStringLiteral("Moved.textbundle"));
    EXPECT_EQ(n->fileName(), QStringLiteral("Moved"));
    EXPECT_EQ(n->container(), NoteContainer::textBundle);
    // A folder the library does not know leaves the note's folder as it is.
    n->overwrite(QUrl::fromLocalFile(TestEnvironment::makeTempDir() + QStringLiteral("/x.md")));
    EXPECT_EQ(n->project(), other);
}

TEST_F(NoteViewStateTest, RelatedPathAndTrash) {
    // The path is built from the parent chain: Sub inside Projects gives "Projects/Sub/n.md",
    // without the registered folder's own name. A note directly in the registered folder gets a
    // leading slash instead, "/root.md".
    auto projects = std::make_shared<Project>(appendingUrl(folder->url, "Projects"), QStringLiteral("Projects"),
                                              false, folder);
    auto sub = std::make_shared<Project>(appendingUrl(projects->url, "Sub"), std::nullopt, false, projects);
    EXPECT_EQ(Note(appendingUrl(sub->url, "n.md"), sub).getRelatedPath(), QStringLiteral("Projects/Sub/n.md"));
    EXPECT_EQ(note("root.md")->getRelatedPath(), QStringLiteral("/root.md"));

    // Being in the trash comes from the folder the note is given, not from its name or path.
    auto trash = registeredFolder(false, true);
    EXPECT_TRUE(Note(appendingUrl(trash->url, "old.md"), trash).isTrash());
    EXPECT_FALSE(note("kept.md")->isTrash());
}

TEST_F(NoteViewStateTest, AppendAddsToTheText) {
    const auto n = note("append.md");
    n->append(AttributedString(QStringLiteral("one")));
    n->append(AttributedString(QStringLiteral(" two")));
    EXPECT_EQ(n->content().string(), QStringLiteral("one two"));
    // Appending changes the text in memory; no file may appear as a side effect.
    EXPECT_FALSE(QFileInfo::exists(n->url().toLocalFile()));
}

// The fields few notes set are kept apart, made on the first set: set from several threads at
// once on a fresh note, each keeps its value, and a fresh note reads their defaults.
TEST_F(NoteViewStateTest, SeldomSetFieldsSetFromSeveralThreadsAtOnce) {
    // A race in making the shared storage shows up only now and then, so the first set is repeated
    // on 50 fresh notes. Reading the defaults beforehand also shows that getters work while
    // nothing has been set.
    for (int round = 0; round < 50; ++round) {
        const auto n = note("state.md");
        EXPECT_EQ(n->getSelectedRange(), std::nullopt);
        EXPECT_EQ(n->getContentOffset(), QPointF());
        EXPECT_FALSE(n->previewState());
        EXPECT_FALSE(n->isPublished());
        EXPECT_EQ(n->getURL(), n->url());

        std::vector<std::thread> threads;
        threads.emplace_back([&] { n->setSelectedRange(TextRange(3, 4)); });
        threads.emplace_back([&] { n->setContentOffset(QPointF(0, 120)); });
        threads.emplace_back([&] { n->setScrollPosition(42); });
        threads.emplace_back([&] { n->setPreviewState(true); });
        threads.emplace_back([&] { n->setUploadPath(QStringLiteral("/web/state")); });
        threads.emplace_back([&] { n->setLastSaveError(QStringLiteral("disk full")); });
        // The threads capture the note by reference, so they must be joined before the values are
        // read and before the note goes away at the end of the round.
        for (std::thread &thread : threads)
            thread.join();

        EXPECT_EQ(n->getSelectedRange(), TextRange(3, 4));
        EXPECT_EQ(n->getContentOffset(), QPointF(0, 120));
        EXPECT_EQ(n->scrollPosition(), 42);
        EXPECT_TRUE(n->previewState());
        EXPECT_TRUE(n->isPublished());
        EXPECT_EQ(n->lastSaveError(), QStringLiteral("disk full"));
        EXPECT_EQ(n->getMeta().selectedRange, TextRange(3, 4));
    }
}
