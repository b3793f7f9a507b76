/*
 * Checks when a note holds its text in compact form and when as a whole attributed text. Loading
 * leaves it compact, and the plain string, the tags and the search read it without changing that.
 * Reading content(), styling, editing or replacing the text makes it whole. compactContent() asks
 * for the compact form again, and the tests show two cases where the text stays whole: a styled
 * copy and an unlocked note.
 */
#include "core/Business/Note.h"
#include "core/Business/NoteSearchFields.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/SearchFolding.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

namespace Key = AttributedStringKey;

// Tasks open and done, an image link, accents and an emoji: what a loaded text turns into
// attachments and struck paragraphs.
const QByteArray markdown = "# Été à Genève 😀\n\n- [x] déjà fait\n- [ ] open task\n\n![a photo](i/photo.png)\n\n"
                            "Some #tag and a line long enough to have a second half.\n";

class NoteCompactTextTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }

    std::shared_ptr<Note> loaded(const QString &name, const QByteArray &bytes = markdown) {
        return registeredNoteFile(folder, name, bytes);
    }

    std::shared_ptr<Project> folder;
};

TEST_F(NoteCompactTextTest, ALoadedTextStaysCompactUntilReadWhole) {
    const auto note = loaded(QStringLiteral("compact.md"));
    ASSERT_TRUE(note->isContentCompact());
    EXPECT_EQ(note->contentLength(), note->contentString().size());
    EXPECT_TRUE(note->hasTodoAttribute());
    EXPECT_EQ(note->tags(), QStringList{QStringLiteral("tag")});
    // The string alone and the search read it as it is.
    const QString text = note->contentString();
    // The marker "- [x]" has become the single character U+FFFC, with the space after it kept. The
    // text is therefore shorter than the file, and offsets into one do not fit the other.
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Été à Genève 😀\n\n") + QChar(0xFFFC) + u' '));
    EXPECT_TRUE(NoteSearchFields::of(*note).folded);
    // "geneve" finds "Genève" because the searched text is folded as well, dropping case and
    // accents.
    EXPECT_TRUE(NoteSearchFields::of(*note).contains(foldForSearch(QStringLiteral("geneve"))));
    // Asked again after the reads above, since any of them could have expanded the text. The
    // content() call that follows does expand it.
    EXPECT_TRUE(note->isContentCompact());

    // Read whole, it is the text the files gave, and stays so: two reads share attachments.
    const AttributedString whole = note->content();
    EXPECT_FALSE(note->isContentCompact());
    EXPECT_EQ(whole.string(), text);
    EXPECT_TRUE(whole == note->content());
    // The text holds three U+FFFC: the done task, the open task and the image. The first index
    // therefore gives the done task with value 1, and the last one further down gives the image
    // path.
    EXPECT_EQ(whole.attribute(Key::todo, text.indexOf(QChar(0xFFFC))).toInt(), 1);
    EXPECT_TRUE(whole.attribute(Key::strikethrough, text.indexOf(QStringLiteral("déjà"))).isValid());
    EXPECT_EQ(whole.attribute(Key::attachmentPath, text.lastIndexOf(QChar(0xFFFC))).toString(), QStringLiteral("i/photo.png"));
    // Nothing of it changed for the search, and it writes back the file's own bytes.
    EXPECT_TRUE(NoteSearchFields::of(*note).folded);
    const QString copy = folder->url.toLocalFile() + QStringLiteral("/copy.txt");
    ASSERT_TRUE(note->writeCopy(copy));
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), markdown);
}

TEST_F(NoteCompactTextTest, EditsAndStylingKeepTheTextWholeAndTheSearchCurrent) {
    const auto note = loaded(QStringLiteral("edited.md"));
    // Taken before styling, to show that cache() leaves the revision alone.
    const std::uint64_t revision = note->searchRevision();
    // A styled copy of the same characters is no change to the search.
    note->cache();
    EXPECT_FALSE(note->isContentCompact());
    EXPECT_TRUE(note->cacheHash());
    EXPECT_EQ(note->searchRevision(), revision);
    EXPECT_TRUE(NoteSearchFields::of(*note).folded);
    note->compactContent();
    EXPECT_FALSE(note->isContentCompact()) << "a styled copy is kept for its showing";

    const auto edited = loaded(QStringLiteral("typed.md"));
    edited->modifyContent([](AttributedString &text) { text.append(AttributedString(QStringLiteral(" kalvor"))); });
    EXPECT_FALSE(edited->isContentCompact());
    EXPECT_TRUE(edited->contentString().endsWith(QStringLiteral(" kalvor")));
    // An edit leaves the folded form behind, yet the search must find the new word both before and
    // after refreshFoldedSearchText().
    EXPECT_FALSE(NoteSearchFields::of(*edited).folded);
    EXPECT_TRUE(NoteSearchFields::of(*edited).contains(QStringLiteral("kalvor")));
    edited->refreshFoldedSearchText();
    EXPECT_TRUE(NoteSearchFields::of(*edited).contains(QStringLiteral("kalvor")));

    // A new text replaces the compact one whole.
    const auto replaced = loaded(QStringLiteral("replaced.md"));
    replaced->setContent(AttributedString(QStringLiteral("Other")));
    EXPECT_FALSE(replaced->isContentCompact());
    EXPECT_EQ(replaced->contentString(), QStringLiteral("Other"));
    EXPECT_FALSE(NoteSearchFields::of(*replaced).folded);
}

TEST_F(NoteCompactTextTest, UnlockedAndLongTextsStayWhole) {
    const auto unlocked = loaded(QStringLiteral("unlocked.md"));
    // Called for its effect: it makes the text whole, so that compactContent() below has something
    // it could compact.
    unlocked->content();
    unlocked->setDecryptedTemporarySrc(QUrl::fromLocalFile(QStringLiteral("/tmp/unlocked.textbundle")));
    unlocked->compactContent();
    EXPECT_FALSE(unlocked->isContentCompact());

    // The limit is inclusive: a text of compactedUpTo characters is compact, one more stays whole.
    // "x" takes one byte, so the file size equals the text length.
    const auto longNote = loaded(QStringLiteral("long.md"), QByteArray(Note::compactedUpTo + 1, 'x'));
    EXPECT_FALSE(longNote->isContentCompact());
    const auto atLimit = loaded(QStringLiteral("limit.md"), QByteArray(Note::compactedUpTo, 'x'));
    EXPECT_TRUE(atLimit->isContentCompact());
}

} // namespace
