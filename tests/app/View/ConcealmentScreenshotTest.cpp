/*
 * Renders a short Markdown note with its syntax hidden while the caret stands in the second
 * heading, and takes a picture of it. It has no expectations of its own. The note is highlighted
 * first, then laid out in the storage, and concealed last.
 */
#include "core/CodeBlockDetector.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include "tests/app/View/PlainTextEditShot.h"

#include <QTextDocument>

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
    // Three characters into the word, between "Sec" and "ond", so the caret is inside the
    // heading's text and not at its edge.
    const qsizetype caret = fixture.indexOf(QStringLiteral("Second")) + 3;
    // The code blocks are searched in the storage's own text, so that their ranges fit the text
    // being concealed.
    NotesTextProcessor::refreshConcealedSyntax(storage, TextRange(caret, 0),
                                               CodeBlockDetector::shared().findCodeBlocks(storage.attributedString()),
                                               true);

    shootPlainTextEdit(storage, QSize(520, 420), QStringLiteral("concealment"), caret);
}

} // namespace
