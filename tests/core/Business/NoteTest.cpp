/*
 * Checks how a note gets its file name, address and dates, how it is rebuilt from a cache record
 * and written back to one, and which facts its list row relies on. Many tests never create the
 * note's file: they build the note from a URL or a record and set its state by hand. New names
 * depend on process-wide settings for naming, container and extension, which the fixture resets
 * after each test, while first-line titles are switched on per folder.
 */
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace NoteTestSupport;

namespace {

class NoteTest : public ::testing::Test {
protected:
    // Asking for the default folder brings up the registry before the test body runs. The naming
    // rule is then set so that unnamed notes get a predictable name to compare with.
    void SetUp() override {
        defaultFolder();
        UserDefaultsManagement::setNaming(SettingsFilesNaming::untitledNote);
    }
    // Writes fixed values instead of restoring what was there before, and runs after a failed
    // assertion too. A test that changes another setting has to reset it here, or the change leaks
    // into later tests in the same process.
    void TearDown() override {
        UserDefaultsManagement::setNaming(SettingsFilesNaming::uuid);
        UserDefaultsManagement::setFileContainer(NoteContainer::none);
        UserDefaultsManagement::setNoteExtension(QStringLiteral("markdown"));
    }
};

// Every field but imageUrl holds a value of its own, so one that gets lost or swapped shows up;
// the two dates differ for the same reason. imageUrl starts as nullopt, which is not the same as
// an empty list.
NoteMeta record(const QUrl &url) {
    return NoteMeta{.url = url,
                    .attachments = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/x/files/a.pdf"))},
                    .imageUrl = std::nullopt,
                    .title = QStringLiteral("Cached title"),
                    .preview = QStringLiteral("Cached preview"),
                    .modificationDate = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC),
                    .creationDate = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC),
                    .pinned = true,
                    .tags = {QStringLiteral("t")},
                    .selectedRange = TextRange(3, 4)};
}

} // namespace

TEST_F(NoteTest, NewNotesGetAFreeFileInTheirFolder) {
    const auto folder = registeredFolder();
    // Takes the plain name, so the next free one carries the number 2. Without this file the note
    // would get no number.
    writeFile(folder->url.toLocalFile() + QStringLiteral("/Untitled Note.markdown"));

    Note unnamed(QString(), folder);
    EXPECT_EQ(unnamed.url(), appendingUrl(folder->url, "Untitled Note 2.markdown"));
    EXPECT_EQ(unnamed.name(), QStringLiteral("Untitled Note 2.markdown"));
    EXPECT_EQ(unnamed.fileName(), QStringLiteral("Untitled Note 2"));
    EXPECT_EQ(unnamed.project(), folder);
    // The constructor only picks a free name and creates nothing. That is why the notes below can
    // all be called Idea without being numbered.
    EXPECT_FALSE(QFileInfo::exists(unnamed.url().toLocalFile()));

    UserDefaultsManagement::setFileContainer(NoteContainer::textBundleV2);
    Note fromSetting(QStringLiteral("Idea"), folder);
    EXPECT_EQ(fromSetting.name(), QStringLiteral("Idea.textbundle"));
    EXPECT_EQ(fromSetting.container(), NoteContainer::textBundle);
    // An explicit container wins over the setting, and even an encrypted pack gets a .textbundle
    // name when the note is new.
    for (NoteContainer cont : {NoteContainer::textBundle, NoteContainer::encryptedTextPack}) {
        Note note(QStringLiteral("Idea"), folder, std::nullopt, cont);
        EXPECT_EQ(note.name(), QStringLiteral("Idea.textbundle"));
    }
    UserDefaultsManagement::setNoteExtension(QStringLiteral("txt"));
    // Passing none overrides the bundle setting, which is still on, and only then does the
    // extension setting decide the name.
    Note flat(QStringLiteral("Idea"), folder, std::nullopt, NoteContainer::none);
    EXPECT_EQ(flat.name(), QStringLiteral("Idea.txt"));
}

TEST_F(NoteTest, NewNoteWithoutFolderGoesToTheDefaultOne) {
    Note note(QStringLiteral("Inbox item"));
    EXPECT_EQ(note.project(), defaultFolder());
    EXPECT_EQ(note.url(), appendingUrl(defaultFolder()->url, "Inbox item.markdown"));
    // A name without a folder falls back to the default folder, but a URL with a null folder
    // throws.
    EXPECT_THROW(Note(QUrl::fromLocalFile(QStringLiteral("/x/a.md")), nullptr), std::invalid_argument);
}

TEST_F(NoteTest, UrlConstructorStandardizesAndKeepsGivenDates) {
    const auto folder = registeredFolder();
    const QString dir = folder->url.toLocalFile();
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(50, Qt::UTC);
    // Neither sub nor Plan.md exists, so the dots have to be resolved from the text of the path
    // alone.
    Note note(QUrl::fromLocalFile(dir + QStringLiteral("/sub/../././Plan.md")), folder, modified);
    EXPECT_EQ(note.url(), QUrl::fromLocalFile(dir + QStringLiteral("/Plan.md")));
    EXPECT_EQ(note.modifiedLocalAt(), modified);
    // There is no file to take a creation date from, yet the note has one, and it must not lie in
    // the future.
    EXPECT_TRUE(note.creationDate().has_value());
    EXPECT_LE(*note.creationDate(), QDateTime::currentDateTime());
    EXPECT_FALSE(note.isLoaded());
    EXPECT_FALSE(note.isParsed());
    EXPECT_FALSE(note.isLoadedFromCache());
}

TEST_F(NoteTest, IsEqualUrlComparesPathsAsText) {
    const auto folder = registeredFolder();
    const QString dir = folder->url.toLocalFile();
    writeFile(dir + QStringLiteral("/Real.md"));
    // The link leads to the same file, so a comparison that resolved links would wrongly find the
    // two URLs equal.
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/Real.md"), dir + QStringLiteral("/Link.md")));
    Note note(QUrl::fromLocalFile(dir + QStringLiteral("/Real.md")), folder);
    EXPECT_TRUE(note.isEqualURL(QUrl::fromLocalFile(dir + QStringLiteral("/Real.md"))));
    EXPECT_FALSE(note.isEqualURL(QUrl::fromLocalFile(dir + QStringLiteral("/Link.md"))));
    EXPECT_FALSE(note.isEqualURL(QUrl::fromLocalFile(dir + QStringLiteral("/real.md"))));
}

TEST_F(NoteTest, MadeFromACacheRecord) {
    const auto folder = registeredFolder();
    const QUrl url = appendingUrl(folder->url, "From cache.md");
    NoteMeta meta = record(url);
    Note note(meta, folder);
    EXPECT_TRUE(note.isLoadedFromCache());
    EXPECT_TRUE(note.isParsed());
    EXPECT_TRUE(note.isPinned());
    EXPECT_EQ(note.preview(), meta.preview);
    EXPECT_EQ(note.tags(), meta.tags);
    EXPECT_EQ(note.attachments(), meta.attachments);
    EXPECT_EQ(note.getSelectedRange(), TextRange(3, 4));
    EXPECT_EQ(note.creationDate(), meta.creationDate);
    EXPECT_EQ(note.modifiedLocalAt(), meta.modificationDate);
    // Parsing the URL puts the file-name title back.
    EXPECT_EQ(note.title(), QStringLiteral("From cache"));
    EXPECT_EQ(note.getMeta().title, QStringLiteral("From cache"));

    // A record counts as parsed if it has a title or at least one picture. The title alone was
    // enough above; with it cleared, an empty picture list is not enough, but one picture is.
    meta.title.clear();
    meta.imageUrl = QList<QUrl>{};
    EXPECT_FALSE(Note(meta, folder).isParsed());
    meta.imageUrl = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/x/i/a.png"))};
    EXPECT_TRUE(Note(meta, folder).isParsed());

    // A folder with first-line titles keeps the cached one.
    const auto firstLine = registeredFolder();
    // Has to be set before the note is built, because the constructor already decides which title
    // to keep.
    firstLine->settings.firstLineAsTitle = true;
    EXPECT_EQ(Note(record(url), firstLine).title(), QStringLiteral("Cached title"));
}

TEST_F(NoteTest, CacheRecordRoundTrip) {
    const auto folder = registeredFolder();
    const NoteMeta meta = record(appendingUrl(folder->url, "Same.md"));
    // Without first-line titles the file name would replace the cached title and the records would
    // differ.
    folder->settings.firstLineAsTitle = true;
    Note note(meta, folder);
    EXPECT_EQ(note.getMeta(), meta);

    note.setCreationDate(std::nullopt);
    // A record needs a creation date, so a note that has none is recorded with the current time.
    // The exact moment can't be known, so it is enclosed between two clock readings.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime recorded = note.getMeta().creationDate;
    EXPECT_GE(recorded, before);
    EXPECT_LE(recorded, QDateTime::currentDateTime());
}

TEST_F(NoteTest, EncryptedNotesLeaveNoTextInTheirRecord) {
    const auto folder = registeredFolder();
    Note note(record(appendingUrl(folder->url, "Secret.etp")), folder);
    // The record passed in has no pictures, so text and pictures are set again here to be sure
    // there is something to leave out.
    note.setImageUrl(QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/x/i/a.png"))});
    note.setTitle(QStringLiteral("Bank codes"));
    note.setPreview(QStringLiteral("1234"));
    // The second pass imitates an unlocked note, whose container is a plain bundle with a
    // decrypted copy elsewhere. Its record must stay just as empty, keeping only what reveals no
    // text, such as the pin and the selection.
    for (bool unlocked : {false, true}) {
        if (unlocked) {
            note.setContainer(NoteContainer::textBundleV2);
            note.setDecryptedTemporarySrc(QUrl::fromLocalFile(QStringLiteral("/tmp/x.textbundle")));
        }
        const NoteMeta meta = note.getMeta();
        EXPECT_TRUE(meta.title.isEmpty());
        EXPECT_TRUE(meta.preview.isEmpty());
        EXPECT_TRUE(meta.tags.isEmpty());
        EXPECT_EQ(meta.attachments, std::nullopt);
        EXPECT_EQ(meta.imageUrl, std::nullopt);
        EXPECT_TRUE(meta.pinned);
        EXPECT_EQ(meta.selectedRange, TextRange(3, 4));
    }
}

TEST_F(NoteTest, WhichNotesMayBeCached) {
    const auto folder = registeredFolder();
    Note note(appendingUrl(folder->url, "a.md"), folder);
    // The constructor takes a title from the file name, and a title alone would allow caching. It
    // is cleared so that each reason below is tested on its own, with the previous one undone
    // first.
    note.setTitle(QString());
    EXPECT_FALSE(note.isValidForCaching());
    // An empty list is enough here, unlike nullopt, which stands for pictures that have not been
    // looked for.
    note.setImageUrl(QList<QUrl>{});
    EXPECT_TRUE(note.isValidForCaching());
    note.setImageUrl(std::nullopt);
    note.setIsLoaded(true);
    EXPECT_TRUE(note.isValidForCaching());
    note.setIsLoaded(false);
    note.setTitle(QStringLiteral("t"));
    EXPECT_TRUE(note.isValidForCaching());
    // An encrypted pack may be cached with no title, pictures or loaded text.
    Note pack(appendingUrl(folder->url, "p.etp"), folder);
    pack.setTitle(QString());
    EXPECT_TRUE(pack.isValidForCaching());
}

TEST_F(NoteTest, ContentAndTagsAreSafeAcrossThreads) {
    const auto folder = registeredFolder();
    Note note(appendingUrl(folder->url, "busy.md"), folder);
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            note.append(AttributedString(QStringLiteral("x")));
            // The callback changes the list in place, so the append is one step instead of a read
            // followed by a separate set.
            note.modifyTags([&](QStringList &tags) { tags.append(QString::number(i)); });
        }
    });
    qsizetype last = 0;
    bool monotonic = true;
    for (int i = 0; i < 2000; ++i) {
        const qsizetype length = note.content().length();
        // The only writer just appends, so a length that shrinks would mean a torn or stale read.
        // The result is collected in a flag and checked after the join, so nothing leaves the test
        // while the thread still runs.
        monotonic = monotonic && length >= last && note.tags().size() <= 2000;
        last = length;
    }
    // The reading loop may finish first; the exact counts hold only once the writer is done.
    writer.join();
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(note.content().length(), 2000);
    EXPECT_EQ(note.tags().size(), 2000);
}

// The list measures each row from these alone: a row has its data once the note was read (from
// its file or the cache) and parsed, and grows only for a note that has pictures.
TEST_F(NoteTest, RowFactsTellWhetherTheRowHasItsDataAndPictures) {
    const auto folder = registeredFolder();
    const QList<QUrl> picture{QUrl::fromLocalFile(QStringLiteral("/x/i/a.png"))};
    const struct {
        bool loaded, fromCache, parsed;
        std::optional<QList<QUrl>> images;
        bool hasListData, hasImages;
    } cases[] = {
        {false, false, false, std::nullopt, false, false}, {true, false, false, picture, false, true},
        {false, false, true, QList<QUrl>{}, false, false}, {true, false, true, std::nullopt, true, false},
        {false, true, true, picture, true, true},
    };
    // The setters replace whatever state the constructor left. Data needs a read, from file or
    // cache, as well as parsing, so parsed alone gives false. Pictures are judged separately: the
    // second case has one but no data, and an empty list counts as none.
    for (const auto &c : cases) {
        Note note(appendingUrl(folder->url, "a.md"), folder);
        note.setIsLoaded(c.loaded);
        note.setIsLoadedFromCache(c.fromCache);
        note.setIsParsed(c.parsed);
        note.setImageUrl(c.images);
        const Note::RowFacts facts = note.rowFacts();
        EXPECT_EQ(facts.hasListData, c.hasListData) << c.loaded << c.fromCache << c.parsed;
        EXPECT_EQ(facts.hasImages, c.hasImages) << c.loaded << c.fromCache << c.parsed;
    }
}
