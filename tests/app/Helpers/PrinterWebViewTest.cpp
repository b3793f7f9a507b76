/*
 * Prints notes through the real web view into a PDF and examines the PDF, the print folder and the
 * page built there. The fixture puts a callback in place of the print dialog, which records what
 * it was given and accepts at once. A test fills an editor, starts the print from a controller and
 * waits until the printer is gone and the PDF has content. Where nothing should be printed, it
 * idles for a while and checks that no file appeared.
 */
#include "app/EditorViewController.h"
#include "app/Helpers/Printer.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "platform/PrivateTempFolder.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/PreviewWebViewSupport.h"
#include "tests/support/PdfPageImages.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

using namespace PreviewWebViewSupport;

namespace {

// Printing a note for real: its print page built, loaded in the printer's off-screen view and
// printed. Only the user's answer in the print dialog is stood in for: a printer writing a PDF.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PreviewPage::resourceFolder());
        UserDefaultsManagement::setFirstLineAsTitle(false);
        PreviewPage::setMainEditorProvider([] { return std::optional<double>(10); });
        folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("notes"))));
        editor = new EditTextView(&window);
        (new QVBoxLayout(&window))->addWidget(editor);
        controller.setEditorView(editor);
        window.resize(400, 300);
        window.show();
        Printer::setDialog([this](QPrinter &printer, QWidget *on, std::function<void(bool)> done) {
            dialogWindow = on;
            // The page is complete when the dialog opens.
            QWebEngineView *page = printerView();
            // Without a printer view this is false. An image that failed to load also counts as
            // complete, so this shows that loading has ended, not that it went well.
            readyAtDialog = page && evaluate(*page, QStringLiteral("document.readyState === 'complete' && "
                                                                  "Array.from(document.images).every(i => i.complete)"))
                                        .toBool();
            // Size and margins are read before the output is switched to PDF, so they are the ones
            // the printer arrived with.
            pageSize = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
            margins = printer.pageLayout().margins(QPageLayout::Point);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            done(true);
        });
        // A PDF left by an earlier run would satisfy printed() too early and break the tests that
        // expect no file.
        QFile::remove(pdf);
    }
    void TearDown() override {
        // The dialog callback is shared by all printers and holds a pointer to this fixture, so it
        // must be replaced before the fixture is destroyed.
        Printer::setDialog({});
        PreviewPage::setMainEditorProvider({});
    }

    // The printer's view is told from other web views in the window by the Printer that is its
    // direct child. Null means that no print is under way.
    QWebEngineView *printerView() const {
        for (QWebEngineView *view : window.findChildren<QWebEngineView *>())
            if (view->findChild<Printer *>(QString(), Qt::FindDirectChildrenOnly))
                return view;
        return nullptr;
    }
    // Both conditions are needed: the view is also absent before a print begins, and the file may
    // have content while the print is still going on.
    bool printed() {
        return waitUntil([&] { return !printerView() && QFileInfo(pdf).size() > 0; }, 30000);
    }

    // Named after the running test, so the tests do not overwrite or find each other's PDF.
    const QString pdf = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/print-%1.pdf")
                            .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Declared before the controller because members are destroyed in reverse order: the
    // controller goes first, while the editor, a child of this window, still exists.
    QWidget window;
    EditTextView *editor = nullptr;
    EditorViewController controller;
    std::shared_ptr<Project> folder;
    // Stays null until the dialog callback runs, so it also tells whether a dialog was ever asked
    // for.
    QWidget *dialogWindow = nullptr;
    bool readyAtDialog = false;
    QSizeF pageSize;
    QMarginsF margins;
};

TEST_F(PrinterTest, PrintsTheEditorsNoteAsItsPrintPage) {
    screenshotsFolder();
    writeImage(folder->url.toLocalFile() + QStringLiteral("/i/red.png"));
    const auto shown = writeNote(folder, QStringLiteral("Printed.md"),
                                 "# Printed\n\nFirst paragraph.\n\n\n\n\nAfter a gap.\n\n![](i/red.png)\n\n"
                                 "```js\nlet a = 1;\n```\n\n- [ ] a task\n");
    editor->fill(shown, false, true);
    const QString printFolder = QDir(PrivateTempFolder::path().value()).filePath(PreviewPage::printFolderName);
    QDir().mkpath(printFolder);
    QFile stale(printFolder + QStringLiteral("/stale.txt"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    controller.printMarkdownPreview();
    ASSERT_TRUE(printed());
    EXPECT_TRUE(readyAtDialog) << "the dialog opened before the page had loaded";
    EXPECT_EQ(dialogWindow, &window);
    // 595.28 by 841.89 points is A4.
    EXPECT_NEAR(pageSize.width(), 210, 0.1);
    // A point is 1/72 inch: 595.28 / 72 * 25.4 gives 210 mm and 841.89 / 72 * 25.4 gives 297 mm.
    EXPECT_NEAR(pageSize.height(), 297, 0.1);
    EXPECT_EQ(margins, QMarginsF(20, 20, 20, 20));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Only the start of each number is matched, so the decimals the PDF writer chooses do not
    // matter.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595") && bytes.contains(" 842.")) << "not A4";

    // The folder was built anew: the old file went, the image came before the page.
    EXPECT_FALSE(QFileInfo::exists(printFolder + QStringLiteral("/stale.txt")));
    const QFileInfo image(printFolder + QStringLiteral("/i/red.png"));
    const QFileInfo index(printFolder + QStringLiteral("/index.html"));
    ASSERT_TRUE(image.exists() && index.exists());
    // Equal times are allowed, since both files can be written within one tick of the file
    // system's clock.
    EXPECT_LE(image.lastModified(), index.lastModified());

    // What went to paper: the print page, looked at in a view of its own.
    QWebEngineView page;
    page.setPage(new MPreviewPage(QStringLiteral(":/preview/print.js"), &page));
    page.resize(595, 842);
    page.show();
    bool loaded = false;
    // A failed load leaves the flag false, so the wait below runs out instead of going on with an
    // error page.
    QObject::connect(&page, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    page.load(QUrl(QStringLiteral("quirnel-page://print/Print/index.html")));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelectorAll('[data-sourcepos]').length")).toInt(), 0);
    // The four blank lines between the first two paragraphs become one gap element, and the
    // ordinary single blank lines give none.
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelectorAll('.qelm-gap').length")).toInt(), 1);
    EXPECT_TRUE(evaluate(page, QStringLiteral("Array.prototype.some.call(document.querySelectorAll('style'), function (style) {"
                                              " return style.textContent.indexOf('border: 1px solid #c0c4ce') >= 0; })"))
                    .toBool());
    // naturalWidth is 0 for an image that could not be loaded, so a width of 40 shows that the
    // picture was really decoded.
    EXPECT_TRUE(waitFor(page, QStringLiteral("document.querySelector('img').naturalWidth === 40")));
    // A grab taken before the page has drawn its frames could save an empty picture.
    ASSERT_TRUE(framesDrawn(page));
    EXPECT_TRUE(page.grab().toImage().save(screenshotsFolder() + QStringLiteral("/print-page.png")));
}

TEST_F(PrinterTest, EveryPageKeepsItsMarginsOnPaper) {
    // The line of 160 letters has no place to break and tries the right margin in the code box;
    // the 90 paragraphs carry the note past the first page.
    QByteArray text = "# Margins on both sides\n\n```\n" + QByteArray(160, 'x') + "\n```\n\n";
    for (int line = 0; line < 90; ++line)
        text += "Paragraph " + QByteArray::number(line)
                + ", long enough to wrap at the right margin of the page as every paragraph of a printed note does.\n\n";
    editor->fill(writeNote(folder, QStringLiteral("Wide.md"), text), false, true);
    controller.printMarkdownPreview();
    ASSERT_TRUE(printed());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<PdfPageImages::Page> pages = PdfPageImages::read(file.readAll());
    ASSERT_GE(pages.size(), 2);
    // A4 with 20 pt on every side: the printable area.
    const QRectF area(20, 20, 595.28 - 40, 841.89 - 40);
    for (qsizetype at = 0; at < pages.size(); ++at) {
        SCOPED_TRACE("page " + std::to_string(at + 1));
        const PdfPageImages::Page &page = pages.at(at);
        EXPECT_NEAR(page.size.width(), 595.28, 0.5);
        EXPECT_NEAR(page.size.height(), 841.89, 0.5);
        // Each page is expected as one image, whose frame must fill the printable area exactly.
        ASSERT_EQ(page.images.size(), 1);
        const QRectF placed = page.images.first().rect;
        EXPECT_NEAR(placed.left(), area.left(), 0.5);
        EXPECT_NEAR(placed.top(), area.top(), 0.5);
        EXPECT_NEAR(placed.right(), area.right(), 0.5);
        EXPECT_NEAR(placed.bottom(), area.bottom(), 0.5);
        // The frame alone would not reveal text cut off or shifted inside it, so the extent of the
        // ink is checked against the same area, with half a point to spare.
        const QRectF ink = PdfPageImages::ink(page.images.first());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), area.left() - 0.5);
        EXPECT_LE(ink.right(), area.right() + 0.5);
        EXPECT_GE(ink.top(), area.top() - 0.5);
        EXPECT_LE(ink.bottom(), area.bottom() + 0.5);
        if (at == 0) {
            // The sheet as it comes out of the printer, the printable area outlined.
            QImage sheet(QSize(596, 842) * 2, QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            painter.scale(2, 2);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(placed, page.images.first().image);
            painter.setPen(QPen(QColor(255, 0, 0, 120), 0.5, Qt::DashLine));
            painter.drawRect(area);
            // The painter must be finished with the image before the image is saved.
            painter.end();
            EXPECT_TRUE(sheet.save(screenshotsFolder() + QStringLiteral("/print-sheet.png")));
            // The heading's rule and the code box reach across to the right margin.
            EXPECT_GE(ink.right(), area.right() - 10) << ink.right();
            // Together with the bounds above, the ink on the first page starts between 19.5 and 30
            // and ends between 565.28 and 575.78.
            EXPECT_LE(ink.left(), area.left() + 10) << ink.left();
        }
    }
}

TEST_F(PrinterTest, NothingToPrint) {
    // No note in the editor.
    controller.printMarkdownPreview();
    // No selection: no main window here.
    editor->fill(writeNote(folder, QStringLiteral("Any.md"), "# Any\n"), false, true);
    controller.printNotes(nullptr);
    // Nothing signals that no print will come, so the test gives a wrongly started one a second to
    // show itself.
    AppTestSupport::idleFor(1000);
    EXPECT_EQ(printerView(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrinterTest, WithSeveralSelectedTheEditorsNoteIsPrinted) {
    UserDefaultsManagement::setShowWelcome(false);
    SelectionLibrary::write();
    const std::unique_ptr<MainWindowController> main = SelectionLibrary::start();
    // Taken from the main window's own controllers. The fixture's controller and editor play no
    // part in this test.
    EditorViewController *list = &AppTestSupport::hostOf<EditorViewController>(*main->viewController());
    AppTestSupport::hostOf<SearchHost>(*main->viewController()).noteListView()->selectRowIndexes({0, 1}, false);
    ASSERT_TRUE(waitUntil([&] { return list->getSelectedNotes().value_or(QList<std::shared_ptr<Note>>()).size() == 2; }));
    ASSERT_EQ(list->getSelectedNotes().value_or(QList<std::shared_ptr<Note>>()).size(), 2);

    // Nothing in the editor: nothing printed.
    list->editorView()->clear();
    list->printNotes(nullptr);
    AppTestSupport::idleFor(1000);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    const std::shared_ptr<Note> shown = SelectionLibrary::note("/Ideas/Garden.md");
    ASSERT_TRUE(shown);
    list->editorView()->fill(shown, false, true);
    list->printNotes(nullptr);
    // printed() looks in the fixture's window, but this printer lives in the main window, so the
    // wait searches there.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(pdf).size() > 0 && main->window()->findChildren<Printer *>().isEmpty(); },
                          30000));
    EXPECT_EQ(dialogWindow, main->window());
    // The PDF holds its pages as images, so the text is looked for in the page that was built for
    // printing.
    QFile index(QDir(PrivateTempFolder::path().value()).filePath(PreviewPage::printFolderName) + QStringLiteral("/index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains("Tomatoes by the wall."));
}

TEST_F(PrinterTest, APageThatNeverLoadsGoesWithItsWindow) {
    auto other = std::make_unique<QWidget>();
    // The printer belongs to the window, and the QPointer turns null when it is deleted, which
    // makes its lifetime visible here.
    QPointer<Printer> printer = new Printer(QUrl(QStringLiteral("quirnel-page://print/Print/missing.html")), other.get());
    printer->printWeb();
    AppTestSupport::idleFor(1000);
    // Without a loaded page the printer neither opens a dialog nor deletes itself; it waits until
    // its window is destroyed.
    EXPECT_TRUE(printer);
    other.reset();
    EXPECT_FALSE(printer);
    EXPECT_EQ(dialogWindow, nullptr);
}

} // namespace
