#include "app/View/LayoutManager.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const QString fixture = QStringLiteral(
    "# A note laid out\n"
    "Some *emphasis*, **strong words** and a `code span` in a paragraph long enough to wrap onto a second line.\n"
    "\n"
    "\n"
    "\n"
    "## Tasks\n"
    "- [ ] Write the layout\n"
    "- [x] Read the rules\n"
    "```python\n"
    "print(\"hidden fences\")\n"
    "```\n"
    "The end, with ~~struck~~ words.\n");

TEST(EditorLayoutScreenshot, ANote) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    AttributedString note(fixture);
    loadTasks(note);
    NotesTextProcessor::highlight(note);

    TextStorage storage;
    LayoutManager::install(storage);
    storage.document()->setDefaultFont(NotesTextProcessor::font());
    storage.setAttributedString(note);
    storage.updateParagraphStyle();
    NotesTextProcessor::refreshConcealedSyntax(storage, TextRange(3, 0),
                                               CodeBlockDetector::shared().findCodeBlocks(storage.attributedString()),
                                               true);
    QTextEdit edit;
    edit.setDocument(storage.document());
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, NotesTextProcessor::fontColor());
    edit.setPalette(palette);
    edit.resize(520, 520);
    edit.show();
    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image);
    const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/editor-layout.png")));
    edit.setDocument(nullptr);
}

} // namespace
