#include "core/CodeBlockDetector.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QDir>
#include <QImage>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const QString fixture = QStringLiteral(
    "# First heading\n"
    "Some *emphasis*, **strong words** and a `code span` in a paragraph.\n"
    "## Second heading with the caret\n"
    "- A list item long enough to wrap onto a second line under its own text\n"
    "    - A nested item that is also long enough to wrap under its text\n"
    "```python\n"
    "print(\"hidden fences\")\n"
    "```\n"
    "The end, with ~~struck~~ words.\n");

TEST(ConcealmentScreenshot, CaretInTheSecondHeading) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    AttributedString note(fixture);
    NotesTextProcessor::highlight(note);

    TextStorage storage(TextStorage::Layout::standard);
    storage.document()->setDefaultFont(NotesTextProcessor::font());
    storage.setAttributedString(note);
    storage.updateParagraphStyle();
    const qsizetype caret = fixture.indexOf(QStringLiteral("Second")) + 3;
    NotesTextProcessor::refreshConcealedSyntax(storage, TextRange(caret, 0),
                                               CodeBlockDetector::shared().findCodeBlocks(storage.attributedString()),
                                               true);

    QTextEdit edit;
    edit.setDocument(storage.document());
    QTextCursor cursor(storage.document());
    cursor.setPosition(int(caret));
    edit.setTextCursor(cursor);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, NotesTextProcessor::fontColor());
    edit.setPalette(palette);
    edit.resize(520, 420);
    edit.show();
    edit.setFocus();

    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image);
    const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/concealment.png")));
    edit.setDocument(nullptr);
}

} // namespace
