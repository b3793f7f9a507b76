/*
 * Tests how a note builds and keeps a styled copy of its text. cache() highlights the content and,
 * if the note was not edited meanwhile, keeps the result and sets cacheHash(); cacheLock() is true
 * while a build runs. The function passed to cache() is called during the build, before the result
 * is kept, and the tests use it with promises to hold a build at that point. The last test drops
 * this control and lets edits and builds race freely.
 */
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/StringDigests.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace NoteTestSupport;

namespace {

namespace Key = AttributedStringKey;

// The tests rely on this layout: index 2 is the "T" of the heading, and the single fence gives one
// code block range.
const QByteArray markdown = "# Title\n\nSome **bold** text and a #tag.\n\n```python\nprint(1)\n```\n- [x] done\n";

class NoteCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        folder = registeredFolder();
    }

    std::unique_ptr<Note> loadedNote(const QString &name) {
        const QString path = folder->url.toLocalFile() + u'/' + name;
        writeFile(path, markdown);
        auto note = std::make_unique<Note>(QUrl::fromLocalFile(path), folder);
        note->load(false);
        return note;
    }

    std::shared_ptr<Project> folder;
};

TEST_F(NoteCacheTest, KeepsTheStyledCopyOfAnUnchangedNote) {
    auto note = loadedNote(QStringLiteral("styled.md"));
    const AttributedString loaded = note->content();
    // Loading alone styles nothing, so the hash found below must come from cache().
    ASSERT_FALSE(note->cacheHash());

    note->cache();

    AttributedString expected = loaded;
    NotesTextProcessor::highlight(expected);
    EXPECT_TRUE(note->content() == expected);
    // The hash covers the characters only, so the unstyled text gives the same value as the styled
    // copy.
    EXPECT_EQ(note->cacheHash(), fnv1a(loaded.string()));
    EXPECT_TRUE(note->content().attribute(Key::font, 2).value<QFont>().bold());
    ASSERT_TRUE(note->codeBlockRangesCache());
    EXPECT_EQ(note->codeBlockRangesCache()->size(), 1);
    EXPECT_FALSE(note->cacheLock());
}

TEST_F(NoteCacheTest, DropsItsCopyWhenTheNoteIsEditedMeanwhile) {
    auto note = loadedNote(QStringLiteral("edited.md"));
    std::promise<void> styled;
    std::promise<void> edited;
    // The two promises fix the order: the build reaches its hook, the main thread edits, then the
    // build goes on. Without them the edit could fall before or after the build and the test would
    // prove nothing.
    std::thread background([&] {
        note->cache([&] {
            styled.set_value();
            edited.get_future().wait();
        });
    });
    styled.get_future().wait();
    note->modifyContent([](AttributedString &text) { text.replaceCharacters(TextRange(0, 0), QStringLiteral("x")); });
    edited.set_value();
    background.join();

    EXPECT_TRUE(note->content().string().startsWith(QStringLiteral("x# Title")));
    // The inserted "x" moved the heading's "T" from index 2 to 3. No font there shows that the
    // styled copy was dropped.
    EXPECT_FALSE(note->content().attribute(Key::font, 3).isValid());
    EXPECT_FALSE(note->cacheHash());
    EXPECT_FALSE(note->cacheLock());
}

TEST_F(NoteCacheTest, OverlappingCallsMakeOneBuild) {
    auto note = loadedNote(QStringLiteral("overlap.md"));
    std::promise<void> styled;
    std::promise<void> release;
    std::atomic<int> builds = 0;
    std::thread background([&] {
        note->cache([&] {
            ++builds;
            styled.set_value();
            release.get_future().wait();
        });
    });
    styled.get_future().wait();
    EXPECT_TRUE(note->cacheLock());
    // Has to return at once. If it waited for the running build the test would hang, because that
    // build is released only afterwards.
    note->cache([&] { ++builds; });
    EXPECT_FALSE(note->cacheHash());
    release.set_value();
    background.join();
    EXPECT_EQ(builds.load(), 1);
    EXPECT_TRUE(note->cacheHash());

    // Once the first is done, the next call builds again.
    note->cache([&] { ++builds; });
    EXPECT_EQ(builds.load(), 2);
}

// A background stage styles the note again and again while the main thread types into it:
// the typing is never lost and the kept copy always matches the text.
TEST_F(NoteCacheTest, TypingWhileCopiesAreMadeLosesNothing) {
    auto note = loadedNote(QStringLiteral("typing.md"));
    std::atomic<bool> typing = true;
    std::thread background([&] {
        while (typing.load())
            note->cache();
    });
    QString typed;
    for (int i = 0; i < 300; ++i) {
        const QString key = QString(QChar(u'a' + i % 26));
        typed += key;
        note->modifyContent([&](AttributedString &text) { text.append(AttributedString(key)); });
    }
    typing = false;
    background.join();
    EXPECT_TRUE(note->content().string().endsWith(typed));
    // The last background build may have been dropped because of a late key. With the thread
    // joined, this call runs undisturbed and leaves a hash to compare.
    note->cache();
    EXPECT_EQ(note->cacheHash(), fnv1a(note->content().string()));
}

} // namespace
