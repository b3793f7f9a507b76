/*
 * Paints the editor's page into an image and checks decorations by counting pixels near an
 * expected colour: code block backgrounds, attribute backgrounds, rule lines, account values with
 * copy buttons, tag pills and the caret. SetUp loads the fixture note and waits until the caret
 * has left the code block and its fences have collapsed, because the geometry depends on that. The
 * tests then take rectangles from the layout, call render and compare the pixels inside those
 * rectangles. Image and layout share one coordinate system, so a layout rectangle can be used on
 * the image directly. After a change of text or caret, the layout must settle before it is
 * measured.
 */
#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/ColorExtensions.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/highlighter/CodeHighlighter.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>

namespace Key = AttributedStringKey;
using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

// Tests find their places by searching this text, so words such as "answer", "Between" and "alice"
// must first occur where they are meant. The last line has no newline: the end of the text is then
// the end of a heading, which the caret test needs.
const QByteArray fixture = "# Decorations\n"
                           "Text before the code.\n"
                           "```\n"
                           "let answer = 42\n"
                           "```\n"
                           "Between.\n"
                           "***\n"
                           "login: alice\n"
                           "password: hunter2\n"
                           "Tags #work and #home here.\n"
                           "# Heading at the end";

class EditorDrawingTest : public EditorTestSupport::MainWindowFixture {
protected:
    // The setting must be on before fill, and the focus must have arrived before the caret is
    // placed. An ASSERT that fails here keeps the test body from running on an unsettled layout.
    void SetUp() override {
        UserDefaultsManagement::setInlineTags(true);
        note = noteWith(QStringLiteral("Decorations.md"), fixture);
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
        // Away from the code block and the account lines.
        editor().setSelectedRange(TextRange(2, 0));
        // Laid out with the margins that follow the window, the fences collapsed behind the caret.
        ASSERT_TRUE(AppTestSupport::nextTurnsRan());
        // The search finds the opening fence, the first of the two. Its height falls to 1 or less
        // once the caret is outside the block, so this wait marks the point from which positions
        // below it are stable.
        ASSERT_TRUE(waitUntil([] { return layout().lineFragmentRect(indexOf(QStringLiteral("```"))).height() <= 1; }));
    }
    void TearDown() override {
        // The tag test ends with inline tags off and relies on this line to turn them on again for
        // later tests.
        UserDefaultsManagement::setInlineTags(true);
        MainWindowFixture::TearDown();
    }

    static TextStorage &text() { return *editor().textStorage(); }
    // The cast is unchecked: it holds as long as the editor's document has a LayoutManager
    // installed as its layout.
    static LayoutManager &layout() { return *static_cast<LayoutManager *>(text().document()->documentLayout()); }
    static qsizetype indexOf(const QString &part) { return text().string().indexOf(part); }
    static QColor base() { return editor().palette().color(QPalette::Base); }

    // The editor's page as the layout paints it, with a caret or a selection as given.
    static QImage render(int caret = -1, std::optional<TextRange> selection = std::nullopt) {
        const QSizeF size = layout().documentSize();
        // One layout point becomes one pixel, with no offset. The height is capped at 900, so a
        // longer page is cut off and anything below that row cannot be sampled.
        QImage image(QSize(int(size.width()), int(std::min<qreal>(size.height(), 900))), QImage::Format_ARGB32);
        image.fill(base());
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(image.rect());
        // With the default of -1 Qt's paint context has no caret, so a test sees one just when it
        // passes a position.
        context.cursorPosition = caret;
        context.palette = editor().palette();
        // The selection exists in the paint context alone. The editor's own selection stays as it
        // was, so the fences do not open because of it.
        if (selection) {
            QTextCursor cursor(text().document());
            cursor.setPosition(int(selection->location));
            cursor.setPosition(int(selection->upperBound()), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setBackground(editor().palette().color(QPalette::Highlight));
            context.selections.append({cursor, format});
        }
        layout().draw(&painter, context);
        return image;
    }

    std::shared_ptr<Note> note;
};

// The point is rounded to the nearest pixel and must lie inside the image, otherwise the colour is
// invalid.
QColor at(const QImage &image, const QPointF &point) {
    return image.pixelColor(point.toPoint());
}

// Channels are compared one by one and the limit is inclusive: with tolerance 6, a red of 170
// matches 164 to 176. Alpha is ignored.
bool near(const QColor &a, const QColor &b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The rectangle is first cut to the image, so parts outside it add nothing and a rectangle wholly
// outside gives 0. The loops include bottom and right because QRect counts its last row and column
// as inside.
int countNear(const QImage &image, const QRect &rect, const QColor &color, int tolerance = 12) {
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(EditorDrawingTest, ACodeBlockHasItsBackgroundUnlessTheSelectionTouchesIt) {
    const QColor codeBackground = NotesTextProcessor::getHighlighter()->options().style.backgroundColor;
    const QColor stroke(170, 170, 170);
    const qsizetype code = indexOf(QStringLiteral("let answer"));
    const QRectF line = layout().boundingRect(TextRange(code, 3));
    // The rounded rectangle's left edge stands 5 points inside the container; its fill is right of it.
    const int edge = int(layout().textContainerInset().width()) + 5;
    // A strip two pixels wide and four high across the rectangle's left edge, level with the
    // middle of the code line. With an inset of 10 the edge is 15, the strip covers columns 14 and
    // 15, and the fill is sampled at 18. More than 2 of its 8 pixels must look like the stroke;
    // the wide tolerance of 40 also takes strokes blended with their surroundings.
    const QRect border(edge - 1, int(line.center().y()) - 2, 2, 4);
    const QPointF inside(edge + 3, line.center().y());
    QImage page = render();
    EXPECT_GT(countNear(page, border, stroke, 40), 2);
    EXPECT_TRUE(near(at(page, inside), codeBackground));

    // Collapsed fence lines lie outside the background: it starts at the code's own line.
    const qsizetype fence = indexOf(QStringLiteral("```"));
    const QRectF fenceLine = layout().lineFragmentRect(fence);
    EXPECT_LE(fenceLine.height(), 1);
    EXPECT_EQ(countNear(page, QRect(edge - 1, int(fenceLine.top()) - 3, 2, 2), stroke, 40), 0);

    // One character into the code is enough to touch the block. The wait is needed because the
    // fences open after the caret moves, not necessarily within this call.
    editor().setSelectedRange(TextRange(code + 1, 0));
    ASSERT_TRUE(waitUntil([] { return layout().lineFragmentRect(indexOf(QStringLiteral("```"))).height() > 1; }));
    page = render();
    EXPECT_EQ(countNear(page, border, stroke, 40), 0) << "no background while the caret is in the block";
    // The caret's block shows its fences, and its background would now hold them.
    EXPECT_GT(layout().lineFragmentRect(indexOf(QStringLiteral("```"))).height(), 1);
    editor().setSelectedRange(TextRange(2, 0));
    EXPECT_TRUE(waitUntil([] { return layout().lineFragmentRect(indexOf(QStringLiteral("```"))).height() <= 1; }));
    const QRectF shownFence = layout().lineFragmentRect(indexOf(QStringLiteral("```")));
    EXPECT_LE(shownFence.height(), 1) << "collapsed again behind the caret";
}

TEST_F(EditorDrawingTest, BackgroundColoursStayOffCodeBlocksButTheSelectionShows) {
    const qsizetype code = indexOf(QStringLiteral("answer"));
    const qsizetype plain = indexOf(QStringLiteral("Between"));
    // Both ranges are coloured within one editing pass, so the layout handles them together before
    // the next turns of the event loop.
    text().beginEditing();
    text().addAttribute(Key::backgroundColor, QColor(Qt::red), TextRange(code, 6));
    text().addAttribute(Key::backgroundColor, QColor(Qt::red), TextRange(plain, 7));
    text().endEditing();
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    // toAlignedRect rounds outwards and can take in pixels of the neighbours, so one pixel is
    // taken off each side again.
    const QRect inCode = layout().boundingRect(TextRange(code, 6)).toAlignedRect().adjusted(1, 1, -1, -1);
    const QRect inPlain = layout().boundingRect(TextRange(plain, 7)).toAlignedRect().adjusted(1, 1, -1, -1);
    const QImage page = render();
    EXPECT_EQ(countNear(page, inCode, Qt::red), 0);
    // The letters cover part of the background, so a third of the area is enough: for 60 by 18
    // pixels more than 360 must be red.
    EXPECT_GT(countNear(page, inPlain, Qt::red), inPlain.width() * inPlain.height() / 3);

    const QColor highlight = editor().palette().color(QPalette::Highlight);
    const QImage selected = render(-1, TextRange(code, 6));
    EXPECT_GT(countNear(selected, inCode, highlight), inCode.width() * inCode.height() / 3);
}

TEST_F(EditorDrawingTest, ARuleLineRunsAcrossTheContainer) {
    const QRectF fragment = layout().lineFragmentRect(indexOf(QStringLiteral("***")));
    // Rounding down gives the pixel row that holds the middle of the line, even when the middle
    // falls on a fraction.
    const int y = int(std::floor(fragment.center().y()));
    const QImage page = render();
    // The rule should span the container less the padding on both sides. With inset 10, padding 5
    // and width 500 it runs from 15 to 505: the samples are at 17, 260 and 503, and 509 must show
    // the page again.
    const qreal left = layout().textContainerInset().width() + layout().lineFragmentPadding();
    const qreal right = layout().textContainerInset().width() + layout().textContainerWidth() - layout().lineFragmentPadding();
    for (const qreal x : {left + 2, (left + right) / 2, right - 2})
        EXPECT_FALSE(near(page.pixelColor(int(x), y), base(), 2)) << x;
    EXPECT_TRUE(near(page.pixelColor(int(right + 4), y), base(), 2));
}

TEST_F(EditorDrawingTest, AccountValuesHaveABackgroundAndAButtonThatShowsTheCopiedMark) {
    const qsizetype alice = indexOf(QStringLiteral("alice"));
    const qsizetype hunter = indexOf(QStringLiteral("hunter2"));
    ASSERT_EQ(text().attributedString().attribute(Key::accountValue, alice).toString(), QStringLiteral("alice"));
    ASSERT_TRUE(text().attributedString().attribute(Key::accountSecret, hunter).isValid());

    const std::optional<QRectF> value = layout().accountValueRect(TextRange(alice, 5));
    const std::optional<QRectF> button = layout().copyButtonRect(TextRange(alice, 5));
    ASSERT_TRUE(value && button);
    const qreal pointSize = UserDefaultsManagement::noteFont().pointSizeF();
    // The value's height is 1.55 times the font size, rounded up, but no more than its line: a 14
    // point font gives 21.7, so 22 in a line at least that high. The button takes this height as
    // its width and stands 4 points to the right.
    EXPECT_DOUBLE_EQ(value->height(), std::min(std::ceil(1.55 * pointSize), layout().lineFragmentRect(alice).height()));
    EXPECT_DOUBLE_EQ(button->left(), value->right() + 4);
    EXPECT_DOUBLE_EQ(button->width(), value->height());
    const QRectF glyphs = layout().boundingRect(TextRange(alice, 5));
    EXPECT_DOUBLE_EQ(value->left(), glyphs.left() - 4);

    QImage page = render();
    // The growth left of the first letter is the rounded background, not the page.
    EXPECT_FALSE(near(at(page, QPointF(value->left() + 2, value->center().y())), base(), 1));
    const QColor green(52, 199, 89);
    // The two colour checks cannot mistake one for the other. Grey 128 with tolerance 60 starts at
    // 68, while the green has a red of 52.
    EXPECT_GT(countNear(page, button->toAlignedRect(), QColor(0x80, 0x80, 0x80), 60), 0) << "the copy symbol";
    EXPECT_EQ(countNear(page, button->toAlignedRect(), green, 30), 0);

    std::vector<std::function<void()>> resets;
    // The resets are collected instead of run after a delay, so the test decides when each one
    // happens and in which order.
    layout().setCopiedMarkScheduler([&](std::chrono::milliseconds delay, std::function<void()> reset) {
        EXPECT_EQ(delay, std::chrono::milliseconds(1200));
        resets.push_back(std::move(reset));
    });
    const std::optional<QRectF> secondButton = layout().copyButtonRect(TextRange(hunter, 7));
    layout().markCopied(TextRange(alice, 5));
    EXPECT_GT(countNear(render(), button->toAlignedRect(), green, 30), 0);
    layout().markCopied(TextRange(hunter, 7));
    page = render();
    EXPECT_EQ(countNear(page, button->toAlignedRect(), green, 30), 0) << "only the last copy shows the mark";
    EXPECT_GT(countNear(page, secondButton->toAlignedRect(), green, 30), 0);
    ASSERT_EQ(resets.size(), 2u);
    // This reset belongs to the first copy. It comes due after the second copy has taken over the
    // mark, and must not clear a mark that is no longer its own.
    resets[0]();
    EXPECT_EQ(layout().copiedLocation(), hunter) << "the first reset leaves the second mark";
    resets[1]();
    EXPECT_FALSE(layout().copiedLocation());
    // The scheduler refers to the local vector of resets, so it must be replaced before that
    // vector goes out of scope.
    layout().setCopiedMarkScheduler(nullptr);
}

TEST_F(EditorDrawingTest, TagsArePillsOnePerLineAndNoneWithInlineTagsOff) {
    const qsizetype work = indexOf(QStringLiteral("#work"));
    ASSERT_TRUE(text().attributedString().attribute(Key::tag, work + 1).isValid());
    const QColor pill = tagColor(false);
    const QRect rect = layout().boundingRect(TextRange(work, 5)).toAlignedRect();
    EXPECT_GT(countNear(render(), rect, pill, 4), rect.width() * rect.height() / 4);

    // A tag longer than a line wraps: each of its lines gets a pill of its own.
    const qsizetype end = text().length();
    // The newline puts the tag on a line of its own. The string has 402 characters, so the tag
    // itself starts at end + 1 and is 401 long, the # included.
    const QString longTag = QStringLiteral("\n#") + QString(400, u'w');
    editor().insertText(AttributedString(longTag), TextRange(end, 0));
    ASSERT_TRUE(waitUntil([&] { return layout().lineRects(TextRange(end + 1, longTag.length() - 1)).size() >= 2; }));
    const TextRange tag(end + 1, longTag.length() - 1);
    const QList<QRectF> lines = layout().lineRects(tag);
    ASSERT_GE(lines.size(), 2);
    const QImage wrapped = render();
    // Measuring line by line shows a missing pill on one line, which a count over the whole tag
    // could hide.
    for (const QRectF &line : lines) {
        const QRect inside = line.toAlignedRect();
        EXPECT_GT(countNear(wrapped, inside, pill, 4), inside.width() * inside.height() / 4);
    }

    UserDefaultsManagement::setInlineTags(false);
    // The rectangle from the start still fits, as the long tag was added after it. For 50 by 20
    // pixels the pill needed more than 250 matches; now fewer than 50 may remain, which leaves
    // room for stray letter pixels.
    EXPECT_LT(countNear(render(), rect, pill, 4), rect.width() * rect.height() / 20);
}

TEST_F(EditorDrawingTest, TheCaretIsTwoPointsWideInItsColourAndAtTheEndAsHighAsTheHeading) {
    const QColor caret = LayoutManager::caretColor();
    // The fractions come to 120, 135 and 176 in whole channel values, with 1 allowed for rounding.
    EXPECT_TRUE(near(caret, QColor::fromRgbF(0.47f, 0.53f, 0.69f), 1));
    const qsizetype end = text().length();
    const QRectF rect = layout().caretRect(end);
    // No character stands at the end position, so the heading's font is read from the character
    // before it.
    const QVariant headingFont = text().attributedString().attribute(Key::font, end - 1);
    ASSERT_EQ(headingFont.metaType(), QMetaType::fromType<QFont>());
    EXPECT_DOUBLE_EQ(rect.height(), layout().lineHeight(headingFont.value<QFont>()));
    EXPECT_GT(rect.height(), layout().lineHeight(UserDefaultsManagement::noteFont()));

    const QImage page = render(int(end));
    const int y = int(rect.center().y());
    int wide = 0;
    // The scan starts 3 pixels left of the caret and ends 3 pixels right of it, so a caret that is
    // too wide is counted as well.
    for (int x = int(rect.left()) - 3; x <= int(rect.right()) + 3; ++x)
        wide += near(page.pixelColor(x, y), caret, 2) ? 1 : 0;
    EXPECT_EQ(wide, 2);
    EXPECT_TRUE(near(page.pixelColor(int(rect.left()), int(rect.bottom()) - 1), caret, 2));

    // In the dark the caret keeps its colour.
    const QPalette light = editor().palette();
    QPalette dark = light;
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    editor().setPalette(dark);
    // The expected count is the caret's whole area, so a single pixel in another colour fails.
    EXPECT_EQ(countNear(render(int(end)), rect.toAlignedRect(), caret, 2), int(rect.width()) * int(rect.height()));
    editor().setPalette(light);
}

TEST_F(EditorDrawingTest, Screenshot) {
    editor().setSelectedRange(TextRange(text().length(), 0));
    // The caret was moved to the end of the note, and the picture must wait until the view has
    // scrolled there.
    ASSERT_TRUE(waitUntil([] { return editor().viewport()->rect().contains(editor().cursorRect()); }));
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-decorations"));
}
