/*
 * Checks how high the lines of a note are laid out, where they stand and how the layout keeps up
 * with edits. An Editor joins a note, the styling processor, a text storage and a LayoutManager,
 * so that text set or typed is styled and its heights can be read back as block rectangles. The
 * first tests feed bare numbers to the height rule, the next measure real lines against the same
 * rule, and the last edit or scroll random notes and compare them with a second layout built
 * afresh. The user defaults are shared state and stay set after an Editor is gone.
 */
#include "app/View/LayoutManager.h"
#include "core/AttributedBox.h"
#include "core/Business/Note.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace Key = AttributedStringKey;
using Fragment = LayoutManager::FragmentHeight;

namespace {

constexpr qreal width = 600;

// A note's text kept styled by its pipeline, laid out by the editor's layout.
class Editor {
public:
    // The text is set last on purpose: the processor must already be the storage's delegate, and
    // the layout must know its font and width, when the first characters arrive. Passing false for
    // nonContiguous gives a layout to compare the lazy one with.
    explicit Editor(const QString &text, bool nonContiguous = true) : note(std::make_shared<Note>(QStringLiteral("t"))) {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        // The provider captures this, so an Editor has to stay where it was built; a moved or
        // copied one would leave the processor asking the old object for its note.
        processor.setNoteProvider([this] { return note; });
        storage.setDelegate(&processor);
        layout = LayoutManager::install(storage);
        layout->setProcessor(&processor);
        layout->setAllowsNonContiguousLayout(nonContiguous);
        document()->setDefaultFont(UserDefaultsManagement::noteFont());
        document()->setTextWidth(width);
        storage.setAttributedString(AttributedString(text));
    }
    QTextDocument *document() const { return storage.document(); }
    QTextBlock block(int number) const { return document()->findBlockByNumber(number); }
    QRectF rect(int number) const { return layout->blockBoundingRect(block(number)); }
    qreal height(int number) const { return rect(number).height(); }
    // Hides the syntax everywhere but in the caret's paragraph.
    void conceal(qsizetype caret) {
        // The caret is an empty range at the given position. While the note has no cached code
        // block ranges, an empty list stands in for them, so no paragraph then counts as code.
        NotesTextProcessor::refreshConcealedSyntax(storage, TextRange(caret, 0), note->codeBlockRangesCache().value_or(QList<TextRange>()),
                                                   true);
    }
    void type(qsizetype at, const QString &text) {
        QTextCursor cursor(document());
        // The position is a document offset, not an offset within a block, and it must lie inside
        // the text. Callers take it afresh from block(n).position(), since each insertion moves
        // the blocks after it.
        cursor.setPosition(int(at));
        cursor.insertText(text);
    }

    // Members are destroyed from the last to the first, so the storage goes before the processor
    // that is its delegate, and the note that the provider hands out goes last.
    std::shared_ptr<Note> note;
    TextStorageProcessor processor;
    TextStorage storage;
    LayoutManager *layout = nullptr;
};

// The expected height, worked out apart from the layout: the larger of the multiplied line spacing
// and the spacing plus the extra room, rounded up. The tiny amount taken off first keeps a product
// that lands a hair above a whole number, such as 21.0000000001, from becoming 22.
qreal plainLineHeight(const QFont &font) {
    const QFontMetricsF metrics(font);
    const qreal d = metrics.lineSpacing();
    return std::ceil(std::max(d * UserDefaultsManagement::lineHeightMultiple(), d + UserDefaultsManagement::editorLineSpacing()) - 1e-9);
}

// --- The height rule of one line ---

struct RuleCase {
    const char *name;
    LayoutManager::LineMeasures line;
    Fragment expected;
};

class LineRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LineRule, GivesHeightAndBaseline) {
    const Fragment fragment = LayoutManager::lineFragmentHeight(GetParam().line, 1.4);
    // The height is compared exactly because the rule yields whole numbers here, while the
    // baseline keeps its fraction and needs a tolerance.
    EXPECT_EQ(fragment.height, GetParam().expected.height);
    EXPECT_NEAR(fragment.baselineOffset, GetParam().expected.baselineOffset, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRule,
    ::testing::Values(
        // The extra room of the multiple is centred on the baseline.
        RuleCase{"multiple", {20, 16, 17, false, 0, 4}, {28, 20}},
        RuleCase{"spacingAboveMultiple", {20, 16, 17, false, 0, 12}, {32, 20}},
        RuleCase{"noParagraphStyle", {20, 16, 17, false, 0, std::nullopt}, {28, 20}},
        // A tall picture sets the height and keeps the engine's baseline.
        RuleCase{"tallImage", {20, 16, 98, true, 100, 4}, {100, 98}},
        RuleCase{"smallImage", {20, 16, 14, true, 17, 4}, {28, 18}},
        RuleCase{"notPastTheProduct", {15, 12, 12, false, 0, 4}, {21, 15}},
        RuleCase{"roundedUp", {18.5, 14.5, 15, false, 0, 4}, {26, 18.2}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Heights of real lines ---

TEST(LayoutManagerHeights, PlainLineFollowsTheRule) {
    Editor editor(QStringLiteral("A plain line\nnext"));
    EXPECT_EQ(editor.height(0), plainLineHeight(UserDefaultsManagement::noteFont()));
}

TEST(LayoutManagerHeights, CollapsedFenceLinesArePointHigh) {
    // Blocks 1 and 3 are the fences and block 2 is the code. Offset 12 falls in the word "code",
    // which begins at 11, so the second call puts the caret in the code and not on a fence, and
    // the fence still opens.
    Editor editor(QStringLiteral("before\n```\ncode\n```\nafter\n"));
    editor.conceal(0);
    EXPECT_EQ(editor.height(1), 1);
    EXPECT_EQ(editor.height(3), 1);
    EXPECT_GT(editor.height(2), 10);
    // In the caret's block the fences open.
    editor.conceal(12);
    EXPECT_GT(editor.height(1), 10);
}

TEST(LayoutManagerHeights, SurplusEmptyLinesCollapse) {
    // Blocks 1 to 3 are the empty lines between "a" and "b": the first keeps its full height and
    // the two after it shrink to 3. Blocks 10 to 12 are the empty lines between the last two
    // fences.
    Editor editor(QStringLiteral("a\n\n\n\nb\n```\nx\n```\nc\n```\n\n\n\n```\n"));
    const qreal normal = editor.height(1);
    EXPECT_GT(normal, 10);
    EXPECT_EQ(editor.height(2), 3);
    EXPECT_EQ(editor.height(3), 3);
    EXPECT_GT(editor.height(4), 10);
    // Inside a code block nothing collapses, in the second block as in the first.
    for (int block = 10; block <= 12; ++block)
        EXPECT_GT(editor.height(block), 3) << block;

    // The caret opens the line it stands on, and it closes behind it.
    editor.layout->setSelectedRange(TextRange(editor.block(2).position(), 0));
    EXPECT_EQ(editor.height(2), normal);
    EXPECT_EQ(editor.height(3), 3);
    editor.layout->setSelectedRange(TextRange(0, 0));
    EXPECT_EQ(editor.height(2), 3);
    // A selection over the line is no caret on it.
    editor.layout->setSelectedRange(TextRange(editor.block(2).position(), 1));
    EXPECT_EQ(editor.height(2), 3);
}

TEST(LayoutManagerHeights, TypingIntoAnEmptyLineOpensTheNext) {
    // Block 2 is low only because block 1 above it is empty too. Once block 1 holds text, block 2
    // is the first empty line of its run, so an edit in one block has to renew the height of the
    // next.
    Editor editor(QStringLiteral("a\n\n\nb"));
    EXPECT_EQ(editor.height(2), 3);
    editor.type(editor.block(1).position(), QStringLiteral("x"));
    EXPECT_GT(editor.height(2), 3);
}

TEST(LayoutManagerHeights, HiddenHashesLeaveTheTitleHeight) {
    Editor editor(QStringLiteral("# A title\nbody"));
    editor.conceal(editor.block(1).position());
    // Offset 4 is the "t" of "title", well past the hash and the space, so this is the font of
    // visible text and not that of the concealed marker.
    const QFont title = editor.storage.attributedString().attribute(Key::font, 4).value<QFont>();
    ASSERT_GT(title.pointSizeF(), UserDefaultsManagement::noteFont().pointSizeF());
    EXPECT_EQ(editor.height(0), plainLineHeight(title));

    // A line of nothing but hidden syntax is as high as an empty one.
    Editor hidden(QStringLiteral("**\nx"));
    // The hidden characters get a 40 point font, which would make the line far higher if their
    // size still counted.
    hidden.storage.addAttribute(Key::concealedSyntaxHidden, true, TextRange(0, 2));
    hidden.storage.addAttribute(Key::font, QFont(title.family(), 40), TextRange(0, 2));
    EXPECT_EQ(hidden.height(0), plainLineHeight(UserDefaultsManagement::noteFont()));
}

TEST(LayoutManagerHeights, ExtraLastLine) {
    Editor editor(QStringLiteral("text\n"));
    const QFont font = UserDefaultsManagement::noteFont();
    // The empty block after the final newline follows lineHeight() of the note font, rounded up,
    // and it is part of the document's height.
    EXPECT_EQ(editor.height(1), std::ceil(editor.layout->lineHeight(font) - 1e-9));
    EXPECT_EQ(editor.layout->documentSize().height(), editor.height(0) + editor.height(1));
}

// A picture 100 points high is the height of its line; an image stands on a line of its own,
// a placard shares one.
// A loaded picture of that size, or one whose room waits for it.
AttributedString picture(QSizeF size, bool decoded = true) {
    auto attachment = std::make_shared<TextAttachment>();
    if (decoded)
        attachment->image = QImage(QSize(int(size.width()), int(size.height())), QImage::Format_ARGB32);
    else
        attachment->roomReserved = true;
    // The bounds are set in both cases, so a picture that is only reserved still has a size to lay
    // out. The image itself is what differs.
    attachment->bounds = QRectF(QPointF(0, 0), size);
    return AttributedString(QString(QChar::ObjectReplacementCharacter),
                            {{Key::attachment, QVariant::fromValue(attachment)},
                             {Key::attachmentUrl, QUrl::fromLocalFile(QStringLiteral("/n/i/a.png"))},
                             {Key::attachmentPath, QStringLiteral("i/a.png")}});
}

// A picture not decoded yet whose room is reserved lies as the decoded one will: nothing moves
// when it comes.
TEST(LayoutManagerHeights, Attachments) {
    for (const bool decoded : {true, false}) {
        SCOPED_TRACE(decoded ? "decoded" : "room reserved");
        Editor editor(QStringLiteral("ab\ncd"));
        // Put between "a" and "b", the picture splits the block into three lines: the letter, the
        // picture, the letter. That is why the block measures 100 plus two plain lines.
        editor.storage.replaceCharacters(TextRange(1, 0), picture(QSizeF(120, 100), decoded));
        QTextLayout *image = editor.block(0).layout();
        ASSERT_EQ(image->lineCount(), 3);
        EXPECT_EQ(editor.layout->lineFragmentRect(1).height(), 100);
        EXPECT_EQ(editor.height(0), 100 + 2 * plainLineHeight(UserDefaultsManagement::noteFont()));
        // Its bottom stands 2 points below the baseline.
        EXPECT_DOUBLE_EQ(image->lineAt(1).descent(), 2);

        // This height is close to that of the text, so the picture counts as a placard and shares
        // the line with "c" and "d" although it is wider than the image above.
        const qreal placardHeight = UserDefaultsManagement::noteFont().pointSizeF() + 6;
        editor.storage.replaceCharacters(TextRange(editor.block(1).position() + 1, 0),
                                         picture(QSizeF(150, placardHeight), decoded));
        EXPECT_EQ(editor.block(1).layout()->lineCount(), 1);
    }
}

// A checkbox is the note font's size + 3 square, centred on the cap height, and drawn there.
TEST(LayoutManagerHeights, CheckboxesSitOnTheCapHeight) {
    // The font size is a shared setting, so it is remembered here and put back after the loop.
    const int sizeBefore = UserDefaultsManagement::fontSize();
    // Each pair is a font size and the side it gives: 14 + 3 = 17 and 20 + 3 = 23.
    for (const auto &[points, side] : {std::pair{14, 17}, std::pair{20, 23}}) {
        SCOPED_TRACE(points);
        UserDefaultsManagement::setFontSize(points);
        const QFont font = UserDefaultsManagement::noteFont();
        AttributedString text = AttributedBox::getCleanUnchecked();
        text.append(AttributedString(QStringLiteral(" ")));
        // The note starts empty and takes the box as attributed text afterwards, since the
        // constructor accepts only plain text and would lose the attachment.
        Editor editor{QString()};
        editor.storage.replaceCharacters(TextRange(0, 0), text);
        const auto box = editor.storage.attributedString().attribute(Key::attachment, 0).value<TextAttachmentRef>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->bounds.size(), QSizeF(side, side));

        QImage canvas(200, int(editor.height(0)) + 20, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        editor.layout->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
        painter.end();
        // Grows to the smallest rectangle around the pixels that are not white. The space after
        // the box leaves no ink, so what is found is the box alone; soft edges are the reason for
        // the tolerance of 2.
        QRect drawn;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                    drawn |= QRect(x, y, 1, 1);
        EXPECT_NEAR(drawn.width(), side, 2);
        EXPECT_NEAR(drawn.height(), side, 2);
        const QTextLine line = editor.block(0).layout()->lineAt(0);
        // Nothing shifts the painter, so document coordinates and canvas pixels agree, and the
        // baseline can be compared with the drawn rectangle directly.
        const qreal baseline = editor.rect(0).top() + line.y() + line.ascent();
        EXPECT_NEAR(QRectF(drawn).center().y() + 0.5, baseline - QFontMetricsF(font).capHeight() / 2, 1.5);
    }
    UserDefaultsManagement::setFontSize(sizeBefore);
}

// --- Incremental layout ---

QString paragraphs(int count, std::mt19937 &random) {
    // Each pass adds at least one newline, so the text has at least count lines. Values 4 to 6 of
    // the seven give a paragraph of 1 to 12 snippets. The generator comes by reference: its state
    // runs on into the caller's later draws, and a fixed seed repeats the whole run.
    static const QStringList snippets = {QStringLiteral("Some words"), QStringLiteral("**strong**"), QStringLiteral("a `span`"),
                                       QStringLiteral("#tag"), QStringLiteral("and more text to wrap the line further")};
    QString text;
    for (int i = 0; i < count; ++i) {
        switch (random() % 7) {
        case 0:
            text += QStringLiteral("## Heading %1\n").arg(i);
            break;
        case 1:
            text += QStringLiteral("\n\n");
            break;
        case 2:
            text += QStringLiteral("```\ncode %1\n```\n").arg(i);
            break;
        case 3:
            text += QStringLiteral("- [ ] task %1\n").arg(i);
            break;
        default:
            for (int words = int(random() % 12); words >= 0; --words)
                text += snippets.at(qsizetype(random() % snippets.size())) + u' ';
            text += u'\n';
        }
    }
    return text;
}

TEST(LayoutManagerIncremental, KeystrokeLaysOutItsBlockAndMovesTheRest) {
    std::mt19937 random(7);
    Editor editor(QStringLiteral("First words\nSecond words\n") + paragraphs(400, random));
    const QRectF later = editor.rect(300);
    const QRectF first = editor.rect(0);
    // Read after both rectangles, because asking for them may itself lay out blocks, and those
    // must not be counted against the keystroke.
    const qsizetype before = editor.layout->blockLayoutCount();
    editor.type(5, QStringLiteral("x"));
    EXPECT_EQ(editor.layout->blockLayoutCount() - before, 1);
    EXPECT_EQ(editor.rect(300), later);

    // Typed onto a second line: everything below moves by the new line.
    while (editor.block(0).layout()->lineCount() < 2)
        editor.type(5, QStringLiteral("wordy "));
    const qreal grown = editor.height(0) - first.height();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(editor.rect(300).top(), later.top() + grown);
}

// The layout after edits is the layout of the edited text laid out afresh.
TEST(LayoutManagerIncremental, EditsEndWhereAFreshLayoutStands) {
    std::mt19937 random(11);
    Editor editor(paragraphs(80, random));
    static const QStringList inserts = {QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("# "),
                                        QStringLiteral("```\n"), QStringLiteral("- [ ] "), QStringLiteral("longer words here ")};
    for (int round = 0; round < 4; ++round) {
        for (int edit = 0; edit < 40; ++edit) {
            const int length = editor.document()->characterCount() - 1;
            QTextCursor cursor(editor.document());
            // characterCount() includes the closing paragraph separator, hence the minus one
            // above. The lower limit of 1 avoids a modulo by zero once deletions have emptied the
            // note.
            cursor.setPosition(int(random() % std::max(length, 1)));
            if (random() % 3 == 0) {
                // Selects 0 to 5 characters, cut off at the end of the text. A removal may cross a
                // newline and so merge two blocks.
                cursor.setPosition(std::min(length, cursor.position() + int(random() % 6)), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else {
                cursor.insertText(inserts.at(qsizetype(random() % inserts.size())));
            }
            if (edit % 10 == 0)
                editor.conceal(cursor.position());
        }
        // This storage gets no delegate and takes text that is already styled, so a difference
        // below comes from the layout and not from styling the text a second time.
        TextStorage fresh;
        LayoutManager *again = LayoutManager::install(fresh);
        again->setProcessor(&editor.processor);
        again->setAllowsNonContiguousLayout(false);
        fresh.document()->setDefaultFont(UserDefaultsManagement::noteFont());
        fresh.document()->setTextWidth(width);
        fresh.setAttributedString(editor.storage.attributedString());
        ASSERT_EQ(fresh.document()->blockCount(), editor.document()->blockCount());
        for (int n = 0; n < editor.document()->blockCount(); ++n)
            ASSERT_EQ(editor.rect(n), again->blockBoundingRect(fresh.document()->findBlockByNumber(n))) << "block " << n;
        // Steps of 7 are smaller than a plain line, and x wanders between 40 and 540: y = 7 gives
        // 40 + 91 = 131. A fuzzy hit answers with the nearest position even where no text lies.
        for (qreal y = 0; y < again->documentSize().height(); y += 7) {
            const QPointF point(40 + std::fmod(y * 13, 500), y);
            ASSERT_EQ(editor.layout->hitTest(point, Qt::FuzzyHit), again->hitTest(point, Qt::FuzzyHit)) << y;
        }
    }
}

// A lazily laid-out block is laid out as it would be with everything laid out.
TEST(LayoutManagerIncremental, LazyBlocksAgreeWithContiguousOnes) {
    std::mt19937 random(3);
    const QString text = paragraphs(3000, random);
    Editor lazy(text);
    Editor whole(text, false);
    const qsizetype laidOut = lazy.layout->blockLayoutCount();
    EXPECT_LT(laidOut, 200) << "estimated, not laid out";

    QImage canvas(int(width), 400, QImage::Format_RGB32);
    QPainter painter(&canvas);
    const qreal middle = lazy.layout->documentSize().height() / 2;
    // The painter is shifted so that the middle of the document lands on the canvas, while the
    // clip stays in document coordinates.
    painter.translate(0, -middle);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, middle, width, 400);
    lazy.layout->draw(&painter, context);
    const TextRange drawn = lazy.layout->characterRange(context.clip);
    ASSERT_GT(drawn.length, 0);
    // The count covers the painting and the lookup of the character range together, so neither may
    // lay out much beyond the visible 400 points.
    EXPECT_LT(lazy.layout->blockLayoutCount() - laidOut, 60);

    for (QTextBlock block = lazy.document()->findBlock(int(drawn.location)); block.isValid() && block.position() < drawn.upperBound();
         block = block.next()) {
        const QTextBlock same = whole.block(block.blockNumber());
        // Heights and line positions within the block are compared, but not the block's top: that
        // rests on the blocks above it, which may still be estimates in the lazy layout.
        ASSERT_EQ(lazy.layout->blockBoundingRect(block).height(), whole.layout->blockBoundingRect(same).height());
        ASSERT_EQ(block.layout()->lineCount(), same.layout()->lineCount());
        for (int line = 0; line < block.layout()->lineCount(); ++line)
            ASSERT_EQ(block.layout()->lineAt(line).position(), same.layout()->lineAt(line).position());
    }
}

} // namespace
