/*
 * Checks how a note gets its text, title, preview, tags and modification date from disk, and when
 * it reads the file again. The fixture writes real files into a registered folder, and the tests
 * then compare the different ways of reading: load() for the full text, uiLoad() for a cheap first
 * look, reload() driven by the file date, and loadIfChanged() driven by what the last load left.
 * Dates are set by hand, because writing a file stamps it with the current time. Two process-wide
 * settings influence the results and are put back after each test.
 */
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <utime.h>

using namespace NoteTestSupport;

namespace {

class NoteReadingTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }
    void TearDown() override {
        UserDefaultsManagement::setInlineTags(true);
        UserDefaultsManagement::setFirstLineAsTitle(false);
    }

    QString path(const QString &name) const { return folder->url.toLocalFile() + u'/' + name; }
    // Creates the file but does not load it, so each test picks its own way of reading.
    std::unique_ptr<Note> note(const QString &name, const QByteArray &bytes) {
        writeFile(path(name), bytes);
        return std::make_unique<Note>(QUrl::fromLocalFile(path(name)), folder);
    }
    // Takes seconds since the Unix epoch and sets both access and modification time. Call it after
    // writing, since a write would overwrite the date. A failed ASSERT here ends only this helper,
    // not the calling test.
    static void setModified(const QString &file, qint64 seconds) {
        const utimbuf times{seconds, seconds};
        ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
    }

    std::shared_ptr<Project> folder;
};

} // namespace

TEST_F(NoteReadingTest, ReadsUtf8Latin1AndUtf16Files) {
    // Uses only characters that Latin-1 can hold, because toLatin1() would lose others and the
    // three files would no longer carry the same text.
    const QString text = QStringLiteral("Préface de l'été, déjà écrite à Genève.\nSecond line");
    // The byte order mark is written at the start of the first encode() call, so this encoder is
    // good for one file.
    QStringEncoder utf16(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const struct {
        const char *file;
        QByteArray bytes;
    } cases[] = {
        {"utf8.md", text.toUtf8()},
        {"latin1.md", text.toLatin1()},
        {"utf16.md", utf16.encode(text)},
    };
    for (const auto &c : cases) {
        auto n = note(QString::fromUtf8(c.file), c.bytes);
        n->load(true);
        EXPECT_TRUE(n->isLoaded()) << c.file;
        EXPECT_EQ(n->content().string(), text) << c.file;
        // With the first line not used as the title, the preview starts at the first line and
        // joins the lines with a space.
        EXPECT_EQ(n->preview(), QStringLiteral("Préface de l'été, déjà écrite à Genève. Second line")) << c.file;
    }
}

TEST_F(NoteReadingTest, MissingTextLeavesTheNoteAsItWas) {
    QDir().mkpath(path(QStringLiteral("Empty.textbundle")));
    writeFile(path(QStringLiteral("Empty.textbundle/info.json")), R"({"version": 2, "type": "x"})");
    Note bundle(QUrl::fromLocalFile(path(QStringLiteral("Empty.textbundle"))), folder);
    // The bundle has its info.json but no text file. That must read as "no content" and leave the
    // note unloaded, not loaded with an empty text.
    EXPECT_FALSE(bundle.getContent());
    EXPECT_FALSE(bundle.hasLocalContent());
    bundle.load(true);
    EXPECT_FALSE(bundle.isLoaded());

    writeFile(path(QStringLiteral("Empty.textbundle/text.md")), "Body");
    // The same Note object is asked again, so the earlier miss must not be remembered: a text that
    // arrives later is found.
    EXPECT_TRUE(bundle.hasLocalContent());
    bundle.load(false);
    EXPECT_EQ(bundle.content().string(), QStringLiteral("Body"));

    Note pack(QUrl::fromLocalFile(path(QStringLiteral("Secret.etp"))), folder);
    // The file exists and has bytes when getContent() runs, so the empty result below does not
    // come from a missing file.
    writeFile(path(QStringLiteral("Secret.etp")), "ciphertext");
    EXPECT_FALSE(pack.getContent());
}

TEST_F(NoteReadingTest, UiLoadReadsOnlyTitleAndPreviewAboveTheThreshold) {
    // A non-ASCII first line, then lines; padded with ASCII to an exact size.
    const QByteArray head = QStringLiteral("Über uns\nErste Zeile\nZweite Zeile\n").toUtf8();
    const auto sized = [&](qsizetype size) { return head + QByteArray(size - head.size(), 'x'); };

    // The limit is inclusive and counts bytes: 100,000 are still loaded in full, one more is not.
    auto small = note(QStringLiteral("small.md"), sized(100'000));
    small->uiLoad();
    EXPECT_TRUE(small->isLoaded());
    EXPECT_EQ(small->content().length(), 100'000 - 1); // "Ü" is two bytes, one unit

    auto large = note(QStringLiteral("large.md"), sized(100'001));
    large->uiLoad();
    EXPECT_FALSE(large->isLoaded());
    EXPECT_TRUE(large->content().isEmpty());
    EXPECT_EQ(large->title(), QStringLiteral("Über uns"));
    // The preview is cut at 100 characters: "Erste Zeile Zweite Zeile " takes 25 and padding fills
    // the other 75. The first line is missing from it because it became the title.
    EXPECT_EQ(large->preview().size(), 100);
    EXPECT_TRUE(large->preview().startsWith(QStringLiteral("Erste Zeile Zweite Zeile xxx")));
}

TEST_F(NoteReadingTest, UiLoadOfALargeFileStopsAtTheFirstBrokenByte) {
    // 0xE9 opens a multi-byte sequence in UTF-8, but a space follows, so decoding fails right
    // after "Caf". Unlike load(), which reads Latin-1 files, this quick path keeps just what came
    // before the bad byte, and nothing is left for a preview.
    auto large = note(QStringLiteral("latin.md"), QByteArray("Caf\xE9 menu\nrest\n") + QByteArray(100'001, 'y'));
    large->uiLoad();
    EXPECT_EQ(large->title(), QStringLiteral("Caf"));
    EXPECT_EQ(large->preview(), QString());

    // One long line without a line feed: it supplies the title, and with no second line the
    // preview stays empty.
    auto single = note(QStringLiteral("single.md"), QByteArray(100'001, 'z'));
    single->uiLoad();
    EXPECT_EQ(single->preview(), QString());
    EXPECT_FALSE(single->title().isEmpty());
}

TEST_F(NoteReadingTest, ReloadFollowsTheModificationDate) {
    auto n = note(QStringLiteral("r.md"), "first");
    setModified(path(QStringLiteral("r.md")), 1'700'000'000);
    n->forceLoad(false, false);
    ASSERT_EQ(n->modifiedLocalAt(), QDateTime::fromSecsSinceEpoch(1'700'000'000));

    // Same date: the changed bytes are not read.
    writeFile(path(QStringLiteral("r.md")), "second");
    // Puts the old date back after the write; otherwise reload() would see a new date and read the
    // file.
    setModified(path(QStringLiteral("r.md")), 1'700'000'000);
    EXPECT_FALSE(n->reload());
    EXPECT_EQ(n->content().string(), QStringLiteral("first"));

    setModified(path(QStringLiteral("r.md")), 1'700'000'100);
    EXPECT_TRUE(n->reload());
    EXPECT_EQ(n->content().string(), QStringLiteral("second"));
    EXPECT_EQ(n->modifiedLocalAt(), QDateTime::fromSecsSinceEpoch(1'700'000'100));

    // An unreadable change still moves the date on: a folder now stands where the file was.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("r.md"))));
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("r.md"))));
    setModified(path(QStringLiteral("r.md")), 1'700'000'200);
    // The return value reports that the date changed, not that new text was read: the old content
    // stays in place.
    EXPECT_TRUE(n->reload());
    EXPECT_EQ(n->content().string(), QStringLiteral("second"));
    EXPECT_EQ(n->modifiedLocalAt(), QDateTime::fromSecsSinceEpoch(1'700'000'200));
}

TEST_F(NoteReadingTest, TagsAreNotScannedInTheTrash) {
    // A counterpart to the second half of the test: both notes are loaded with tag scanning
    // requested, so the empty list here must come from the kind of folder.
    auto trash = registeredFolder(false, true);
    writeFile(trash->url.toLocalFile() + QStringLiteral("/t.md"), "#gone");
    Note inTrash(QUrl::fromLocalFile(trash->url.toLocalFile() + QStringLiteral("/t.md")), trash);
    inTrash.load(true);
    EXPECT_TRUE(inTrash.tags().isEmpty());

    auto n = note(QStringLiteral("t.md"), "#kept");
    n->load(true);
    EXPECT_EQ(n->tags(), QStringList{QStringLiteral("kept")});
}

TEST_F(NoteReadingTest, TagWordsAndSearchTerms) {
    auto n = note(QStringLiteral("Café Ölberg.md"), "Some text with Straße");
    // Digits alone are refused, including full-width ones, and so are six hex digits in either
    // case. One letter more ("1234a") or one digit fewer ("fff00") makes the word valid, and the
    // empty word passes too.
    const struct {
        const char *word;
        bool valid;
    } words[] = {{"1234", false}, {"fff000", false}, {"FFF000", false}, {"1234a", true},
                 {"fff00", true}, {"", true},       {"２０２４", false}};
    for (const auto &w : words)
        EXPECT_EQ(n->isValid(QString::fromUtf8(w.word)), w.valid) << w.word;

    n->load(false);
    // "Café" occurs only in the file name, so the search covers more than the text. It ignores
    // case and accents.
    EXPECT_TRUE(n->contains({QStringLiteral("cafe")}));
    // One matching term is enough; "nothing" is not found, but "OLBERG" matches "Ölberg".
    EXPECT_TRUE(n->contains({QStringLiteral("nothing"), QStringLiteral("OLBERG")}));
    EXPECT_TRUE(n->contains({QStringLiteral("STRASSE")}) || n->contains({QStringLiteral("straße")}));
    // An empty list matches nothing, so a caller that wants "no filter" has to handle that case
    // itself.
    EXPECT_FALSE(n->contains({}));
    EXPECT_FALSE(n->contains({QStringLiteral("absent")}));
}

TEST_F(NoteReadingTest, CodeBlockRanges) {
    auto n = note(QStringLiteral("c.md"), "Intro\n\n```\ncode #x\n```\n\nAfter");
    n->load(false);
    // Position 8 lies on the opening fence, which starts at 7, yet the answer is false until the
    // ranges have been stored.
    EXPECT_FALSE(n->isInCodeBlockRange(TextRange(8, 2)));
    n->cacheCodeBlocks();
    ASSERT_TRUE(n->codeBlockRangesCache());
    ASSERT_EQ(n->codeBlockRangesCache()->size(), 1);
    const TextRange block = n->codeBlockRangesCache()->first();
    EXPECT_TRUE(n->isInCodeBlockRange(TextRange(block.location + 2, 3)));
    // An empty range is never inside a block, even if its position is.
    EXPECT_FALSE(n->isInCodeBlockRange(TextRange(block.location + 2, 0)));
    // The upper bound is exclusive: a range starting there is already outside.
    EXPECT_FALSE(n->isInCodeBlockRange(TextRange(block.upperBound(), 4)));
}

TEST_F(NoteReadingTest, ReadingAgainFollowsChangesAndKeepsWhatIsEqual) {
    UserDefaultsManagement::setFirstLineAsTitle(true);
    auto n = note(QStringLiteral("again.md"), "Plan\nfirst steps #work");
    n->load(true);
    ASSERT_EQ(n->title(), QStringLiteral("Plan"));
    // These copies share their buffers with the note and keep them alive. A freed buffer therefore
    // cannot be reused at the same address, which makes the pointer comparisons below reliable.
    const QString title = n->title();
    const QString fileName = n->fileName();
    const QStringList tags = n->tags();

    // Read again unchanged, as the start-up does: the values in place stay, buffers and all.
    n->load(true);
    // Compares addresses, not text: an equal but newly assigned string would have another buffer
    // and fail here.
    EXPECT_EQ(n->title().constData(), title.constData());
    EXPECT_EQ(n->fileName().constData(), fileName.constData());
    EXPECT_EQ(n->tags().constData(), tags.constData());
    EXPECT_EQ(n->preview(), QStringLiteral("first steps #work"));

    // Every changed field follows the file.
    writeFile(path(QStringLiteral("again.md")), "Plans\nnext steps #home #work");
    n->load(true);
    EXPECT_EQ(n->title(), QStringLiteral("Plans"));
    EXPECT_EQ(n->preview(), QStringLiteral("next steps #home #work"));
    EXPECT_EQ(n->tags(), (QStringList{QStringLiteral("home"), QStringLiteral("work")}));
    // The title follows the first line, but the name comes from the path and must not change with
    // it.
    EXPECT_EQ(n->fileName(), QStringLiteral("again"));
}

TEST_F(NoteReadingTest, ReadingAgainIfChangedSkipsOnlyAFileAsTheLastLoadLeftIt) {
    UserDefaultsManagement::setFirstLineAsTitle(true);
    const QString file = path(QStringLiteral("stages.md"));
    auto n = note(QStringLiteral("stages.md"), "Plan\nfirst steps #work");
    setModified(file, 1'000'000);
    n->load(true);
    // Taken after the load, as the mark to compare against: an unchanged revision shows that the
    // note was not filled again.
    const std::uint64_t loaded = n->searchRevision();

    n->loadIfChanged(true);
    EXPECT_EQ(n->searchRevision(), loaded) << "the same bytes are not read into the note again";

    // An edit of the same size, its date put back: only the bytes tell.
    writeFile(file, "Plan\nfirst steps #home");
    setModified(file, 1'000'000);
    n->loadIfChanged(true);
    EXPECT_EQ(n->content().string(), QStringLiteral("Plan\nfirst steps #home"));
    EXPECT_EQ(n->tags(), QStringList{QStringLiteral("home")});

    // What the note holds changed since the last load, or was forgotten: the file is read as by load().
    n->setContent(AttributedString(QStringLiteral("typed, not saved")));
    n->loadIfChanged(true);
    EXPECT_EQ(n->content().string(), QStringLiteral("Plan\nfirst steps #home"));
    // Title and preview must be filled in again afterwards, although the file is still the same.
    n->invalidateCache();
    n->loadIfChanged(true);
    EXPECT_EQ(n->title(), QStringLiteral("Plan"));
    EXPECT_EQ(n->preview(), QStringLiteral("first steps #home"));

    // A load without tags leaves none to skip a load with them.
    auto untagged = note(QStringLiteral("untagged.md"), "Plan\n#later");
    untagged->load(false);
    // The file has not changed, but the earlier load did not collect tags, so skipping would leave
    // the list empty.
    untagged->loadIfChanged(true);
    EXPECT_EQ(untagged->tags(), QStringList{QStringLiteral("later")});
}
