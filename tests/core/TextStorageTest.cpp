/*
 * Drives a text storage through its own calls and through cursors on its QTextDocument, then
 * checks that the attributed string and the document still agree. Edits enter from either side,
 * and expectMirrored compares characters, attachment content and drawn formats position by
 * position. A recording delegate shows what each edit or group of edits reports: mask, range in
 * the new text and change of length. The last test loads a long text part by part, where the
 * string is complete from the start while the document holds only a growing prefix, and compares
 * the end state with a load in one go.
 */
#include "core/AttributedBox.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NamedColors.h"
#include "core/NotesTextProcessor.h"
#include "core/TextObjectFormat.h"
#include "core/TextStorage.h"
#include "core/TextStorageHighlighter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Key = AttributedStringKey;
using Actions = TextStorage::EditActions;
using Action = TextStorage::EditAction;

// GoogleTest finds this by the type of the argument when an assertion prints a range. It therefore
// stands outside the unnamed namespace below, where a lookup by type would miss it.
void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

// The arguments of one delegate call, kept so a test can check them after the edit has returned.
// The range counts in the text after the edit, so a pure deletion has length 0 and a negative
// delta.
struct Report {
    Actions mask;
    TextRange range;
    qsizetype delta;
};

// Appends one entry per call, so the size of the list also tells whether a group of edits was
// reported once or several times. Tests clear it before each edit they look at.
class Recorder : public TextStorage::Delegate {
public:
    void textStorageDidProcessEditing(TextStorage &, Actions mask, TextRange range, qsizetype delta) override {
        reports.push_back(Report{mask, range, delta});
    }
    std::vector<Report> reports;
};

// Reads the formats laid over the block's layout, not the character formats stored in the
// document, because drawn fonts and colours are checked there. Layout ranges count from the start
// of their block: in "one\ntwo\n" position 5 lies in the block that starts at 4, so offset 1 is
// looked up. Where ranges overlap the last one wins, and with no match a default format comes
// back.
QTextCharFormat layoutFormatAt(const QTextDocument &document, qsizetype position) {
    const QTextBlock block = document.findBlock(int(position));
    const int offset = int(position - block.position());
    QTextCharFormat found;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.start <= offset && offset < range.start + range.length)
            found = range.format;
    }
    return found;
}

// The document holds the mirror's characters unit for unit, and its blocks draw the mirror's
// fonts and colours.
void expectMirrored(const TextStorage &storage) {
    const QTextDocument &document = *storage.document();
    const QString &text = storage.string();
    // A QTextDocument counts one closing paragraph separator that is in no text put into it, so an
    // empty document has a count of 1. Stopping here on a mismatch keeps the loop from comparing
    // shifted positions.
    ASSERT_EQ(document.characterCount() - 1, text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = document.characterAt(int(i));
        const QChar mirrored = text.at(i);
        // A "\r" of "\r\n" goes in as an invisible stand-in; one that met its "\n" later, or
        // lost it, may stand as a separator or as the stand-in.
        if (mirrored == u'\r') {
            ASSERT_TRUE(unit == QChar(0x200B) || unit == QChar::ParagraphSeparator) << i;
        } else if (mirrored == u'\n') {
            ASSERT_EQ(unit, QChar::ParagraphSeparator) << i;
        } else {
            ASSERT_EQ(unit, mirrored) << i;
        }

        // A cursor's character format is that of the character before it, so position i + 1 reads
        // character i. The cast is needed because QTextCursor takes a non-const document; nothing
        // is written through it.
        QTextCursor cursor(const_cast<QTextDocument *>(&document));
        cursor.setPosition(int(i + 1));
        const AttributedString::Attributes content = TextObjectFormat::attributes(cursor.charFormat());
        if (TextObjectFormat::isObjectCharacter(storage.attributedString(), i)) {
            ASSERT_EQ(content.value(Key::attachment), storage.attributedString().attribute(Key::attachment, i)) << i;
            ASSERT_EQ(content.value(Key::todo), storage.attributedString().attribute(Key::todo, i)) << i;
        } else if (unit != QChar::ParagraphSeparator) {
            ASSERT_TRUE(content.isEmpty()) << "stray object format at " << i;
        }
        // Content keys may stand in the string on U+FFFC alone. Were one to spread to a
        // neighbouring letter, that letter would pass for part of an attachment.
        for (const QString &key : TextObjectFormat::contentKeys()) {
            if (mirrored != QChar::ObjectReplacementCharacter) {
                ASSERT_FALSE(storage.attributedString().attribute(key, i).isValid()) << i;
            }
        }

        // Paragraph separators end a block and are not drawn, so only the characters between them
        // are compared with layout formats.
        if (unit == QChar::ParagraphSeparator)
            continue;
        const QTextCharFormat format = layoutFormatAt(document, i);
        const QVariant font = storage.attributedString().attribute(Key::font, i);
        // Hidden syntax is drawn in a look of its own, marked for the editor's layout.
        const bool hidden = storage.attributedString().attribute(Key::concealedSyntaxHidden, i).toBool();
        if (font.isValid()) {
            // The hidden mark must match in both directions: set where the string says hidden,
            // absent elsewhere. Sizes are compared only for visible text, since hidden syntax has
            // its own look.
            ASSERT_EQ(format.boolProperty(TextStorageHighlighter::hiddenSyntaxProperty), hidden) << i;
            if (!hidden) {
                ASSERT_EQ(format.font().pointSizeF(), font.value<QFont>().pointSizeF()) << i;
            }
        }
        const QVariant color = storage.attributedString().attribute(Key::foregroundColor, i);
        // Links are left out because they are drawn in the link colour whatever foreground the
        // string holds for them.
        if (color.isValid() && !hidden && !storage.attributedString().attribute(Key::link, i).isValid()) {
            ASSERT_EQ(format.foreground().color(), color.value<QColor>()) << i;
        }
    }
}

// Mixes edits from both sides for 1000 steps and checks the full text after each, so a failure
// names the first step that broke the agreement and not a later symptom.
TEST(TextStorage, RandomEditsKeepTheMirrorAndTheFormats) {
    // A fixed seed gives the same sequence on each run with the same standard library, so a
    // failing step can be reached again.
    std::mt19937 rng(27);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The snippets mix plain letters, Markdown and line ends. As ranges are chosen freely, an edit
    // may also fall between the "\r" and "\n" of a pair and split it, or bring two halves
    // together.
    const QStringList snippets = {"a", "xyz", "\n", "\r\n", "# Head\n", "**b** ", "`c`", "\n\n", "é", "- [ ] "};

    TextStorage storage;
    AttributedString::Attributes typing;
    typing.insert(Key::font, NotesTextProcessor::font());
    storage.setTypingAttributes(typing);
    storage.setAttributedString(AttributedString(QStringLiteral("# Title\nSome *text*\r\nmore\n")));

    for (int step = 0; step < 1000; ++step) {
        const qsizetype n = storage.length();
        const qsizetype at = pick(0, int(n));
        // Cuts the range at the end of the text. With n = 10 and at = 8 a picked length of 6
        // becomes 2, and with at = n it becomes 0, a pure insertion.
        const qsizetype length = std::min<qsizetype>(pick(0, 6), n - at);
        switch (pick(0, 5)) {
        case 0: // the storage's own replacement
            storage.replaceCharacters(TextRange(at, length), snippets.at(pick(0, int(snippets.size()) - 1)));
            break;
        case 1: { // an attachment among plain text
            AttributedString inserted(QStringLiteral("x"));
            // The box gets text on both sides and a two-unit line end behind it, so one insertion
            // covers an object character, plain neighbours and a "\r\n".
            inserted.append(pick(0, 1) ? AttributedBox::getCleanChecked() : AttributedBox::getCleanUnchecked());
            inserted.append(AttributedString(QStringLiteral("y\r\nz")));
            storage.replaceCharacters(TextRange(at, length), inserted);
            break;
        }
        case 2:
        case 3: { // typing and deleting in the document, as a view does
            QTextCursor cursor(storage.document());
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + length), QTextCursor::KeepAnchor);
            // About one time in three the selection is deleted, otherwise it is replaced by a
            // snippet. With an empty selection the deletion does nothing and the insertion only
            // adds.
            if (pick(0, 2) == 0)
                cursor.removeSelectedText();
            else
                cursor.insertText(snippets.at(pick(0, int(snippets.size()) - 1)));
            break;
        }
        case 4: { // a restyle of the paragraph around the position
            // The highlighter writes straight into the mutable string, so the begin and end calls
            // frame it: the end is where the storage passes the gathered changes on to the
            // document.
            storage.beginEditing();
            NotesTextProcessor::highlightMarkdown(storage.mutableAttributedString(),
                                                  storage.attributedString().paragraphRange(TextRange(at, 0)));
            storage.endEditing();
            break;
        }
        default: // everything anew
            // Only one in ten of these picks reloads the text, about one step in sixty overall;
            // the other picks leave the storage as it is. The copy is styled on its own first and
            // then put in as a whole.
            if (pick(0, 9) == 0) {
                AttributedString whole = storage.attributedString();
                NotesTextProcessor::highlight(whole);
                storage.setAttributedString(whole);
            }
            break;
        }
        // An ASSERT inside a helper leaves only that helper, so this wrapper is needed to stop the
        // loop as well.
        ASSERT_NO_FATAL_FAILURE(expectMirrored(storage)) << "step " << step;
    }
    // The document's own undo history must stay empty after all these edits. Steps recorded there
    // could be undone behind the storage's back.
    EXPECT_EQ(storage.document()->availableUndoSteps(), 0);
    EXPECT_FALSE(storage.document()->isUndoAvailable());
}

TEST(TextStorage, ReportsEachEditAsTheTextStorageDoes) {
    TextStorage storage;
    Recorder recorder;
    storage.setDelegate(&recorder);

    // Loading into an empty storage counts as an edit of both characters and attributes over the
    // entire new text, here 8 units.
    storage.setAttributedString(AttributedString(QStringLiteral("one\ntwo\n")));
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].mask, Action::editedCharacters | Action::editedAttributes);
    EXPECT_EQ(recorder.reports[0].range, TextRange(0, 8));
    EXPECT_EQ(recorder.reports[0].delta, 8);

    // Styling: one attribute-only report for the whole group.
    recorder.reports.clear();
    storage.beginEditing();
    // One change goes through the mutable string and one through the storage, and both must be in
    // the single report. Ranges (1, 2) and (5, 1) cover units 1 to 6, end excluded, so the union
    // is (1, 5), untouched units between them included.
    storage.mutableAttributedString().addAttribute(Key::foregroundColor, QColor(Qt::red), TextRange(1, 2));
    storage.addAttribute(Key::foregroundColor, QColor(Qt::blue), TextRange(5, 1));
    storage.endEditing();
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].mask, Actions(Action::editedAttributes));
    EXPECT_EQ(recorder.reports[0].range, TextRange(1, 5));
    EXPECT_EQ(recorder.reports[0].delta, 0);
    EXPECT_EQ(layoutFormatAt(*storage.document(), 2).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(layoutFormatAt(*storage.document(), 5).foreground().color(), QColor(Qt::blue));

    // Typing in the document: the typed range and the change of length.
    recorder.reports.clear();
    QTextCursor cursor(storage.document());
    cursor.setPosition(4);
    cursor.insertText(QStringLiteral("new "));
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].mask, Actions(Action::editedCharacters));
    EXPECT_EQ(recorder.reports[0].range, TextRange(4, 4));
    EXPECT_EQ(recorder.reports[0].delta, 4);

    recorder.reports.clear();
    cursor.setPosition(0);
    // Removing "one" leaves nothing to point at, so the report has an empty range at the place of
    // the cut and a delta of -3.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].range, TextRange(0, 0));
    EXPECT_EQ(recorder.reports[0].delta, -3);
    EXPECT_EQ(storage.string(), "\nnew two\n");

    // Edits inside a group come as one: the union of their ranges in the new text and the sum
    // of their changes.
    recorder.reports.clear();
    storage.beginEditing();
    // The first edit covers (1, 4) and adds one unit. The second removes the unit before it, which
    // moves that range to (0, 4) and brings the sum back to 0. The kern at (6, 1) then stretches
    // the union to (0, 7). Without the shift the range would start one unit late.
    storage.replaceCharacters(TextRange(1, 3), QStringLiteral("NEW!"));
    storage.replaceCharacters(TextRange(0, 1), QString());
    storage.addAttribute(Key::kern, 1.0, TextRange(6, 1));
    storage.endEditing();
    EXPECT_EQ(storage.string(), "NEW! two\n");
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].mask, Action::editedCharacters | Action::editedAttributes);
    EXPECT_EQ(recorder.reports[0].range, TextRange(0, 7));
    EXPECT_EQ(recorder.reports[0].delta, 0);

    // A block format written by the storage's own code is not a character edit.
    recorder.reports.clear();
    storage.redraw(TextRange(0, storage.length()));
    EXPECT_TRUE(recorder.reports.empty());
    // Unlike a redraw, a direct call to edited does reach the delegate, and outside a group it
    // does so at once.
    storage.edited(Action::editedAttributes, TextRange(1, 3), 0);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].mask, Actions(Action::editedAttributes));
}

TEST(TextStorage, TypedTextNeverTakesAnAttachmentsContent) {
    TextStorage storage;
    AttributedString text(QStringLiteral("- "));
    text.append(AttributedBox::getCleanChecked());
    text.append(AttributedString(QStringLiteral(" done")));
    storage.setAttributedString(text);

    QTextCursor cursor(storage.document());
    // Position 3 is right behind the box at index 2. A Qt cursor types in the format of the
    // character before it, so without care the new letters would take over the box's object
    // format. Both ways in are tried: a document cursor for "ab", then the storage's own call,
    // which puts "c" in front of it.
    cursor.setPosition(3);
    cursor.insertText(QStringLiteral("ab"));
    storage.replaceCharacters(TextRange(3, 0), QStringLiteral("c"));
    EXPECT_EQ(storage.string(), QStringLiteral("- \uFFFCcab done"));
    EXPECT_EQ(storage.attributedString().attribute(Key::todo, 2).toInt(), 1);
    expectMirrored(storage);
}

TEST(TextStorage, LineEndsStayAsWritten) {
    TextStorage storage;
    // The text has three line ends, "\r\n", "\r" and U+2029, and the document makes four blocks of
    // them. The pair counts as one end although it takes two units in both texts.
    storage.setAttributedString(AttributedString(QStringLiteral("a\r\nb\rc\u2029d")));
    EXPECT_EQ(storage.document()->blockCount(), 4);
    QTextCursor cursor(storage.document());
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("z"));
    cursor.movePosition(QTextCursor::End);
    // The document stores each paragraph end as a separator, so the written form survives only in
    // the string. Typing at both ends must leave the older line ends alone and add the new one as
    // "\n".
    cursor.insertText(QStringLiteral("\n"));
    EXPECT_EQ(storage.string(), QStringLiteral("za\r\nb\rc\u2029d\n"));
    expectMirrored(storage);
}

TEST(TextStorage, LinksDrawInTheLinkColourUnlessHidden) {
    TextStorage storage;
    storage.setAttributedString(AttributedString(QStringLiteral("see https://a.b and # head")));
    storage.beginEditing();
    NotesTextProcessor::highlightMarkdown(storage.mutableAttributedString());
    // Kern is set on the first unit alone. It is drawn as absolute letter spacing of 12, and the
    // next unit keeps 0, so the format must not run on.
    storage.addAttribute(Key::kern, 12.0, TextRange(0, 1));
    storage.endEditing();
    const QTextDocument &document = *storage.document();
    // The address starts at index 4, so position 5 lies inside it.
    EXPECT_EQ(layoutFormatAt(document, 5).foreground().color(), NamedColors::color(QStringLiteral("link")).value());
    EXPECT_EQ(layoutFormatAt(document, 0).fontLetterSpacing(), 12.0);
    EXPECT_EQ(layoutFormatAt(document, 0).fontLetterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(layoutFormatAt(document, 1).fontLetterSpacing(), 0.0);
}

} // namespace

// A long text put in part by part ends as the same text put in whole: characters, drawn looks,
// paragraph formats; an edit before the end is made on the whole text. Meanwhile the storage
// holds the whole text, and in the end a buffer of its own.
TEST(TextStorage, AFillInPartsEndsAsAWholeLoadAndAnEditFillsTheRestFirst) {
    AttributedString source;
    for (int n = 0; n < 40; ++n) {
        // Each section mixes a "\r\n" heading, a box, bold text, a quote and a plain paragraph.
        // Section 7 has a paragraph of 400 units, four times the part size used below, so parts
        // must also cope with a paragraph longer than themselves.
        const QString i = QString::number(n);
        source.append(AttributedString(QStringLiteral("# Head ") + i + QStringLiteral("\r\n- ")));
        source.append(n % 2 ? AttributedBox::getCleanChecked() : AttributedBox::getCleanUnchecked());
        source.append(AttributedString(QStringLiteral(" task **") + i + QStringLiteral("**\n> a quote\n\n") +
                                       QString(n == 7 ? 400 : 20, u'w') + QStringLiteral("\n\n")));
    }
    NotesTextProcessor::highlight(source);
    TextStorage whole;
    whole.setAttributedString(source);

    enum class Edit { none, replacement, typing };
    for (const Edit edit : {Edit::none, Edit::replacement, Edit::typing}) {
        SCOPED_TRACE(int(edit));
        TextStorage storage;
        Recorder recorder;
        storage.setDelegate(&recorder);
        // The call itself puts in the first part, which is why the part count below starts at 1.
        // From here the string has its full length while the document ends at filledLength().
        storage.setAttributedStringInParts(source, 100);
        ASSERT_TRUE(storage.isFilling());
        EXPECT_EQ(storage.string(), source.string());
        EXPECT_EQ(storage.document()->characterCount() - 1, storage.filledLength());
        // Parts end after a line end.
        EXPECT_EQ(storage.string().at(storage.filledLength() - 1), u'\n');
        // The delegate hears of the whole text at once, not of the part the document has so far.
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_EQ(recorder.reports[0].range, TextRange(0, source.length()));

        AttributedString expected = source;
        int parts = 1;
        // Stops once a third of the text is in, so the edit at half the filled length falls inside
        // the prefix and plenty is still to come.
        while (storage.filledLength() < source.length() / 3 && storage.fillNextPart(100))
            ++parts;
        const qsizetype at = storage.filledLength() / 2;
        if (edit == Edit::replacement) {
            // A replacement through the storage first brings in all that is left, so the fill is
            // over when the call returns. Typing in the document, the other case, leaves it
            // running.
            storage.replaceCharacters(TextRange(at, 1), QStringLiteral("XY"));
            expected.replaceCharacters(TextRange(at, 1), QStringLiteral("XY"));
            EXPECT_FALSE(storage.isFilling());
        } else if (edit == Edit::typing) {
            // Typing in the prefix the document holds: the rest still comes after it.
            QTextCursor cursor(storage.document());
            cursor.setPosition(int(at));
            cursor.insertText(QStringLiteral("Z"));
            expected.replaceCharacters(TextRange(at, 0), QStringLiteral("Z"));
            EXPECT_TRUE(storage.isFilling());
        }
        while (storage.fillNextPart(100))
            ++parts;
        EXPECT_GT(parts, 3);
        EXPECT_FALSE(storage.isFilling());
        EXPECT_EQ(storage.string(), expected.string());
        ASSERT_NO_FATAL_FAILURE(expectMirrored(storage));
        if (edit == Edit::none) {
            EXPECT_TRUE(storage.attributedString() == source);
            // QString shares its buffer between copies, so equal pointers would mean the storage
            // still leans on the source. The first edit would then have to copy the whole text.
            EXPECT_NE(storage.string().constData(), source.string().constData());
            // The loop runs while either document has blocks left, so a missing or surplus block
            // fails the check inside and does not end the walk unnoticed.
            for (QTextBlock mine = storage.document()->begin(), theirs = whole.document()->begin();
                 mine.isValid() || theirs.isValid(); mine = mine.next(), theirs = theirs.next()) {
                ASSERT_TRUE(mine.isValid() && theirs.isValid());
                EXPECT_EQ(mine.blockFormat(), theirs.blockFormat()) << mine.position();
                EXPECT_EQ(mine.layout()->formats(), theirs.layout()->formats()) << mine.position();
            }
            // A key after the middle grows the text at its back, one before it at its front:
            // both within the buffer it has.
            const QChar *const start = storage.string().constData();
            const QChar *const end = start + storage.length();
            // Near the end the tail moves back by one and the start stays put. Near the front the
            // head moves forward instead: the start drops by one while the length has grown by
            // two, so the end lies one past the old end. A new buffer would break either equality.
            storage.replaceCharacters(TextRange(storage.length() - 3, 0), QStringLiteral("b"));
            EXPECT_EQ(storage.string().constData(), start);
            storage.replaceCharacters(TextRange(3, 0), QStringLiteral("f"));
            EXPECT_EQ(storage.string().constData() + storage.length(), end + 1);
        }
    }
}
