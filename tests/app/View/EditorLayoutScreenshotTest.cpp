/*
 * Lays out one note with headings, tasks, a code block, a picture and a file, shows it in a plain
 * QTextEdit and saves the result as an image. The parts are joined by hand: storage, processor,
 * layout and image queue first, then the text with its attachments. Pictures load on the queue, so
 * it must be drained and the event loop run before the page is rendered. The check is that the
 * image can be saved; its looks are not compared.
 */
#include "app/View/LayoutManager.h"
#include "core/Business/Note.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/NotesTextProcessor.h"
#include "core/OperationQueue.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// The picture and file paths are relative to the note, so the test has to write both files under
// the same folder.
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
    "![](i/sunset.png)\n"
    "The manual: ![](files/manual.pdf)\n"
    "The end, with ~~struck~~ words.\n");

void writePicture(const QString &path) {
    QImage image(640, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(0xff, 0x9a, 0x5c));
    sky.setColorAt(1, QColor(0x5b, 0x3a, 0x8c));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xff, 0xe0, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(420, 170), 60, 60);
    painter.fillRect(QRect(0, 190, 640, 50), QColor(0x2d, 0x2a, 0x4a));
    // Painting must be finished before the image is saved. The folder is made first because QImage
    // does not create missing ones.
    painter.end();
    QDir().mkpath(QFileInfo(path).path());
    image.save(path);
}

TEST(EditorLayoutScreenshot, ANoteWithEverything) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    UserDefaultsManagement::setImagesWidth(450);
    const auto folder = registeredFolder();
    const QString base = folder->url.toLocalFile();
    writeFile(base + QStringLiteral("/Note.md"), fixture.toUtf8());
    writePicture(base + QStringLiteral("/i/sunset.png"));
    writeFile(base + QStringLiteral("/files/manual.pdf"), QByteArray(48 * 1024, 'x'));
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(base + QStringLiteral("/Note.md")), folder);
    note->load(false);

    // Declared before the processor and the storage, so it is destroyed after them and the pointer
    // given to the processor stays valid.
    const std::unique_ptr<OperationQueue> queue = TextStorageProcessor::makeImagesLoaderQueue();
    TextStorageProcessor processor;
    processor.setNoteProvider([&] { return note; });
    processor.setImagesLoaderQueue(queue.get());
    TextStorage storage;
    // The delegate, the layout and the processor are connected before the text is set, so that
    // they take part when it arrives.
    storage.setDelegate(&processor);
    LayoutManager *layout = LayoutManager::install(storage);
    layout->setProcessor(&processor);
    layout->setTextContainerInset(QSizeF(10, 10));
    storage.document()->setDefaultFont(UserDefaultsManagement::noteFont());

    AttributedString text(fixture);
    loadAttachments(text, attachmentContext(*note));
    storage.setAttributedString(text);
    queue->waitUntilAllOperationsAreFinished();
    // Results of the finished operations may still be waiting as events, so a few turns let them
    // reach the storage.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const qsizetype caret = storage.string().indexOf(QStringLiteral("laid out"));
    // The caret is in the heading, so the syntax is refreshed around that line while the code
    // fences are away from it.
    NotesTextProcessor::refreshConcealedSyntax(storage, TextRange(caret, 0), note->codeBlockRangesCache().value_or(QList<TextRange>()),
                                               true);

    QTextEdit edit;
    edit.setDocument(storage.document());
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, NotesTextProcessor::fontColor());
    edit.setPalette(palette);
    edit.resize(560, 640);
    edit.show();
    QTextCursor cursor(storage.document());
    cursor.setPosition(int(caret));
    edit.setTextCursor(cursor);
    layout->setSelectedRange(TextRange(caret, 0));

    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image);
    const QString shots = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(image.save(shots + QStringLiteral("/editor-layout.png")));
    // The widget lets go of the storage's document, which it only borrowed.
    edit.setDocument(nullptr);
}

} // namespace
