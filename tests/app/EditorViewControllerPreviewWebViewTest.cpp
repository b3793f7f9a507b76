#include "app/EditorViewController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewPage.h"
#include "app/View/PreviewBridge.h"
#include "app/View/PreviewEditHereHandler.h"
#include "app/View/SearchTextField.h"
#include "core/Business/PreviewSourceLines.h"
#include "core/TextStorage.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/app/View/PreviewWebViewSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using EditorTestSupport::folder;
using EditorTestSupport::noteWith;
using PreviewWebViewSupport::evaluate;
using PreviewWebViewSupport::pause;
using PreviewWebViewSupport::waitFor;
using PreviewWebViewSupport::waitUntil;

namespace {

QByteArray numberedLines(int count, const QByteArray &frontMatter = {}) {
    QByteArray text = frontMatter;
    for (int i = 1; i <= count; ++i)
        text += "Paragraph line " + QByteArray::number(i) + " with the word w" + QByteArray::number(i) + ".\n\n";
    return text;
}

// Eight lines the page replaces by its title.
const QByteArray frontMatter = "---\ntitle: Field notes\ntags: birds\nplace: the marsh\nweather: rain\nseen: heron\n"
                               "count: 3\n---\n";

// The real main window's editor switching between a note's text and its page under Xvfb.
class EditorViewControllerPreviewTest : public EditorTestSupport::MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(PreviewPage::resourceFolder());
        UserDefaultsManagement::setMathJaxPreview(false);
    }

    std::shared_ptr<Note> show(const QByteArray &text) {
        auto note = noteWith(QStringLiteral("Note %1.md").arg(++made), text);
        note->load(true);
        editor().fill(note, false, false);
        return note;
    }
    static MPreviewContainerView *page() { return qobject_cast<MPreviewContainerView *>(editor().markdownView.data()); }
    // Into the preview, until the page is loaded with our script in it.
    static MPreviewContainerView &enter() {
        EXPECT_FALSE(editor().isPreviewEnabled());
        editorController().togglePreview(nullptr);
        EXPECT_TRUE(editor().isPreviewEnabled());
        EXPECT_NE(page(), nullptr);
        MPreviewContainerView &shown = *page();
        EXPECT_TRUE(waitFor(shown.previewView(), QStringLiteral("window.quirnelPreview && document.querySelector('p')"),
                            MPreviewPage::world));
        return shown;
    }
    static std::optional<int> pageLine(MPreviewContainerView &shown) {
        std::optional<int> line;
        bool answered = false;
        shown.getScrollState([&](const std::optional<QPointF> &, const std::optional<int> &l) {
            line = l;
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return line;
    }
    // The editor's line at its top, in the note's full text.
    static int editorTopLine() {
        return PreviewSourceLines::lineAt(editor().textStorage()->string(), editor().cursorForPosition(QPoint(0, 0)).position());
    }
    static void scrollEditorToLine(const Note &note, int line) {
        editor().note->setScrollPosition(int(PreviewSourceLines::lineStart(note.contentString(), line, 0)));
        editorController().restoreScrollPosition();
    }

    int made = 0;
};

TEST_F(EditorViewControllerPreviewTest, TheSameSourceLineBothWays) {
    struct Case {
        const char *name;
        QByteArray front;
        int editorLine;     // at the editor's top when entering
        int pageLineOpened; // expected
    } const cases[] = {
        {"plain", {}, 41, 41},
        {"front matter", frontMatter, 41, 0}, // 0: shifted by the hidden lines
        {"top inside the front matter", frontMatter, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = show(numberedLines(150, c.front));
        const int hidden = PreviewSourceLines::hiddenLines(*note);
        // The fixture: a note without front matter hides nothing, this front matter several lines.
        EXPECT_TRUE(c.front.isEmpty() ? hidden == 0 : hidden > 2) << hidden;
        const int expected = c.pageLineOpened ? c.pageLineOpened : c.editorLine - hidden;
        scrollEditorToLine(*note, c.editorLine);
        ASSERT_EQ(editorTopLine(), c.editorLine);

        MPreviewContainerView &shown = enter();
        if (expected == 1)
            EXPECT_TRUE(waitFor(shown.previewView(), QStringLiteral("document.readyState === 'complete' && window.scrollY === 0")));
        else
            EXPECT_TRUE(waitUntil([&] { return pageLine(shown) == expected; })) << "page opened at " << pageLine(shown).value_or(-1);
        EXPECT_FALSE(editor().pendingPreviewSourceLine);

        // The page moved on; back in the text its top line is at the top.
        shown.restoreSourceLine(121);
        ASSERT_TRUE(waitUntil([&] { return pageLine(shown) == 121; }));
        editorController().togglePreview(nullptr);
        EXPECT_FALSE(editor().isPreviewEnabled());
        EXPECT_EQ(editor().markdownView, nullptr);
        EXPECT_TRUE(waitUntil([&] { return editorTopLine() == 121 + hidden; })) << "editor at " << editorTopLine();
        EXPECT_GT(note->contentOffsetWeb().y(), 0);
        // The page was kept only until it had answered.
        EXPECT_TRUE(waitUntil([&] { return editor().findChildren<MPreviewContainerView *>().isEmpty(); }));
    }

    // A line past the end of the text: the last line.
    const auto note = show("one\ntwo\nthree");
    editorController().restoreEditorSourceLine(5000);
    EXPECT_EQ(note->scrollPosition(), 8);
}

TEST_F(EditorViewControllerPreviewTest, LateAnswersOfThePageAreDropped) {
    // Toggled on and off twice quickly: only the last return may move the text.
    const auto note = show(numberedLines(150));
    MPreviewContainerView &shown = enter();
    shown.restoreSourceLine(101);
    ASSERT_TRUE(waitUntil([&] { return pageLine(shown) == 101; }));
    editorController().togglePreview(nullptr);
    editorController().togglePreview(nullptr);
    editorController().togglePreview(nullptr);
    pause(1500);
    EXPECT_FALSE(editor().isPreviewEnabled());
    EXPECT_LT(editorTopLine(), 90) << "an older page answer moved the text";

    // Another note chosen before the answer keeps that note's place.
    MPreviewContainerView &again = enter();
    again.restoreSourceLine(101);
    ASSERT_TRUE(waitUntil([&] { return pageLine(again) == 101; }));
    editorController().disablePreview();
    const auto other = show(numberedLines(150));
    pause(1500);
    EXPECT_EQ(editor().note, other);
    EXPECT_EQ(editorTopLine(), 1);
    EXPECT_TRUE(note);
}

TEST_F(EditorViewControllerPreviewTest, EmptyNotesFocusAndSavedState) {
    // Entering with an empty text: no pending line, so the page opens at its saved offset.
    show(QByteArray());
    editorController().togglePreview(nullptr);
    EXPECT_FALSE(editor().pendingPreviewSourceLine);
    editorController().togglePreview(nullptr);

    // The search field keeps the focus both ways.
    const auto note = show(numberedLines(20));
    QApplication::setActiveWindow(window().window());
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField(); }));
    editorController().togglePreview(nullptr);
    EXPECT_EQ(QApplication::focusWidget(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());
    editorController().togglePreview(nullptr);
    EXPECT_EQ(QApplication::focusWidget(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());

    // Otherwise the page takes the focus, and the text after it.
    editor().setFocus(Qt::OtherFocusReason);
    editorController().togglePreview(nullptr);
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == page());
    editorController().togglePreview(nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &editor());

    // The preview state goes into the folder's settings, which a restart reads.
    Storage::shared().add(note);
    editorController().togglePreview(nullptr);
    EXPECT_TRUE(note->project()->settings.notesPreview.contains(note->name()));
    const auto reopened = std::make_shared<Project>(note->project()->url);
    EXPECT_TRUE(reopened->settings.notesPreview.contains(note->name()));
    editorController().togglePreview(nullptr);
    EXPECT_FALSE(note->project()->settings.notesPreview.contains(note->name()));
    Storage::shared().removeBy(note);
}

// Behind the page the editor holds no text: a key or a paste that reached it there would save
// only itself over the note.
TEST_F(EditorViewControllerPreviewTest, NothingReachesTheNoteFromBehindThePage) {
    const QByteArray text = numberedLines(5);
    const auto note = show(text);
    enter();
    QApplication::setActiveWindow(window().window());
    editor().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&editor(), QStringLiteral("typed"));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    editor().paste();
    EXPECT_EQ(note->content().string(), QString::fromUtf8(text));
    EXPECT_EQ(NoteTestSupport::readAll(note->url().toLocalFile()), text);

    // Out of the preview the note is typed into again.
    editorController().togglePreview(nullptr);
    EXPECT_FALSE(editor().isReadOnly());
}

// One container serves every note the preview shows; only a forced fill renders the shown note anew.
TEST_F(EditorViewControllerPreviewTest, ThePageContainerIsReusedAndReloadsWhenForced) {
    const auto first = show(numberedLines(5));
    MPreviewContainerView &shown = enter();
    const QPointer<MPreviewContainerView> container(&shown);
    MPreviewView &view = shown.previewView();
    QSignalSpy requested(&view, &MPreviewView::pageRequested);
    const auto marker = [&] { return evaluate(view, QStringLiteral("String(window.marker)")).toString(); };
    evaluate(view, QStringLiteral("window.marker = 1"));

    editor().fill(first, false, false);
    pause(300);
    EXPECT_EQ(page(), container);
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(marker(), QStringLiteral("1"));

    editorController().refillEditArea(true);
    EXPECT_EQ(page(), container);
    EXPECT_TRUE(waitUntil([&] { return requested.count() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return marker() == QStringLiteral("undefined"); })) << "the page was not loaded again";

    // Another note, in the same container laid over the whole editor.
    show("# Other note\n\nIts text.\n");
    EXPECT_EQ(page(), container);
    EXPECT_TRUE(waitFor(view, QStringLiteral("document.querySelector('h1') && "
                                              "document.querySelector('h1').textContent === 'Other note'")));
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(container->geometry(), editor().rect());
    EXPECT_TRUE(editor().textStorage()->string().isEmpty());
    editorController().togglePreview(nullptr);
}

// Until its first page is ready the switch shows what the editor showed, never a blank view;
// once the page is in, the page is what is seen.
TEST_F(EditorViewControllerPreviewTest, TheTextStaysOnScreenUntilThePageIsReady) {
    show(numberedLines(40));
    editorController().togglePreview(nullptr);
    ASSERT_NE(page(), nullptr);
    const QPointer<QLabel> cover = page()->findChild<QLabel *>(QStringLiteral("previousContent"));
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), page()->rect());
    const QImage shown = cover->pixmap().toImage();
    int ink = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            ink += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(ink, 100) << "the cover shows no text";
    EditorTestSupport::shoot(*editor().window(), QStringLiteral("preview-switch-pending"));

    EXPECT_TRUE(waitFor(page()->previewView(), QStringLiteral("window.quirnelPreview && document.querySelector('p')"),
                        MPreviewPage::world));
    EXPECT_TRUE(waitUntil([&] { return !cover || cover->isHidden(); }));
    pause(300);
    EditorTestSupport::shoot(*editor().window(), QStringLiteral("preview-switch-ready"));
    editorController().togglePreview(nullptr);
}

// A picture server that answers only when told: the page it is on cannot finish its load before.
class HeldPictures : public QObject {
public:
    HeldPictures() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_waiting.append(socket);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/held.png").arg(m_server.serverPort()); }
    bool asked() const { return !m_waiting.isEmpty(); }
    void release() {
        for (QTcpSocket *socket : m_waiting) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        }
        m_waiting.clear();
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_waiting;
};

// A long page is shown once it has parsed and drawn the place it opens at, at the line the
// editor showed, before its load ends; the load leaves it there, or where the user took it.
TEST_F(EditorViewControllerPreviewTest, APageIsShownBeforeItsLoadWhereItOpens) {
    struct Case {
        const char *name;
        int editorLine;
        bool userScrolls;
    } const cases[] = {{"at the top", 1, false}, {"further down", 1001, false}, {"moved once shown", 1001, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldPictures pictures;
        const auto note = show("# Field notes\n\n![heron](" + pictures.url().toUtf8() + ")\n\n" + numberedLines(1500));
        scrollEditorToLine(*note, c.editorLine);
        const int line = editorTopLine();
        editorController().togglePreview(nullptr);
        ASSERT_NE(page(), nullptr);
        MPreviewView &view = page()->previewView();
        const QPointer<QLabel> cover = page()->findChild<QLabel *>(QStringLiteral("previousContent"));
        ASSERT_TRUE(cover);
        ASSERT_TRUE(waitUntil([&] { return pictures.asked(); }));
        EXPECT_TRUE(waitUntil([&] { return !cover || cover->isHidden(); })) << "the drawn page stayed covered";
        EXPECT_TRUE(editor().pendingPreviewSourceLine) << "the load ended first";
        EXPECT_EQ(pageLine(*page()), line) << "shown at another place";
        EditorTestSupport::shoot(*editor().window(),
                                 QStringLiteral("preview-shown-before-load-") + QString::number(c.editorLine));
        if (c.userScrolls) {
            const double placed = evaluate(view, QStringLiteral("window.scrollY")).toDouble();
            QTest::keyClick(view.focusProxy(), Qt::Key_PageDown);
            ASSERT_TRUE(waitFor(view, QStringLiteral("window.scrollY > %1").arg(placed)));
        }
        // Where the block at the top stands in the view: the picture that fails above it may
        // move the page's content, not what the view shows.
        const std::optional<int> atTop = pageLine(*page());
        ASSERT_TRUE(atTop);
        const QString blockTop =
            QStringLiteral("document.querySelector('[data-sourcepos^=\"%1:\"]').getBoundingClientRect().top").arg(*atTop);
        const double shownAt = evaluate(view, blockTop).toDouble();
        pictures.release();
        ASSERT_TRUE(waitUntil([&] { return !editor().pendingPreviewSourceLine; }));
        pause(200);
        EXPECT_NEAR(evaluate(view, blockTop).toDouble(), shownAt, 1.0) << "the page moved once shown";
        // Its offsets are those of the whole page laid out, which the note keeps for next time.
        EXPECT_TRUE(evaluate(view, QStringLiteral("Array.prototype.every.call(document.body.children, function (e) {"
                                                  " return getComputedStyle(e).contentVisibility === 'visible'; })"))
                        .toBool())
            << "blocks out of view still stand at a guessed height";
        editorController().togglePreview(nullptr);
    }
}

TEST_F(EditorViewControllerPreviewTest, ResizesAndMathRenderOnce) {
    show(numberedLines(10));
    for (int i = 0; i < 10; ++i)
        editorController().viewDidResize();
    EXPECT_FALSE(editorController().previewResizeTimer.isActive()) << "the text shown schedules no render";

    MPreviewContainerView &shown = enter();
    QSignalSpy renders(&shown.previewView(), &MPreviewView::pageRequested);
    for (int i = 0; i < 10; ++i) {
        editorController().viewDidResize();
        pause(5);
    }
    EXPECT_TRUE(editorController().previewResizeTimer.isActive());
    EXPECT_TRUE(waitUntil([&] { return renders.count() == 1; }));
    pause(400);
    EXPECT_EQ(renders.count(), 1);

    QAction item;
    item.setCheckable(true);
    editorController().toggleMathJax(&item);
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(UserDefaultsManagement::mathJaxPreview());
    EXPECT_TRUE(waitUntil([&] { return renders.count() == 2; }));
    editorController().toggleMathJax(&item);
    EXPECT_FALSE(item.isChecked());
    EXPECT_FALSE(UserDefaultsManagement::mathJaxPreview());
    editorController().togglePreview(nullptr);
}

TEST_F(EditorViewControllerPreviewTest, EditHereSelectsTheClickedWord) {
    struct Case {
        const char *name;
        QByteArray front;
        QString word;     // posted as the clicked word
        QString selected; // empty: an empty selection at the start of the block's line
    } const cases[] = {
        {"word in its block", {}, QStringLiteral("w4"), QStringLiteral("w4")},
        {"behind front matter", frontMatter, QStringLiteral(" w4\n"), QStringLiteral("w4")},
        {"not in the block", {}, QStringLiteral("w9"), QString()},
        {"too long", frontMatter, QString(201, u'w'), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = show(numberedLines(12, c.front));
        // The block of "w4" in the page's own lines, as the page reports it.
        MPreviewContainerView &shown = enter();
        const int line = evaluate(shown.previewView(), QStringLiteral(
            "parseInt(Array.prototype.find.call(document.querySelectorAll('p'), function (p) {"
            " return p.textContent.indexOf('w4.') >= 0; }).getAttribute('data-sourcepos'), 10)")).toInt();
        ASSERT_GT(line, 0);
        shown.previewView().previewPage().bridge().post(QStringLiteral("editHere"),
                                                        QVariantMap{{"line", line}, {"endLine", line}, {"word", c.word}});
        EXPECT_FALSE(editor().isPreviewEnabled());
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &editor(); }));
        const QString text = editor().textStorage()->string();
        const qsizetype lineStart = text.lastIndexOf(u'\n', text.indexOf(QStringLiteral("w4."))) + 1;
        bool indicated = false;
        EXPECT_TRUE(waitUntil([&] {
            indicated = indicated || !editor().extraSelections().isEmpty();
            const TextRange range = editor().selectedRange();
            return c.selected.isEmpty() ? range.location == lineStart && range.length == 0
                                        : text.mid(range.location, range.length) == c.selected && range.location > lineStart;
        })) << editor().selectedRange().location << "+" << editor().selectedRange().length;
        EXPECT_TRUE(waitUntil([&] { return indicated = indicated || !editor().extraSelections().isEmpty(); }))
            << "no find indicator";
        EXPECT_TRUE(waitUntil([&] { return editor().extraSelections().isEmpty(); }, 3000)) << "the indicator stays";
    }

    // Ignored: no numeric line, an editor not in preview, a view no editor holds.
    show(numberedLines(12));
    MPreviewContainerView &shown = enter();
    for (const QVariant &bad : {QVariant(QStringLiteral("7")), QVariant(QVariantMap{{"line", "7"}}), QVariant(QVariantMap{{"word", "w1"}})})
        shown.previewView().previewPage().bridge().post(QStringLiteral("editHere"), bad);
    pause(400);
    EXPECT_TRUE(editor().isPreviewEnabled());
    const auto elsewhere = noteWith(QStringLiteral("Elsewhere.md"), "# Elsewhere\n");
    elsewhere->load(true);
    MPreviewView stray(nullptr, elsewhere, {}, false);
    PreviewEditHereHandler().userContentController(&stray, QVariantMap{{"line", 1}});
    pause(300);
    EXPECT_TRUE(editor().isPreviewEnabled());
    editor().changePreviewState(false);
    PreviewEditHereHandler().userContentController(&shown.previewView(), QVariantMap{{"line", 1}});
    EXPECT_FALSE(editor().isPreviewEnabled());
    editor().changePreviewState(true);

    // A double click on a word of the page: the engine selects the word, the page posts it.
    ASSERT_TRUE(waitFor(shown.previewView(), QStringLiteral("document.querySelectorAll('p').length === 12")));
    evaluate(shown.previewView(), QStringLiteral(
        "(function () { var p = document.querySelectorAll('p')[2]; var t = p.firstChild; var i = t.nodeValue.indexOf('w3');"
        " var r = document.createRange(); r.setStart(t, i); r.setEnd(t, i + 2);"
        " getSelection().removeAllRanges(); getSelection().addRange(r); var b = r.getBoundingClientRect();"
        " p.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, clientX: b.left + 2, clientY: b.top + 2 })); })()"));
    EXPECT_TRUE(waitUntil([&] { return !editor().isPreviewEnabled(); }));
    EXPECT_TRUE(waitUntil([&] {
        const TextRange range = editor().selectedRange();
        return editor().textStorage()->string().mid(range.location, range.length) == u"w3";
    }));
}

} // namespace
