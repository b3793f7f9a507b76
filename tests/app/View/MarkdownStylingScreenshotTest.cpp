/*
 * Styles one Markdown text that holds many constructs and draws it in a plain text edit, saving a
 * picture to look at. The text goes through the task loader and then the highlighter as an
 * attributed string, and only the styled result is put into the text storage from which the edit
 * is drawn.
 */
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include "tests/app/View/PlainTextEditShot.h"

#include <QImage>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

const QString fixture = QStringLiteral(
    "---\n"
    "title: Styling\n"
    "---\n"
    "# Heading one\n"
    "## Heading two ##\n"
    "###### Heading six\n"
    "Setext title\n"
    "==\n"
    "Plain text with *italic*, **bold**, ~~struck~~ and `a code span`.\n"
    "A [link](https://example.org), a bare https://example.org/path. and mail me@example.org\n"
    "A [[Wiki Link]] and a #tag, but not #123456 nor #2024.\n"
    "> A quote that runs\n"
    "\n"
    "- list item\n"
    "12. numbered item\n"
    "- [x] done task\n"
    "- [ ] open task\n"
    "[ref]: https://example.org/ref\n"
    "password: hunter2\n"
    "user: alice  token: t0k3n\n"
    "***\n"
    "```python\n"
    "def greet(name):\n"
    "    return \"Hello, \" + name  # a comment\n"
    "```\n"
    "After the block.\n");

TEST(MarkdownStylingScreenshot, EveryConstructInAPlainTextEdit) {
    // Set before the highlighter runs, since the storage receives its finished result and later
    // changes would not show in the picture.
    UserDefaultsManagement::setCodeBlockHighlight(true);
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    AttributedString note(fixture);
    loadTasks(note);
    NotesTextProcessor::highlight(note);

    TextStorage storage(TextStorage::Layout::standard);
    storage.document()->setDefaultFont(NotesTextProcessor::font());
    storage.setAttributedString(note);

    const QImage image = shootPlainTextEdit(storage, QSize(820, 980), QStringLiteral("markdown-styling"));

    // Something was drawn in more than one colour.
    QSet<QRgb> colours;
    // Looks at every second pixel in both directions, a quarter of the image. The bound is low and
    // only tells styled text from a blank or plain drawing.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

} // namespace
