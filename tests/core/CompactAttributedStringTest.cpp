/*
 * Packs attributed strings with CompactAttributedString::of and checks that expanding them gives
 * back the same text, attribute runs and edited ranges, that the packed form can share a search
 * fold of its text, and that a typical note takes less memory than its UTF-8. Most tests build an
 * original, compact it and hand the expansion to expectSameValue, which flattens both strings
 * through runsOf and walks the two run lists in step. Since of returns an optional, each test
 * asserts that it holds a value before reading from it, except where having no value is the
 * expected result.
 */
#include "core/CompactAttributedString.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/FoldedText.h"
#include "core/Extensions/SearchFolding.h"
#include "core/TextAttachment.h"

#include <QColor>

#include <gtest/gtest.h>

#include <set>

using Attributes = AttributedString::Attributes;

namespace {

struct FlatRun {
    qsizetype length;
    Attributes attributes;
};

// Copies each run's attributes, so the list stays usable after the visit and two strings can be
// compared by index.
std::vector<FlatRun> runsOf(const AttributedString &text) {
    std::vector<FlatRun> runs;
    text.forEachRun(TextRange(0, text.length()),
                    [&](const Attributes &attributes, TextRange run) { runs.push_back({run.length, attributes}); });
    return runs;
}

// Equal runs, the attachments equal in value but objects of their own.
void expectSameValue(const AttributedString &made, const AttributedString &original, const char *label) {
    // An ASSERT leaves only this function, so a mismatch ends this comparison while the calling
    // test goes on to its next check. The text and the run count must agree first, because the
    // loop below indexes both lists with the same i.
    ASSERT_EQ(made.string(), original.string()) << label;
    const std::vector<FlatRun> a = runsOf(made), b = runsOf(original);
    ASSERT_EQ(a.size(), b.size()) << label;
    // Raw pointers are enough here: the runs in a hold references to their attachments throughout
    // the loop, so no address can be freed and reused.
    std::set<const TextAttachment *> seen;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].length, b[i].length) << label << " run " << i;
        // The keys have to match before the values are read, since the loop takes its keys from a
        // and looks them up in b.
        ASSERT_EQ(a[i].attributes.keys(), b[i].attributes.keys()) << label << " run " << i;
        for (const QString &key : a[i].attributes.keys()) {
            const QVariant x = a[i].attributes.value(key), y = b[i].attributes.value(key);
            ASSERT_EQ(x.metaType(), y.metaType()) << label << " run " << i;
            // Attachment references compare by address, and the addresses are required to differ,
            // so these are compared through imageName and bounds. Every other value is compared as
            // a QVariant.
            if (x.metaType() == QMetaType::fromType<TextAttachmentRef>()) {
                const TextAttachmentRef mine = x.value<TextAttachmentRef>(), theirs = y.value<TextAttachmentRef>();
                EXPECT_NE(mine.get(), theirs.get()) << label;
                EXPECT_TRUE(seen.insert(mine.get()).second) << label << ": two runs share an attachment";
                EXPECT_EQ(mine->imageName, theirs->imageName) << label;
                EXPECT_EQ(mine->bounds, theirs->bounds) << label;
            } else {
                EXPECT_EQ(x, y) << label << " run " << i << " " << key.toStdString();
            }
        }
    }
    // The edited ranges are no part of the runs, so equal runs alone would not show that they
    // survived.
    EXPECT_EQ(made.editedAttributesRanges(), original.editedAttributesRanges()) << label;
}

// Makes a one-character string, U+FFFC, carrying an attachment, its path and a file URL. Each call
// creates a new attachment object.
AttributedString imageLink(const QString &path) {
    AttributedString image(QString(QChar(0xFFFC)),
                           {{AttributedStringKey::attachment, QVariant::fromValue(std::make_shared<TextAttachment>())},
                            {AttributedStringKey::attachmentPath, path},
                            {AttributedStringKey::attachmentUrl, QUrl::fromLocalFile(QStringLiteral("/notes/") + path)}});
    return image;
}

} // namespace

TEST(CompactAttributedStringTest, ExpandsToTheSameTextRunsAndEditedRanges) {
    QString prose;
    for (int i = 0; i < 60; ++i)
        prose += QStringLiteral("Sentence %1 of a note that is long enough to be deflated. ").arg(i);
    const struct {
        const char *label;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"short", QStringLiteral("# Title\n\n- [ ] one\n- [x] two\n")},
        {"long ASCII", QStringLiteral("# Notes\n\n- [x] done ") + prose + QStringLiteral("\n- [ ] open\n") + prose},
        {"accents, CJK, emoji", QStringLiteral("Été à Genève — 東京 😀 ✓\n- [x] déjà fait\n- [ ] 未完 😀\n")},
        {"byte order mark and NUL", QStringLiteral("\uFEFF- [ ] a") + QChar(0) + QStringLiteral("b\n")},
    };
    // By the time the colour is added even the empty case has text, the image character followed
    // by " after", so the range (0, 1) exists. There the colour lands on the image itself, which
    // tests an attachment and a colour in one run.
    for (const auto &c : cases) {
        AttributedString original(c.text);
        loadTasks(original);
        original.append(imageLink(QStringLiteral("i/a b.png")));
        original.append(AttributedString(QStringLiteral(" after")));
        original.addAttribute(AttributedStringKey::foregroundColor, QColor(Qt::red), TextRange(0, 1));
        // The fold is taken after the appends so that it belongs to the final text, which is the
        // text being compacted.
        const FoldedText fold(foldForSearch(original.string()));
        // Each text is packed once with no fold and once with its own, and both must expand alike.
        for (const QByteArray &folded : {QByteArray(), fold.utf8()}) {
            const std::optional<CompactAttributedString> compact = CompactAttributedString::of(original, folded);
            ASSERT_TRUE(compact) << c.label;
            EXPECT_EQ(compact->length(), original.length()) << c.label;
            EXPECT_EQ(compact->string(), original.string()) << c.label;
            expectSameValue(compact->expanded(), original, c.label);
            // Every expansion is a string of its own.
            expectSameValue(compact->expanded(), compact->expanded(), c.label);
            // QByteArray shares its data between copies, so equal data pointers show that the
            // compact form holds the caller's bytes and made no copy.
            EXPECT_EQ(compact->folded().constData(), folded.constData()) << c.label << ": the fold is not shared";
        }
    }
    // More sets than one byte counts, each run of its own colour.
    AttributedString coloured(QString(300, u'a'));
    // Red and green together number the runs: i = 299 gives red 43 and green 1. No two neighbours
    // are equal, so none of the 300 runs can merge.
    for (int i = 0; i < 300; ++i)
        coloured.addAttribute(AttributedStringKey::foregroundColor, QColor(i % 256, i / 256, 0), TextRange(i, 1));
    const std::optional<CompactAttributedString> compact = CompactAttributedString::of(coloured);
    ASSERT_TRUE(compact);
    expectSameValue(compact->expanded(), coloured, "many sets");
}

TEST(CompactAttributedStringTest, KeepsOverTheFoldOnlyWhatTheFoldLosesAndNoOtherTextsFold) {
    QString text = QStringLiteral("# Straße in Köln\n\nTODO: call Ærø about the İzmir TRIP, café, 東京 😀 e\u0301.\n");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Water the tomatoes in Köln, then call Ærø on Friday about the beans.\n");
    const FoldedText fold(foldForSearch(text));
    const std::optional<CompactAttributedString> compact = CompactAttributedString::of(AttributedString(text), fold.utf8());
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->string(), text);
    // heapBytes counts the shared fold at its capacity, so that is subtracted first. What is left,
    // the cost of getting the exact text back from the fold, must stay under a third of the fold's
    // size.
    EXPECT_LT(compact->heapBytes() - std::size_t(fold.utf8().capacity()), std::size_t(fold.utf8().size()) / 3);
    // Near misses for the fold: one character longer, one letter exchanged for another, ß turned
    // into b, and two characters swapped. QString::replace works in place, hence the copy for
    // each.
    for (const QString &other : {text + u'x', QString(text).replace(u'T', u'X'), QString(text).replace(u'ß', u'b'),
                                 QString(text).replace(QStringLiteral("東京"), QStringLiteral("京東"))}) {
        const std::optional<CompactAttributedString> kept = CompactAttributedString::of(AttributedString(other), fold.utf8());
        ASSERT_TRUE(kept);
        // An empty folded() means the offered fold was turned down. The text must still come back
        // whole, so a wrong fold costs memory and not content.
        EXPECT_TRUE(kept->folded().isEmpty()) << other.toStdString();
        EXPECT_EQ(kept->string(), other);
    }
}

TEST(CompactAttributedStringTest, KeepsATypicalNoteInLessThanItsUtf8) {
    QString text = QStringLiteral("# Plans for the garden\n\n");
    for (int i = 0; i < 40; ++i)
        text += (i % 3 ? QStringLiteral("- [ ] ") : QStringLiteral("- [x] ")) +
                QStringLiteral("Water the tomatoes and check the beans on day %1 of the summer.\n").arg(i);
    // Every third line, from day 0 to day 39, is a ticked task, which makes 14 ticked and 26 open.
    // The size limit below is the UTF-8 of this text as written, before loadTasks.
    AttributedString loaded(text);
    loadTasks(loaded);
    const std::optional<CompactAttributedString> compact = CompactAttributedString::of(loaded);
    ASSERT_TRUE(compact);
    EXPECT_LT(compact->heapBytes(), std::size_t(text.toUtf8().size()));
    EXPECT_TRUE(compact->hasAttribute(AttributedStringKey::todo));
    EXPECT_TRUE(compact->hasAttribute(AttributedStringKey::attachment));
    // A key the note does not have, so that a hasAttribute answering true to everything would
    // fail.
    EXPECT_FALSE(compact->hasAttribute(AttributedStringKey::tag));
    expectSameValue(compact->expanded(), loaded, "tasks");
}

// A surrogate without its partner has no valid UTF-8 encoding. Both halves are tried, a high one
// followed by a letter and a low one alone, and of must return no value for either.
TEST(CompactAttributedStringTest, ALoneSurrogateHasNoCompactForm) {
    EXPECT_FALSE(CompactAttributedString::of(AttributedString(QStringLiteral("a") + QChar(0xD800) + u'b')));
    EXPECT_FALSE(CompactAttributedString::of(AttributedString(QString(QChar(0xDC00)))));
}
