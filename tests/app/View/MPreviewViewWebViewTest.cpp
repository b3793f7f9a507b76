#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewView.h"
#include "app/View/PreviewBridge.h"
#include "core/UserDataService.h"
#include "platform/PrivateTempFolder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/View/PreviewWebViewSupport.h"
#include "tests/support/OpenedUrls.h"
#include "tests/app/View/RunSessionBus.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace PreviewWebViewSupport;
using AppTestSupport::idleFor;

namespace {

// Records what the locking would be asked for.
class RecordingEditorController : public EditorViewController {
public:
    // Asked notes are appended and never cleared, so the size also tells how often unlocking was
    // asked for.
    QList<std::shared_ptr<Note>> unlockAsked;
    // The base class is not called, so a note stays locked after it was asked for; a test has to
    // change its container itself.
    void unLock(const QList<std::shared_ptr<Note>> &notes) override { unlockAsked += notes; }
};

// A window with an editor and its controller, which the keys and clicks of a page reach.
struct EditorWindow {
    // Members are built in the order of their declaration, so the window exists before the layout
    // and the editor that take it as their parent. The window owns both; the plain pointers need
    // no delete.
    EditorWindow() {
        layout->addWidget(editor);
        controller.setEditorView(editor);
    }
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    EditTextView *editor = new EditTextView(&window);
    RecordingEditorController controller;
};

// Three marks but only two boxes in the page, since the fenced line is rendered as code. Counted
// from 0, the marks are "fenced mark" 0, "first" 1 and "second" 2, so an index taken from the
// boxes alone would be off by one.
const QByteArray tasksNote = "# Tasks\n\n```\n- [ ] fenced mark\n```\n\n- [ ] first\n- [x] second\n";

// Real preview views under Xvfb over notes in a temporary folder; the file manager is a stand-in
// on a private session bus, the browser a URL handler that records.
class MPreviewViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_session = &RunSessionBus::fileManager();
        ASSERT_TRUE(s_session->isRunning()) << "no private bus with the file manager stand-in";
    }

    // These settings are static and outlive a test, so each test starts by setting the ones it
    // relies on. The formulas awaited in the Screenshot test need the MathJax setting.
    void SetUp() override {
        ASSERT_TRUE(PreviewPage::resourceFolder());
        UserDefaultsManagement::setFirstLineAsTitle(false);
        UserDefaultsManagement::setMathJaxPreview(true);
        // The provider is kept outside the fixture; TearDown puts an empty one in its place, so
        // that it does not reach beyond the test.
        PreviewPage::setMainEditorProvider([] { return std::optional<double>(10); });
        folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("notes"))));
    }
    void TearDown() override { PreviewPage::setMainEditorProvider({}); }

    std::shared_ptr<Note> note(const QString &name, const QByteArray &text) { return writeNote(folder, name, text); }

    // A shown view with the note's page loaded.
    std::unique_ptr<MPreviewView> view(const std::shared_ptr<Note> &shown, QWidget *parent = nullptr) {
        // The callback holds the fixture's this pointer, so a view must not outlive the test body
        // that made it. Each view made by a test raises the same counter.
        auto made = std::make_unique<MPreviewView>(parent, shown, [this] { ++loads; }, false);
        // With a parent, size and showing are left to the caller's window and layout.
        if (!parent) {
            made->resize(640, 480);
            made->show();
        }
        // An ASSERT would need a function returning void. A failed load is therefore only reported
        // here, and the caller still gets its view.
        EXPECT_TRUE(loadedAgain(*made));
        return made;
    }
    // The page has loaded once more since the last wait, and our script is running. A 3 MB page
    // can take the engine over 20 s on a loaded machine.
    bool loadedAgain(MPreviewView &shown) {
        // The wait starts from the count at the end of the last wait, not from the present one, so
        // a load that finished before this call still counts. With loadsSeen at 1 and loads
        // already at 2 it goes on at once. Two loads between waits are taken as one, so there
        // should be one call for each load.
        const int before = loadsSeen;
        const bool ok = waitUntil([&] { return loads > before; }, 90000);
        // Brought up to date after a timeout too, so that the next wait asks for a further load.
        loadsSeen = loads;
        return ok && waitFor(shown, QStringLiteral("window.quirnelPreview"), MPreviewPage::world);
    }

    std::shared_ptr<Project> folder;
    // Raised by the load callbacks of the views; nothing sets it back within a test.
    int loads = 0;
    // The value of loads when the last wait ended. A test that waits on loads directly has to set
    // this itself before it calls loadedAgain().
    int loadsSeen = 0;
    static SessionFileManager *s_session;
};

// Set in SetUpTestSuite from a reference handed out by RunSessionBus; the fixture does not own the
// session and never deletes it.
SessionFileManager *MPreviewViewTest::s_session = nullptr;

// One view is taken through the different ways a page can be loaded, and the order matters: the
// page folder is removed first, so that its absence after the plain note and its presence after
// the pictured one show which way was taken.
TEST_F(MPreviewViewTest, RoutesAndReloads) {
    const QString pageFolder = QDir(PrivateTempFolder::path().value()).filePath(PreviewPage::previewFolderName);
    PrivateTempFolder::removeSubfolder(PreviewPage::previewFolderName);

    const auto plain = note(QStringLiteral("Plain.md"), "# Plain\n\nNo images.\n");
    auto shown = std::make_unique<MPreviewView>(nullptr, plain, [this] { ++loads; }, false);
    shown->resize(640, 480);
    shown->show();
    ASSERT_TRUE(loadedAgain(*shown));
    EXPECT_TRUE(shown->pageUrl().toString().endsWith(QStringLiteral("/MPreview.bundle/"))) << shown->pageUrl().toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pageFolder)) << "the string route wrote the page folder";
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("Plain"));

    // The same note again loads nothing; forced, the page is built anew.
    QSignalSpy requested(shown.get(), &MPreviewView::pageRequested);
    // The spy was made after the first load, so its count starts at zero: still 0 after this call,
    // 1 after the forced one.
    shown->load(plain, false);
    // Past the delay before a page is rendered.
    idleFor(300);
    EXPECT_EQ(requested.count(), 0);
    // A variable on the window object lasts only as long as the document. If it is gone
    // afterwards, a new page was loaded and the old one was not merely changed in place.
    evaluate(*shown, QStringLiteral("window.marker = 1"));
    shown->load(plain, true);
    ASSERT_TRUE(loadedAgain(*shown));
    EXPECT_EQ(requested.count(), 1);
    // String() turns a missing value into the text "undefined", which can be compared like any
    // other result.
    EXPECT_EQ(evaluate(*shown, QStringLiteral("String(window.marker)")).toString(), QStringLiteral("undefined"));
    // A text changed since the last page, or another setting, is rendered anew.
    plain->setContent(AttributedString(QStringLiteral("# Changed\n\n#tag\n")));
    shown->load(plain, true);
    ASSERT_TRUE(loadedAgain(*shown));
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("Changed"));
    const bool inlineTags = UserDefaultsManagement::inlineTags();
    const QString tagLinks = QStringLiteral("document.querySelectorAll('a[href^=\"quirnel://open/?tag=\"]').length");
    // The count is compared with its own earlier value and not with a fixed number, so the check
    // holds whichever way the setting stood at the start.
    const int linksBefore = evaluate(*shown, tagLinks).toInt();
    UserDefaultsManagement::setInlineTags(!inlineTags);
    shown->load(plain, true);
    ASSERT_TRUE(loadedAgain(*shown));
    EXPECT_NE(evaluate(*shown, tagLinks).toInt(), linksBefore);
    // The setting is global, so the value found at the start is put back.
    UserDefaultsManagement::setInlineTags(inlineTags);
    plain->setContent(AttributedString(QStringLiteral("# Plain\n\nNo images.\n")));

    // A local image: the page folder, with the image beside the page.
    writeImage(folder->url.toLocalFile() + QStringLiteral("/i/red.png"));
    const auto pictured = note(QStringLiteral("Pictured.md"), "# Pictured\n\n![](i/red.png)\n");
    // The premise of this part: the note must know of its image before the view is asked to load
    // it.
    ASSERT_TRUE(pictured->imageUrl() && !pictured->imageUrl()->isEmpty());
    shown->load(pictured, false);
    ASSERT_TRUE(loadedAgain(*shown));
    // The host of the page's address is also the name of its folder. With the host "p1" the
    // address ends in /wkPreview/p1/index.html and the file lies at p1/index.html inside the page
    // folder.
    const QString host = shown->pageUrl().host();
    EXPECT_TRUE(shown->pageUrl().toString().endsWith(QStringLiteral("/wkPreview/") + host + QStringLiteral("/index.html")));
    EXPECT_TRUE(QFileInfo::exists(pageFolder + u'/' + host + QStringLiteral("/index.html")));
    // naturalWidth is 0 until a picture is decoded, so 40, the width of the test picture, shows
    // that its data arrived and not just that an img element exists.
    EXPECT_TRUE(waitFor(*shown, QStringLiteral("document.querySelector('img.quirnel-preview').naturalWidth === 40")));
    // The picture is copied beside the page after the page; until its copy is there, the page
    // reads it from the note's folder.
    const QString copy = pageFolder + u'/' + host + QStringLiteral("/i/red.png");
    // The copy has to be there before it is removed. Removing earlier would fail, or the copying
    // could still put the file back and hide the case tested here.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(copy); }));
    ASSERT_TRUE(QFile::remove(copy));
    // Loads the same address in the page directly instead of through the view's load(), with the
    // copy now gone.
    shown->previewPage().load(shown->pageUrl());
    ASSERT_TRUE(loadedAgain(*shown));
    EXPECT_TRUE(waitFor(*shown, QStringLiteral("document.querySelector('img.quirnel-preview').naturalWidth === 40")));

    // A note far beyond what an HTML string takes.
    QByteArray big = "# Big\n\n";
    // Appends whole lines until the text has at least 3 MiB, that is 3145728 bytes. The closing
    // words come last, so finding them in the page shows that nothing was cut off.
    while (big.size() < 3 * 1024 * 1024)
        big += "A line of a long note with **some** words in it.\n\n";
    big += "The end.\n";
    const auto large = note(QStringLiteral("Big.md"), big);
    shown->load(large, false);
    ASSERT_TRUE(loadedAgain(*shown));
    // The last element of the body need not be the one that holds the text, so the whole body is
    // searched when the first, narrower look finds nothing.
    EXPECT_TRUE(waitFor(*shown, QStringLiteral("document.body.lastElementChild.textContent.indexOf('The end.') >= 0 || "
                                               "document.body.textContent.indexOf('The end.') >= 0")));

    // Without a readable template the page shown stays.
    PreviewPage::setResourceFolder(TestEnvironment::makeTempDir(QStringLiteral("no-template")));
    // The override now points to an empty folder. The forced load below would normally raise this
    // count by one, as it did earlier in the test.
    const int requestsBefore = requested.count();
    shown->load(plain, true);
    // Two waits are needed: this one lets renders in the thread pool end, the next one runs the
    // event loop for delayed starts and for results on their way back. Only then is the override
    // removed, or a late render could still find the real template.
    QThreadPool::globalInstance()->waitForDone();
    idleFor(300);
    PreviewPage::setResourceFolder(std::nullopt);
    EXPECT_EQ(requested.count(), requestsBefore);
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("Big"));
}

// Starts a slow render and asks for another note while it runs. The rendering label tells when the
// slow one is under way, and the count of page requests tells whose result was taken.
TEST_F(MPreviewViewTest, ASlowRenderKeepsThePageAndOnlyTheNewestIsShown) {
    const auto first = note(QStringLiteral("First.md"), "# First\n");
    auto shown = view(first);
    // A table thousands of columns wide takes the renderer seconds.
    QByteArray wide = "# Wide\n\n";
    // The three cells make the header row, the delimiter row and one body row, each repeated 3000
    // times and closed with a bar. A row is 3000 * 4 + 2 = 12002 bytes long, and the note holds
    // the heading and table eight times over.
    for (const char *cell : {"| h ", "|---", "| c "}) {
        for (int column = 0; column < 3000; ++column)
            wide += cell;
        wide += "|\n";
    }
    const auto slow = note(QStringLiteral("Wide.md"), wide.repeated(8));
    const auto last = note(QStringLiteral("Last.md"), "# Last\n");
    QSignalSpy requested(shown.get(), &MPreviewView::pageRequested);
    shown->load(slow, false);
    // The label is reached by its object name, so renaming it in the view makes the next check
    // fail.
    auto *rendering = shown->findChild<QLabel *>(QStringLiteral("rendering"));
    ASSERT_NE(rendering, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rendering->isVisible(); }));
    // The label is up while no page has been requested yet, so the page in view must still be that
    // of the first note.
    EXPECT_EQ(requested.count(), 0) << "the render was not slow enough to see";
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("First"));

    shown->load(last, false);
    // view() already took the first load into account, so this waits for a second one, which is
    // that of the newest note.
    ASSERT_TRUE(loadedAgain(*shown));
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("Last"));
    EXPECT_FALSE(rendering->isVisible());
    // The slow one ends later and is dropped.
    QThreadPool::globalInstance()->waitForDone();
    // The pool being done is not enough: a result handed to the main thread still needs the event
    // loop before it could replace the page.
    idleFor(300);
    // One request, for the last note. Had the slow result been taken as well, there would be two.
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("Last"));
}

// A long page brings the pictures in and near its view with it and the others as they scroll
// near, each in the place it had before it came.
TEST_F(MPreviewViewTest, FarPicturesComeAsTheyScrollNear) {
    writeImage(folder->url.toLocalFile() + QStringLiteral("/i/red.png"));
    QByteArray text = "# Pictures\n\n![](i/red.png)\n\n";
    // With 300 paragraphs between them, the second picture lies far below a view that is 480 high.
    for (int line = 0; line < 300; ++line)
        text += "A paragraph between the pictures.\n\n";
    text += "![](i/red.png)\n";
    auto shown = view(note(QStringLiteral("Pictures.md"), text));
    const QString picture = QStringLiteral("document.querySelectorAll('img.quirnel-preview')[%1]");
    // Read once without waiting, since a near picture has to be decoded by the time the load is
    // reported.
    EXPECT_EQ(evaluate(*shown, picture.arg(0) + QStringLiteral(".naturalWidth")).toInt(), 40) << "the first came late";
    // A far picture is already an element of the page, but one without a src, so nothing is
    // fetched for it yet.
    EXPECT_FALSE(evaluate(*shown, picture.arg(1) + QStringLiteral(".hasAttribute('src')")).toBool());
    // getBoundingClientRect() counts from the top of the visible part. Adding scrollY gives the
    // place in the document, which can be compared before and after scrolling.
    const int top = evaluate(*shown, picture.arg(1) + QStringLiteral(".getBoundingClientRect().top + window.scrollY")).toInt();
    evaluate(*shown, picture.arg(1) + QStringLiteral(".scrollIntoView()"));
    EXPECT_TRUE(waitFor(*shown, picture.arg(1) + QStringLiteral(".naturalWidth === 40")));
    EXPECT_EQ(evaluate(*shown, picture.arg(1) + QStringLiteral(".getBoundingClientRect().top + window.scrollY")).toInt(), top);
    // Gives the engine time to paint the scrolled page before it is grabbed.
    idleFor(200);
    EXPECT_TRUE(shown->grab().toImage().save(screenshotsFolder() + QStringLiteral("/preview-far-picture.png")));
}

// The note tries three ways out: a script named by its plain path, the same script as a file URL,
// and a refresh to another site after one second. The script would leave a variable on the window,
// so its absence shows that neither tag ran it.
TEST_F(MPreviewViewTest, PageScriptsReachNeitherTheBridgeNorLocalFiles) {
    // A script file of the user's, outside anything the page may read.
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside")) + QStringLiteral("/x.js");
    QFile script(outside);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("window.outsideScript = true;");
    // Closing writes out the buffered text, so the file is complete on disk before the page refers
    // to it.
    script.close();
    const QByteArray text = "# Hostile\n\n<script src=\"" + outside.toUtf8() + "\"></script>\n<script src=\"file://" +
                            outside.toUtf8() + "\"></script>\n\n<meta http-equiv=\"refresh\" content=\"1;url=https://example.com/\">\n\nText.\n";
    const auto hostile = note(QStringLiteral("Hostile.md"), text);
    auto shown = view(hostile);
    ASSERT_TRUE(waitFor(*shown, QStringLiteral("window.quirnelPreview"), MPreviewPage::world));
    // Without this check the missing variable below would prove little, since it would be missing
    // just as well if the page ran no scripts at all.
    EXPECT_TRUE(waitFor(*shown, QStringLiteral("typeof hljs === 'object'"))) << "the page's own scripts did not run";
    idleFor(1500); // past the refresh
    EXPECT_EQ(evaluate(*shown, QStringLiteral("String(window.outsideScript)")).toString(), QStringLiteral("undefined"));
    // The qt object carries the channel to the application. It has to be missing in the page's own
    // JavaScript world and present in the separate one where our script runs, which the next line
    // checks.
    EXPECT_EQ(evaluate(*shown, QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(evaluate(*shown, QStringLiteral("typeof qt"), MPreviewPage::world).toString(), QStringLiteral("object"));
    EXPECT_EQ(shown->url().scheme(), QStringLiteral("quirnel-page")) << "the page was taken elsewhere";
}

TEST_F(MPreviewViewTest, ClickedLinksScrollOrLeaveThePage) {
    // While this object lives, web addresses opened by the application end up in its list. The
    // list is not cleared between clicks, so its size at the end covers the whole test.
    OpenedUrls browser({QStringLiteral("http"), QStringLiteral("https")});
    QByteArray text = "# Links\n\nSee [web](https://example.com/page) and a note[^1] and [far](#far-away-words).\n\n";
    // The filler above puts the target out of view; the filler after it leaves room to scroll it
    // towards the top.
    for (int i = 0; i < 80; ++i)
        text += "Filler paragraph.\n\n";
    text += "Far away words\n\n";
    for (int i = 0; i < 40; ++i)
        text += "More filler.\n\n";
    text += "[^1]: The footnote.\n";
    const auto linked = note(QStringLiteral("Links.md"), text);
    auto shown = view(linked);
    ASSERT_TRUE(waitFor(*shown, QStringLiteral("window.quirnelPreview"), MPreviewPage::world));

    ASSERT_TRUE(clickAt(*shown, QStringLiteral("a[href^=\"https\"]")));
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.isEmpty(); }));
    EXPECT_EQ(browser.urls.value(0), QUrl(QStringLiteral("https://example.com/page")));
    // Leaves time for a navigation, so that the scheme checked next would have changed if the link
    // had also been followed inside the view.
    idleFor(300);
    EXPECT_EQ(shown->url().scheme(), QStringLiteral("quirnel-page"));

    // Back to the top, so that a scroll position above 1000 can only come from the click that
    // follows.
    evaluate(*shown, QStringLiteral("window.scrollTo(0, 0)"));
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("sup a[href^=\"#\"]")));
    EXPECT_TRUE(waitFor(*shown, QStringLiteral("window.scrollY > 1000"))) << "the footnote did not scroll into view";

    // No element has the hyphenated id: the text with blanks for hyphens is found.
    evaluate(*shown, QStringLiteral("window.scrollTo(0, 0)"));
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("a[href=\"#far-away-words\"]")));
    const int paragraphTop =
        evaluate(*shown, QStringLiteral("Array.from(document.querySelectorAll('p')).find(p => p.textContent === 'Far away words').offsetTop"))
            .toInt();
    // The paragraph either comes within 5 pixels of the top, or the page is scrolled to its end,
    // give or take 2 pixels, where the paragraph can get no higher. For a paragraph at 3000, a
    // scroll position of 2997 passes.
    EXPECT_TRUE(waitUntil([&] {
        return qAbs(evaluate(*shown, QStringLiteral("window.scrollY")).toInt() - paragraphTop) < 5 ||
               evaluate(*shown, QStringLiteral("window.scrollY + window.innerHeight >= document.body.scrollHeight - 2")).toBool();
    })) << paragraphTop;
    // Still the one address from the first click: links within the page were not handed to the
    // browser.
    EXPECT_EQ(browser.urls.size(), 1);
}

TEST_F(MPreviewViewTest, ClickedTaskFlipsItsOwnMarkAlsoInAReusedView) {
    const auto first = note(QStringLiteral("First.md"), tasksNote);
    auto shown = view(first);
    ASSERT_TRUE(waitFor(*shown, QStringLiteral("window.quirnelPreview"), MPreviewPage::world));
    // The box of "second" is the third mark: the fenced one counts.
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("li:nth-child(2) > input[type=checkbox]")));
    EXPECT_TRUE(waitUntil([&] { return onDisk(*first).contains("- [ ] second"); })) << onDisk(*first).constData();
    // The marks before the clicked one are as they were, which rules out an index that is off by
    // one or two.
    EXPECT_TRUE(onDisk(*first).contains("- [ ] fenced mark\n```\n\n- [ ] first\n"));

    const auto second = note(QStringLiteral("Second.md"), "# Other\n\n- [ ] only task\n");
    // The same view now shows another note, whose only mark has index 0. The click has to be
    // written to this note and not to the one shown before.
    shown->load(second, false);
    ASSERT_TRUE(loadedAgain(*shown));
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("input[type=checkbox]")));
    EXPECT_TRUE(waitUntil([&] { return onDisk(*second).contains("- [x] only task"); }));
    // The first note keeps what its own click wrote.
    EXPECT_TRUE(onDisk(*first).contains("- [ ] second"));
}

TEST_F(MPreviewViewTest, MessagesOfThePage) {
    writeImage(folder->url.toLocalFile() + QStringLiteral("/i/red.png"));
    const auto pictured = note(QStringLiteral("Pictured.md"), "# Pictured\n\n![](i/red.png)\n\n" + QByteArray(4000, '\n') + "End\n");
    auto shown = view(pictured);
    ASSERT_TRUE(waitFor(*shown, QStringLiteral("window.quirnelPreview && document.querySelector('img.quirnel-preview').complete"),
                        MPreviewPage::world));

    // A click on the local image reveals it in the note's folder.
    const qsizetype revealsBefore = s_session->fileManager().shown().size();
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("img.quirnel-preview")));
    ASSERT_TRUE(waitUntil([&] { return s_session->fileManager().shown().size() > revealsBefore; }));
    EXPECT_EQ(s_session->fileManager().shown().last(),
              QStringList{QUrl::fromLocalFile(folder->url.toLocalFile() + QStringLiteral("/i/red.png")).toString()});

    // Settled scrolling is kept on the note.
    evaluate(*shown, QStringLiteral("document.body.style.minHeight = '5000px'; window.scrollTo(0, 350)"));
    // Blank lines add no height to a rendered page, so the body was stretched to 5000 pixels to
    // make 350 reachable. The offset arrives some time after the scrolling and is therefore
    // polled.
    EXPECT_TRUE(waitUntil([&] { return pictured->contentOffsetWeb() == QPointF(0, 350); }));

    // Bodies of the wrong kind change nothing.
    PreviewBridge &bridge = shown->previewPage().bridge();
    const QByteArray before = onDisk(*pictured);
    // In turn: a bare number instead of a map, a map without y, and a map whose x is text instead
    // of a number.
    for (const QVariant &body : {QVariant(350), QVariant(QVariantMap{{QStringLiteral("x"), 1}}),
                                 QVariant(QVariantMap{{QStringLiteral("x"), QStringLiteral("1")}, {QStringLiteral("y"), 2}})})
        bridge.post(QStringLiteral("scrollPosition"), body);
    // Posted straight to the bridge, as if the page had sent them: a number for the checkbox, then
    // a list where an address is expected as text.
    bridge.post(QStringLiteral("checkbox"), 0);
    bridge.post(QStringLiteral("open"), QVariantList{QStringLiteral("./i/red.png")});
    // This one is text, but it points into the page itself, so there is no file to reveal.
    bridge.post(QStringLiteral("open"), QStringLiteral("quirnel-page://p1/wkPreview/p1/index.html#top"));
    bridge.post(QStringLiteral("newSelectionDetected"), 5);
    idleFor(100);
    EXPECT_EQ(pictured->contentOffsetWeb(), QPointF(0, 350));
    EXPECT_EQ(onDisk(*pictured), before);
    // The one reveal is that of the click further up; neither "open" message added another.
    EXPECT_EQ(s_session->fileManager().shown().size(), revealsBefore + 1);
    EXPECT_FALSE(shown->selectionString());

    // A code block's copy button.
    bridge.post(QStringLiteral("clipboard"), QStringLiteral("  copied text \n"));
    // The blanks and the line break around the text are trimmed. The post is a direct call, so the
    // clipboard is read without waiting.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied text"));
}

TEST_F(MPreviewViewTest, KeysClicksAndMenu) {
    EditorWindow shell;
    QWidget &window = shell.window;
    EditTextView *editor = shell.editor;
    RecordingEditorController &controller = shell.controller;
    const auto first = note(QStringLiteral("One.md"), "# Alpha heading\n\nText one.\n");
    const auto second = note(QStringLiteral("Two.md"), "# Beta heading\n\nText two.\n");
    // The editor holds the same note as the first view, the one that gets the controller below.
    editor->fill(first, false, true);
    auto *one = new MPreviewView(&window, first, [this] { ++loads; }, false);
    auto *two = new MPreviewView(&window, second, [this] { ++loads; }, false);
    shell.layout->addWidget(one);
    shell.layout->addWidget(two);
    one->setEditorVC(&controller);
    window.resize(700, 700);
    window.show();
    // Both views raise the same counter in no fixed order, so the test waits for two loads
    // together instead of calling loadedAgain() for each.
    ASSERT_TRUE(waitUntil([&] { return loads >= 2; }));
    for (MPreviewView *shown : {one, two})
        ASSERT_TRUE(waitFor(*shown, QStringLiteral("window.quirnelPreview"), MPreviewPage::world));

    // Each view copies the selection it reported itself.
    for (MPreviewView *shown : {one, two})
        evaluate(*shown, QStringLiteral("window.getSelection().selectAllChildren(document.querySelector('h1'))"));
    // The pages report their selections asynchronously. Both must be known before the first copy,
    // since otherwise a selection shared between the views would go unnoticed.
    ASSERT_TRUE(waitUntil([&] { return one->selectionString() && two->selectionString(); }));
    // Keys go to the focus proxy, the inner widget through which the web view takes its input. The
    // view that reported last is copied first; a shared selection would give the same text both
    // times.
    QTest::keyClick(two->focusProxy(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("Beta heading"); }));
    QTest::keyClick(one->focusProxy(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("Alpha heading"); }));
    // Ctrl+Shift+C is not ours.
    QGuiApplication::clipboard()->setText(QStringLiteral("marker"));
    // The heading is still selected here, so any copying would replace the marker.
    QTest::keyClick(one->focusProxy(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    idleFor(300);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("marker"));

    // Return goes back to the editor, on the next turn. (Xvfb has no window manager to make
    // the window active: the window's own focus widget tells.)
    one->focusProxy()->setFocus();
    QTest::keyClick(one->focusProxy(), Qt::Key_Return);
    EXPECT_FALSE(window.focusWidget() == editor);
    EXPECT_TRUE(waitUntil([&] { return window.focusWidget() == editor; }));

    // A click into a locked note's page asks for its unlocking; into an empty note's, back to the editor.
    first->setContainer(NoteContainer::encryptedTextPack);
    ASSERT_TRUE(clickAt(*one, QStringLiteral("h1")));
    ASSERT_EQ(controller.unlockAsked.size(), 1);
    EXPECT_EQ(controller.unlockAsked[0], first);
    // The recorder unlocked nothing, so the container is set back by hand.
    first->setContainer(NoteContainer::none);
    const auto empty = note(QStringLiteral("Empty.md"), "");
    editor->fill(empty, false, true);
    // The first two loads were awaited directly and loadsSeen is still 0. Without this line the
    // next wait would be satisfied by them and would not wait for the empty note.
    loadsSeen = loads;
    one->load(empty, false);
    ASSERT_TRUE(loadedAgain(*one));
    // Puts the focus into the page first, so that finding it in the editor afterwards is the work
    // of the click.
    one->focusProxy()->setFocus();
    ASSERT_TRUE(clickAt(*one, QStringLiteral("html")));
    EXPECT_TRUE(waitUntil([&] { return window.focusWidget() == editor; }));

    // The page's context menu, without Reload.
    const auto shownMenu = [] {
        // The menu is a window of its own, so it is looked for among the visible top-level
        // widgets.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
                return menu;
        // Both returns of a lambda without a stated type must agree, and a bare nullptr has a type
        // of its own.
        return static_cast<QMenu *>(nullptr);
    };
    QTest::mouseClick(one->focusProxy(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_TRUE(waitUntil([&] { return shownMenu() != nullptr; }));
    QMenu *menu = shownMenu();
    EXPECT_FALSE(menu->actions().isEmpty());
    // Compares the action objects themselves, so the check does not depend on the wording or
    // language of the menu.
    EXPECT_FALSE(menu->actions().contains(one->pageAction(QWebEnginePage::Reload)));
    menu->close();
}

// In an editor's own page, Return and a click into an empty note's page bring the text back.
TEST_F(MPreviewViewTest, LeavingThroughDisablePreview) {
    EditorWindow shell;
    QWidget &window = shell.window;
    EditTextView *editor = shell.editor;
    RecordingEditorController &controller = shell.controller;
    // The editor and the controller have to know each other here, because the switch is started by
    // the controller and leaving the page has to find its way back to the editor.
    controller.setEditorScrollView(editor);
    editor->editorViewController = &controller;
    editor->host = &controller;
    window.resize(700, 500);
    window.show();

    // The editor's page, as the switch lays it over the text.
    const auto enter = [&](const std::shared_ptr<Note> &shown) -> MPreviewView * {
        // Fills the editor, switches the preview on and waits for our script. The result is null
        // if no page was laid over the text or its script did not come up.
        editor->fill(shown, false, false);
        controller.togglePreview(nullptr);
        auto *page = qobject_cast<MPreviewContainerView *>(editor->markdownView.data());
        if (!page || !waitFor(page->previewView(), QStringLiteral("window.quirnelPreview"), MPreviewPage::world))
            return nullptr;
        // The view belongs to the page and goes with it, so this pointer must not be used once the
        // preview has been left. The callers fetch a new one each time.
        return &page->previewView();
    };
    const auto leftFor = [&](const std::shared_ptr<Note> &shown) {
        // Leaving counts only when it is complete: the editor and the note both say that the
        // preview is off, the page is gone and the focus is back in the editor. The four are
        // polled together, as they need not change at once.
        return waitUntil([&] {
            return !editor->isPreviewEnabled() && !shown->previewState() && !editor->markdownView &&
                   window.focusWidget() == editor;
        });
    };

    const auto full = note(QStringLiteral("Full.md"), "# Full\n\nSome text.\n");
    MPreviewView *shown = enter(full);
    ASSERT_NE(shown, nullptr);
    shown->focusProxy()->setFocus();
    QTest::keyClick(shown->focusProxy(), Qt::Key_Return);
    EXPECT_TRUE(leftFor(full));

    // A click into a page with text stays in it; into an empty note's, it leaves.
    shown = enter(full);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("h1")));
    // Leaving would take a moment, so the preview is checked only after some time has passed.
    idleFor(300);
    EXPECT_TRUE(editor->isPreviewEnabled());
    // Back to the text, since enter() toggles and would otherwise switch the preview off instead
    // of on.
    controller.togglePreview(nullptr);

    const auto empty = note(QStringLiteral("Empty.md"), "");
    shown = enter(empty);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(clickAt(*shown, QStringLiteral("html")));
    EXPECT_TRUE(leftFor(empty));
}

TEST_F(MPreviewViewTest, Screenshot) {
    writeImage(folder->url.toLocalFile() + QStringLiteral("/i/red.png"));
    // One sample for the parts that are easiest to judge by eye: tasks, a table, a picture,
    // coloured code, and a formula both within a line and on its own.
    const auto sample = note(QStringLiteral("Sample.md"),
                             "# Trip plan\n\n- [x] Book the ferry\n- [ ] Pack the tent\n\n| Day | Place | Hours |\n"
                             "|-----|-------|------:|\n| 1 | Harbour | 3.5 |\n| 2 | Hills | 6 |\n\n![](i/red.png)\n\n"
                             "```python\ndef greet(name):\n    return f\"Hello, {name}\"\n```\n\n"
                             "The area is $\\pi r^2$.\n\n$$\\int_0^1 x^2 dx = \\frac{1}{3}$$\n");
    auto shown = view(sample);
    shown->resize(720, 820);
    // An empty MathJax queue alone could also mean that the typesetting has not begun. Two
    // finished elements, one for each formula, show that it is over.
    ASSERT_TRUE(waitFor(*shown, QStringLiteral("window.MathJax && MathJax.Hub && MathJax.Hub.queue.pending === 0 && "
                                               "document.querySelectorAll('.MathJax_CHTML').length === 2")));
    ASSERT_TRUE(waitFor(*shown, QStringLiteral("document.querySelector('img.quirnel-preview').complete")));
    // The view was resized after its page had loaded, so frames at the new size have to be drawn
    // before the grab.
    ASSERT_TRUE(framesDrawn(*shown));
    EXPECT_TRUE(shown->grab().toImage().save(screenshotsFolder() + QStringLiteral("/preview.png")));
}

} // namespace
