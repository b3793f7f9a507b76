/*
 * Drives the preview container against live web pages: searching and stepping through matches, the
 * find bar, commands by tag, script failures and scrolling by source line. Each test builds a
 * container from Markdown text, acts through the bar or the container's own methods, and then
 * reads both the container's counters and the page's mark elements, which have to agree. The page
 * answers asynchronously, so a check of its effects waits for a condition first. The shared find
 * string is emptied before each test, since a text left there would be searched as soon as the bar
 * opens.
 */
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewFindPanel.h"
#include "app/View/MPreviewView.h"
#include "core/UserDataService.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/View/PreviewWebViewSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace PreviewWebViewSupport;
using AppTestSupport::idleFor;

namespace {

// "apple" occurs three times, once inside emphasis and so in an element of its own, while "first",
// "second" and "third" occur once each. The counts expected below rest on this.
const QByteArray threeApples = "# Orchard\n\nThe first apple.\n\nA second *apple* here.\n\nThe third apple, at last.\n";

// Real containers over real pages under Xvfb; the page answers are awaited.
class MPreviewContainerViewTest : public ::testing::Test {
protected:
    // Without the page's resources no preview can work, so the test stops here instead of running
    // into one timeout after another.
    void SetUp() override {
        ASSERT_TRUE(PreviewPage::resourceFolder());
        UserDefaultsManagement::setFirstLineAsTitle(false);
        UserDataService::instance().setFindString(QString());
        folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("notes"))));
    }

    std::unique_ptr<MPreviewContainerView> container(const QByteArray &text, QSize size = QSize(640, 480)) {
        // The running number gives each note of a test its own file name, so a second container
        // does not write over the first one's note.
        const auto shown = writeNote(folder, QStringLiteral("Note %1.md").arg(++made), text);
        // The callback keeps a pointer to the fixture, so a container must not outlive its test.
        auto box = std::make_unique<MPreviewContainerView>(nullptr, shown, [this] { ++loads; }, false);
        box->resize(size);
        box->show();
        // These checks are EXPECT and not ASSERT because the function returns a value, and a fatal
        // assertion can only return from a void one. Resetting the counter lets the next container
        // wait for its own load instead of passing on an old one.
        EXPECT_TRUE(waitUntil([&] { return loads > 0; }));
        loads = 0;
        // A finished load is not enough: the search and scroll scripts live in the preview's own
        // script world, and a command sent before its object exists there would find nothing to
        // call.
        EXPECT_TRUE(waitFor(box->previewView(), QStringLiteral("window.quirnelPreview"), MPreviewPage::world));
        return box;
    }
    static QString status(const MPreviewContainerView &box) { return box.findPanel->statusLabel->text(); }
    static int marks(MPreviewContainerView &box) {
        return evaluate(box.previewView(), QStringLiteral("document.querySelectorAll('mark.mpreview-find-highlight').length")).toInt();
    }
    // Answers the data-index of the current mark, which counts from 0, whereas currentMatchIndex
    // and the status text count from 1: "1 of 3" goes with "0" here. Without a current mark the
    // answer is "none".
    static QString current(MPreviewContainerView &box) {
        return evaluate(box.previewView(), QStringLiteral("(function () { var m = document.querySelector('mark.current-match');"
                                                          " return m ? m.getAttribute('data-index') : 'none'; })()"))
            .toString();
    }
    // Searches and waits for the answer to reach the counters.
    static void search(MPreviewContainerView &box, const QString &text) {
        // No search counts -1 matches, so the value shows when the answer has arrived. Without it,
        // a second search with the same count would seem finished before it had begun.
        box.totalMatches = -1;
        box.performSearch(text);
        EXPECT_TRUE(waitUntil([&] { return box.totalMatches != -1; }, 10000)) << text.toStdString();
    }

    std::shared_ptr<Project> folder;
    int made = 0;
    int loads = 0;
};

TEST_F(MPreviewContainerViewTest, SearchMarksLiterallyInAnyCase) {
    // The backslashes are escaped twice, once for C++ and once for Markdown, so the page shows
    // C:\temp\notes with single ones, just as it is searched for below.
    auto box = container("# Marks\n\nIt's a \"quoted\" word.\n\nA path C:\\\\temp\\\\notes here.\n\n"
                         "```plaintext\nfirst line\nsecond line\n```\n\nRegex a+b (c)* [x].?$^{2}|y and 1.5.\n\n"
                         "Apple APPLE apple.\n\nsplit **across** elements\n");
    // Text of the page's own script and style is never marked.
    evaluate(box->previewView(), QStringLiteral("var s = document.createElement('style'); s.textContent = '.apple {}';"
                                                " document.body.appendChild(s);"
                                                " var t = document.createElement('script'); t.type = 'text/plain';"
                                                " t.textContent = 'apple'; document.body.appendChild(t); true"));
    // A full stop is found six times: after "word", "here" and "[x]", inside "1.5", after it, and
    // after the last "apple". "split across" finds nothing because its words lie in different text
    // nodes. The last text would end a quoted script string if it were pasted in bare; it has to
    // be searched for as plain text and leave the body in place.
    struct Case {
        QString text;
        int matches;
        QString marked;
    } const cases[] = {
        {QStringLiteral("it's"), 1, QStringLiteral("It's")},
        {QStringLiteral("\"quoted\""), 1, QStringLiteral("\"quoted\"")},
        {QStringLiteral("C:\\temp\\notes"), 1, QStringLiteral("C:\\temp\\notes")},
        {QStringLiteral("first line\nsecond"), 1, QStringLiteral("first line\nsecond")},
        {QStringLiteral("a+b (c)* [x].?$^{2}|y"), 1, QStringLiteral("a+b (c)* [x].?$^{2}|y")},
        {QStringLiteral("1.5"), 1, QStringLiteral("1.5")},
        {QStringLiteral("."), 6, QStringLiteral(".")},
        {QStringLiteral("apple"), 3, QStringLiteral("Apple")},
        {QStringLiteral("split across"), 0, QString()},
        {QStringLiteral("'); document.body.remove(); ('"), 0, QString()},
    };
    for (const Case &c : cases) {
        search(*box, c.text);
        EXPECT_EQ(box->totalMatches, c.matches) << c.text.toStdString();
        EXPECT_EQ(marks(*box), c.matches) << c.text.toStdString();
        // A new search makes its first match the current one, and a search without matches sets
        // the index to 0.
        EXPECT_EQ(box->currentMatchIndex, c.matches > 0 ? 1 : 0);
        if (c.matches > 0) {
            EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("document.querySelector('mark.current-match').textContent")).toString(),
                      c.marked)
                << c.text.toStdString();
        }
    }
    EXPECT_TRUE(evaluate(box->previewView(), QStringLiteral("!!document.body")).toBool());

    // Searched again: no mark inside a mark, and the three in one text node are numbered in turn.
    search(*box, QStringLiteral("apple"));
    // The second search finds the same words under other capitals, so the marks of the first have
    // to be taken away before new ones are set.
    search(*box, QStringLiteral("APPLE"));
    EXPECT_EQ(box->totalMatches, 3);
    EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("document.querySelectorAll('mark mark').length")).toInt(), 0);
    EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("Array.prototype.map.call(document.querySelectorAll('mark'),"
                                                          " function (m) { return m.getAttribute('data-index'); }).join(',')"))
                  .toString(),
              QStringLiteral("0,1,2"));
    // The paragraph reads mark, space, mark, space, mark, full stop, which makes 6 nodes. Empty
    // text nodes left behind by the earlier marks would raise the number.
    EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("document.querySelector('mark').parentNode.childNodes.length")).toInt(), 6);
    EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("document.body.querySelector('style').textContent")).toString(),
              QStringLiteral(".apple {}"));
    // Many searches have run by now, and they share a single style element instead of adding one
    // each.
    EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("document.querySelectorAll('#mpreview-find-style').length")).toInt(), 1);
    EXPECT_EQ(evaluate(box->previewView(), QStringLiteral("getComputedStyle(document.querySelector('mark.current-match')).backgroundColor")).toString(),
              QStringLiteral("rgba(255, 143, 0, 0.8)"));
}

TEST_F(MPreviewContainerViewTest, CountersAndTheBar) {
    auto box = container(threeApples);
    MPreviewFindPanel &panel = *box->findPanel;
    EXPECT_FALSE(panel.isVisible());
    box->activateWindow();
    box->showFindPanel();
    EXPECT_TRUE(box->isFindPanelVisible);
    // The bar grows to its full height over time, so the height is awaited together with the
    // focus. The window's focus widget is asked for because it is known even while the window is
    // not the active one.
    EXPECT_TRUE(waitUntil([&] { return panel.window()->focusWidget() == panel.searchField && panel.height() == MPreviewFindPanel::panelHeight; }));

    // Typed: a search per keystroke.
    QTest::keyClicks(panel.searchField, QStringLiteral("apple"));
    EXPECT_TRUE(waitUntil([&] { return status(*box) == u"1 of 3" && marks(*box) == 3; }));

    // Next and previous wrap at both ends; Return moves on, Tab does nothing.
    const auto step = [&](const std::function<void()> &command, const QString &expected) {
        command();
        EXPECT_TRUE(waitUntil([&] { return status(*box) == expected; }, 10000)) << expected.toStdString() << " got "
                                                                              << status(*box).toStdString();
    };
    step([&] { QTest::mouseClick(panel.nextButton, Qt::LeftButton); }, QStringLiteral("2 of 3"));
    step([&] { box->findNext(); }, QStringLiteral("3 of 3"));
    step([&] { QTest::keyClick(panel.searchField, Qt::Key_Return); }, QStringLiteral("1 of 3"));
    EXPECT_EQ(current(*box), QStringLiteral("0"));
    step([&] { QTest::mouseClick(panel.previousButton, Qt::LeftButton); }, QStringLiteral("3 of 3"));
    step([&] { box->findPrevious(); }, QStringLiteral("2 of 3"));
    QTest::keyClick(panel.searchField, Qt::Key_Tab);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
    // unwanted move time to show.
    idleFor(300);
    EXPECT_EQ(status(*box), QStringLiteral("2 of 3"));
    EXPECT_EQ(current(*box), QStringLiteral("1"));

    // Without a current mark, next goes to the first and previous to the last.
    evaluate(box->previewView(), QStringLiteral("document.querySelector('mark.current-match').classList.remove('current-match')"));
    step([&] { box->findNext(); }, QStringLiteral("1 of 3"));
    evaluate(box->previewView(), QStringLiteral("document.querySelector('mark.current-match').classList.remove('current-match')"));
    step([&] { box->findPrevious(); }, QStringLiteral("3 of 3"));

    // Emptying the field removes the marks; the bar stays.
    panel.searchField->clear();
    EXPECT_TRUE(waitUntil([&] { return marks(*box) == 0; }));
    EXPECT_EQ(status(*box), QStringLiteral("Not found"));
    EXPECT_EQ(box->totalMatches, 0);
    EXPECT_TRUE(panel.isVisible());
    // No matches, no move.
    box->findNext();
    idleFor(200);
    EXPECT_EQ(box->currentMatchIndex, 0);

    // Done hides the bar, removes the marks and zeroes the counters.
    QTest::keyClicks(panel.searchField, QStringLiteral("third"));
    EXPECT_TRUE(waitUntil([&] { return status(*box) == u"1 of 1"; }));
    QTest::mouseClick(panel.doneButton, Qt::LeftButton);
    // The flag and the counters change within the click itself, while the page's marks and the
    // hiding of the bar follow later and have to be awaited.
    EXPECT_FALSE(box->isFindPanelVisible);
    EXPECT_EQ(box->totalMatches, 0);
    EXPECT_EQ(box->currentMatchIndex, 0);
    EXPECT_TRUE(waitUntil([&] { return marks(*box) == 0 && panel.isHidden(); }));

    // Opened while the shared find string holds a text: searched at once, the string emptied.
    UserDataService::instance().setFindString(QStringLiteral("second"));
    box->toggleFindPanel();
    EXPECT_EQ(panel.searchField->text(), QStringLiteral("second"));
    EXPECT_TRUE(UserDataService::instance().findString().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return status(*box) == u"1 of 1" && marks(*box) == 1; }));
    box->toggleFindPanel();
    EXPECT_FALSE(box->isFindPanelVisible);
}

TEST_F(MPreviewContainerViewTest, FindCommandsByTag) {
    auto box = container(threeApples);
    // The action lives only until the end of the statement that uses it, so the command must read
    // the tag during the call and not keep the sender.
    const auto tagged = [&](int tag) {
        auto action = std::make_unique<QAction>();
        action->setData(tag);
        return action;
    };
    box->performTextFinderAction(tagged(1).get());
    EXPECT_TRUE(box->isFindPanelVisible);
    search(*box, QStringLiteral("apple"));
    box->performTextFinderAction(tagged(2).get());
    // The tags seen here are 1 to show the bar, 2 for next, 3 for previous, 7 to search for the
    // selection and 11 to hide the bar.
    EXPECT_TRUE(waitUntil([&] { return box->currentMatchIndex == 2; }));
    box->performTextFinderAction(tagged(3).get());
    EXPECT_TRUE(waitUntil([&] { return box->currentMatchIndex == 1; }));

    // Other tags and other senders do nothing.
    for (int tag : {0, 4, 5, 12, 99})
        box->performTextFinderAction(tagged(tag).get());
    // An object that is no action carries no tag, and a null sender has nothing to ask, so both
    // must leave the search and the bar alone.
    QObject plain;
    box->performTextFinderAction(&plain);
    box->performTextFinderAction(nullptr);
    idleFor(300);
    EXPECT_EQ(box->currentMatchIndex, 1);
    EXPECT_EQ(box->totalMatches, 3);
    EXPECT_TRUE(box->isFindPanelVisible);

    // The page's selection becomes the search; the field and the bar stay as they are.
    evaluate(box->previewView(), QStringLiteral("var r = document.createRange(); var h = document.querySelector('h1');"
                                                " r.selectNodeContents(h); getSelection().removeAllRanges(); getSelection().addRange(r); true"));
    box->performTextFinderAction(tagged(7).get());
    EXPECT_TRUE(waitUntil([&] { return box->totalMatches == 1 && marks(*box) == 1; }));
    // The field is still empty because the earlier search went straight to performSearch(), and
    // searching for the selection does not fill it either.
    EXPECT_TRUE(box->findPanel->searchField->text().isEmpty());

    box->performTextFinderAction(tagged(11).get());
    EXPECT_FALSE(box->isFindPanelVisible);
    EXPECT_TRUE(waitUntil([&] { return marks(*box) == 0; }));
}

TEST_F(MPreviewContainerViewTest, BrokenScriptsKeepTheCounters) {
    auto box = container(threeApples);
    search(*box, QStringLiteral("apple"));
    ASSERT_EQ(box->totalMatches, 3);
    // Our world's own walker throws; the page's world is untouched.
    evaluate(box->previewView(), QStringLiteral("document.createTreeWalker = function () { throw new Error('walker gone'); }; true"),
             MPreviewPage::world);
    {
        // The capture lasts until the closing brace. performSearch() is called directly because
        // search() would overwrite the counter with -1 and then wait for an answer that a failed
        // script never gives.
        StandardOutputCapture output;
        box->performSearch(QStringLiteral("first"));
        EXPECT_TRUE(waitUntil([&] { return output.text().contains(QStringLiteral("Search error: Error: walker gone")); }))
            << output.text().toStdString();
    }
    EXPECT_EQ(box->totalMatches, 3);
    EXPECT_EQ(box->currentMatchIndex, 1);

    // An answer of another type leaves the counters; the selected text is absent.
    evaluate(box->previewView(), QStringLiteral("window.getSelection = function () { return { toString: function () { return 5; } }; }; true"),
             MPreviewPage::world);
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // text. A single optional could not tell a late answer from an empty one.
    std::optional<std::optional<QString>> selected;
    box->getSelectedText([&](const std::optional<QString> &text) { selected = text; });
    EXPECT_TRUE(waitUntil([&] { return selected.has_value(); }));
    EXPECT_FALSE(*selected);
}

TEST_F(MPreviewContainerViewTest, ScrollStateAndSourceLines) {
    QByteArray text = "# Long\n\n";
    for (int i = 3; i <= 200; ++i)
        text += "Line " + QByteArray::number(i) + "\n\n";
    // Lines 399 to 458: a list, whose items lie inside the block of the list.
    for (int i = 0; i < 60; ++i)
        text += "- Item " + QByteArray::number(i) + "\n";
    text += "\nThe end.\n";
    auto box = container(text, QSize(500, 300));
    MPreviewView &page = box->previewView();

    // Asks once and waits, so the answer describes the page at that moment. Calls are repeated
    // inside waitUntil() where the page is still on its way.
    const auto state = [&] {
        std::optional<QPointF> point;
        std::optional<int> line;
        bool answered = false;
        box->getScrollState([&](const std::optional<QPointF> &p, const std::optional<int> &l) {
            point = p;
            line = l;
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return std::make_pair(point, line);
    };
    auto [point, line] = state();
    ASSERT_TRUE(point);
    EXPECT_EQ(*point, QPointF(0, 0));
    EXPECT_EQ(line, 1);

    // To a line: its block at the top, and the page answers that line back.
    box->restoreSourceLine(101);
    EXPECT_TRUE(waitFor(page, QStringLiteral("window.scrollY > 0")));
    std::tie(point, line) = state();
    EXPECT_EQ(line, 101);
    // A blank line between blocks goes to the next block.
    box->restoreSourceLine(52);
    EXPECT_TRUE(waitUntil([&] { return state().second == 53; }));
    // A line of a list goes to its item, not to the list's top.
    box->restoreSourceLine(430);
    EXPECT_TRUE(waitFor(page, QStringLiteral("Math.abs(document.querySelector('li[data-sourcepos^=\"430:\"]')"
                                             ".getBoundingClientRect().top) < 1")));
    // Past the page, its end.
    box->restoreSourceLine(5000);
    EXPECT_TRUE(waitFor(page, QStringLiteral("Math.abs(window.scrollY + window.innerHeight - document.documentElement.scrollHeight) < 2")));

    box->restoreScrollPosition(QPointF(0, 120.5));
    // A difference below 1 is allowed because the page may round a fractional offset to its own
    // pixels.
    EXPECT_TRUE(waitUntil([&] { return state().first && std::abs(state().first->y() - 120.5) < 1; }));

    // A page without the line gives no line; a page answering nonsense gives nothing.
    evaluate(page, QStringLiteral("window.previewSourceLineAfterScrolling = function () { return 'ten'; }; true"), MPreviewPage::world);
    std::tie(point, line) = state();
    EXPECT_TRUE(point);
    EXPECT_FALSE(line);
    evaluate(page, QStringLiteral("window.previewSourceLineAfterScrolling = function () { throw new Error('gone'); }; true"),
             MPreviewPage::world);
    std::tie(point, line) = state();
    EXPECT_FALSE(point);
    EXPECT_FALSE(line);
}

TEST_F(MPreviewContainerViewTest, Screenshot) {
    auto box = container("# Orchard notes\n\nThe first apple tree stands by the gate.\n\n"
                         "- Pick the apple harvest in *September*\n- Store them cool\n\n"
                         "> An apple a day keeps the doctor away.\n\nPears come later.\n",
                         QSize(720, 420));
    box->showFindPanel();
    QTest::keyClicks(box->findPanel->searchField, QStringLiteral("apple"));
    // The picture is only worth taking once the matches are counted, the bar has its full height
    // and the page has drawn its frames; grabbed sooner, it could show a half-open bar or a page
    // without marks.
    ASSERT_TRUE(waitUntil([&] { return status(*box) == u"1 of 3"; }));
    ASSERT_TRUE(waitUntil([&] { return box->findPanel->height() == MPreviewFindPanel::panelHeight; }));
    ASSERT_TRUE(framesDrawn(box->previewView()));
    EXPECT_TRUE(box->grab().save(screenshotsFolder() + QStringLiteral("/preview-find.png")));
}

} // namespace
