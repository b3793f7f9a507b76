/*
 * Drives a plain QTextEdit with key and mouse events over the editor's own layout, and checks
 * caret movement, paging, drag selection and scroll range against the geometry that layout
 * reports. Each test builds an Edit, which joins storage, processor and layout to the widget and
 * passes selection changes back to the layout. Widget positions are relative to the viewport and
 * layout positions to the document, so the scroll bar values link the two.
 */
#include "app/View/LayoutManager.h"
#include "core/Business/Note.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A plain text edit over a styled storage with the editor's layout, installed as the editor
// installs it.
class Edit {
public:
    explicit Edit(const QString &text, QSize size = QSize(480, 320)) : note(std::make_shared<Note>(QStringLiteral("t"))) {
        processor.setNoteProvider([this] { return note; });
        // Delegate, layout and inset are in place before the text is set, so the first text
        // already meets them.
        storage.setDelegate(&processor);
        layout = LayoutManager::install(storage);
        layout->setProcessor(&processor);
        layout->setTextContainerInset(QSizeF(0, 10));
        storage.setAttributedString(AttributedString(text));
        edit.setDocument(storage.document());
        edit.setFont(UserDefaultsManagement::noteFont());
        QObject::connect(&edit, &QTextEdit::cursorPositionChanged, &edit, [this] {
            const QTextCursor cursor = edit.textCursor();
            // Start and length, not start and end: a selection from 5 to 12 becomes (5, 7), and a
            // bare caret has length 0.
            layout->setSelectedRange(TextRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
        });
        edit.resize(size);
        edit.show();
        QCoreApplication::processEvents();
    }
    // The document comes from the storage, so the widget lets go of it before either is destroyed.
    ~Edit() { edit.setDocument(nullptr); }

    void place(int position) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(position);
        edit.setTextCursor(cursor);
    }
    // Where a document point stands in the viewport.
    QPoint inViewport(const QPointF &point) const {
        // With the bar at 300, document y 500 is viewport y 200.
        return (point - QPointF(edit.horizontalScrollBar()->value(), edit.verticalScrollBar()->value())).toPoint();
    }
    QScrollBar &scrollBar() const { return *edit.verticalScrollBar(); }
    // The maximum leaves out one viewport: 1000 pixels of text in a view 300 high scroll to 700,
    // and adding the 300 gives the full height back.
    int scrollRange() const { return scrollBar().maximum() + edit.viewport()->height(); }

    // Members are destroyed from the last to the first, so the storage goes before the processor
    // it has as delegate.
    std::shared_ptr<Note> note;
    TextStorageProcessor processor;
    TextStorage storage;
    LayoutManager *layout = nullptr;
    QTextEdit edit;
};

// Every ninth line from 0 is a heading, so line heights differ: of twenty lines, 0, 9 and 18.
QString longNote(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += i % 9 == 0 ? QStringLiteral("## Heading number %1\n").arg(i) : QStringLiteral("A line of plain words, number %1\n").arg(i);
    return text;
}

// The caret keeps its place across a taller line, there and back.
TEST(LayoutManagerEdit, UpAndDownKeepTheCaretsX) {
    Edit edit(QStringLiteral("A body line with some words\n# Big heading\nAnother body line with words\n"));
    edit.place(15);
    const qreal x = edit.edit.cursorRect().center().x();
    QTest::keyClick(&edit.edit, Qt::Key_Down);
    EXPECT_EQ(edit.edit.textCursor().block().blockNumber(), 1);
    QTest::keyClick(&edit.edit, Qt::Key_Down);
    EXPECT_EQ(edit.edit.textCursor().block().blockNumber(), 2);
    // The caret stands only between characters, so the nearest place on another line may be a few
    // pixels off.
    EXPECT_NEAR(edit.edit.cursorRect().center().x(), x, 8);
    EXPECT_GT(edit.edit.cursorRect().top(), edit.layout->blockBoundingRect(edit.storage.document()->findBlockByNumber(2)).top() - 1);
    QTest::keyClick(&edit.edit, Qt::Key_Up);
    QTest::keyClick(&edit.edit, Qt::Key_Up);
    // Exact this time: moving up aims at the x remembered from the start, so the small offsets do
    // not add up.
    EXPECT_EQ(edit.edit.textCursor().position(), 15);
}

TEST(LayoutManagerEdit, PageDownMovesAViewportAndScrolls) {
    Edit edit(longNote(400));
    edit.place(0);
    const qreal top = edit.edit.cursorRect().top();
    QTest::keyClick(&edit.edit, Qt::Key_PageDown);
    const QRect caret = edit.edit.cursorRect();
    EXPECT_GT(edit.scrollBar().value(), 0);
    // Adding the scroll value makes this the distance travelled in the document; a view 300 high
    // asks for at least 240.
    EXPECT_GE(caret.top() + edit.scrollBar().value() - top, edit.edit.viewport()->height() * 0.8);
    EXPECT_TRUE(edit.edit.viewport()->rect().contains(caret.center()));
}

TEST(LayoutManagerEdit, DragSelectsBetweenThePoints) {
    Edit edit(longNote(20));
    const QTextDocument &document = *edit.storage.document();
    const QRectF second = edit.layout->blockBoundingRect(document.findBlockByNumber(1));
    const QRectF fourth = edit.layout->blockBoundingRect(document.findBlockByNumber(3));
    const QPointF from(second.left() + 30, second.center().y());
    const QPointF to(fourth.left() + 80, fourth.center().y());
    QWidget *viewport = edit.edit.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, edit.inViewport(from));
    QTest::mouseMove(viewport, edit.inViewport(to));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, edit.inViewport(to));
    const QTextCursor cursor = edit.edit.textCursor();
    // The view is still at its top, so viewport and document points agree, and hitTest gets the
    // same rounded pixel as the mouse.
    EXPECT_EQ(cursor.selectionStart(), edit.layout->hitTest(QPointF(edit.inViewport(from)), Qt::FuzzyHit));
    EXPECT_EQ(cursor.selectionEnd(), edit.layout->hitTest(QPointF(edit.inViewport(to)), Qt::FuzzyHit));
    EXPECT_EQ(document.findBlock(cursor.selectionEnd()).blockNumber(), 3);
}

// Lines laid out lazily as they come into view keep the scroll range the document's size.
TEST(LayoutManagerEdit, ScrollRangeIsTheDocumentSize) {
    // Wide letters: more lines than estimated.
    Edit edit(longNote(3000).replace(QStringLiteral("plain words"), QString(36, u'W')));
    // What drawing laid out reaches the scroll bar once the event loop is back.
    QCoreApplication::processEvents();
    EXPECT_NEAR(edit.scrollRange(), edit.layout->documentSize().height(), 1);
    edit.scrollBar().setValue(edit.scrollBar().maximum() / 2);
    // Draws at once, where update would wait for the event loop.
    edit.edit.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_NEAR(edit.scrollRange(), edit.layout->documentSize().height(), 1);
    // The count includes the final paragraph separator, so the last caret position is one less.
    edit.place(edit.storage.document()->characterCount() - 1);
    edit.edit.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_NEAR(edit.scrollRange(), edit.layout->documentSize().height(), 1);
    // The end was scrolled to before the lines above it were drawn; they kept it in view.
    EXPECT_TRUE(edit.edit.viewport()->rect().contains(edit.edit.cursorRect()));
}

} // namespace
