#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/View/PreviewWebViewSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char *const sampleNote = R"md(# Trip notes

| Day | Place   | Hours |
|-----|---------|------:|
| 1   | Harbour | 3.5   |
| 2   | Hills   | 6     |

```swift
func greet(name: String) -> String {
    let count = 3 // times
    return "Hello, \(name)"
}
```

The area of a circle is $\pi r^2$, and

$$\int_0^1 x^2 dx = \frac{1}{3}$$
)md";

// Raw HTML of a note that tries to run code in the page: a script element, an event handler
// and a script from a data address. Each would set a marker.
const char *const hostileNote = R"md(# Hostile

<script>window.noteScript = true;</script>

<img src="missing.png" onerror="window.noteHandler = true">

<script src="data:text/javascript,window.dataScript=true"></script>

Still **rendered**, and its $x^2$ typeset.
)md";

// Real pages in a real web view: built from real notes into page folders of the build tree's
// page resources, loaded from their files.
class PreviewPageWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PreviewPage::resourceFolder());
        UserDefaultsManagement::setFirstLineAsTitle(false);
        UserDefaultsManagement::setMathJaxPreview(true);
        UserDefaultsManagement::setCodeTheme(EditorTheme::github);
        PreviewPage::setMainEditorProvider([] { return std::optional<double>(10); });
        folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("notes"))));
    }
    void TearDown() override {
        PreviewPage::setMainEditorProvider({});
        UserDataService::instance().setIsDark(false);
    }

    std::shared_ptr<Note> note(const char *name, const char *text) {
        const QString path = folder->url.toLocalFile() + u'/' + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        auto made = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        made->load(false);
        return made;
    }

    // The note's preview page in a view of its own, loaded.
    std::unique_ptr<QWebEngineView> show(const Note &shown, bool dark) {
        UserDataService::instance().setIsDark(dark);
        const QString at = TestEnvironment::makeTempDir(QStringLiteral("page"));
        const std::optional<QUrl> index = PreviewPage::buildPage(shown, QUrl::fromLocalFile(at), false, false);
        EXPECT_TRUE(index);
        auto view = std::make_unique<QWebEngineView>();
        view->resize(640, 760);
        view->show();
        QEventLoop loop;
        bool ok = false;
        QObject::connect(view.get(), &QWebEngineView::loadFinished, &loop, [&](bool finished) {
            ok = finished;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        view->load(index.value_or(QUrl()));
        loop.exec();
        EXPECT_TRUE(ok) << "page did not load";
        return view;
    }

    static QVariant evaluate(QWebEngineView &view, const QString &script) {
        QVariant result;
        QEventLoop loop;
        view.page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return result;
    }

    // Polls until the expression is true or the time is up.
    static bool waitFor(QWebEngineView &view, const QString &expression, int milliseconds = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            if (evaluate(view, QStringLiteral("!!(") + expression + u')').toBool())
                return true;
            QEventLoop pause;
            QTimer::singleShot(100, &pause, &QEventLoop::quit);
            pause.exec();
        }
        return false;
    }

    std::shared_ptr<Project> folder;
};

const QString mathTypeset = QStringLiteral(
    "window.MathJax && MathJax.Hub && MathJax.Hub.queue.pending === 0 && "
    "document.querySelectorAll('.MathJax_CHTML').length === 2");

TEST_F(PreviewPageWebViewTest, PageRendersCodeAndMathLightAndDark) {
    const auto trip = note("Trip.md", sampleNote);
    std::unique_ptr<QWebEngineView> light = show(*trip, false);
    std::unique_ptr<QWebEngineView> dark = show(*trip, true);
    for (QWebEngineView *view : {light.get(), dark.get()}) {
        EXPECT_TRUE(waitFor(*view, QStringLiteral("document.querySelectorAll('pre code .hljs-keyword').length >= 3")))
            << "highlight.js did not run";
        EXPECT_TRUE(waitFor(*view, mathTypeset)) << "MathJax did not typeset";
        EXPECT_EQ(evaluate(*view, QStringLiteral("document.querySelectorAll('table td').length")).toInt(), 6);
    }
    EXPECT_EQ(evaluate(*light, QStringLiteral("document.body.className")).toString(), QStringLiteral("macos "));
    EXPECT_EQ(evaluate(*dark, QStringLiteral("document.body.className")).toString(), QStringLiteral("macos darkmode"));
    // The dark page draws code with the editor's dark GitHub colours.
    EXPECT_EQ(evaluate(*dark, QStringLiteral("getComputedStyle(document.querySelector('pre code .hljs-keyword')).color"))
                  .toString(),
              QStringLiteral("rgb(255, 123, 114)"));

    // Let the fonts settle, then both pages side by side.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    const QImage both = PreviewWebViewSupport::sideBySide(light->grab().toImage(), dark->grab().toImage(), Qt::gray);
    const QString shots = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(both.save(shots + QStringLiteral("/preview-page.png")));
}

// A long page highlights the code in view and what scrolls near it, not every block at load;
// a page without math outside its code never loads the typesetter.
TEST_F(PreviewPageWebViewTest, CodeIsHighlightedAsItComesIntoViewAndMathOnlyWhereThereIsSome) {
    std::string text = "# Log\n\n";
    for (int day = 0; day < 60; ++day) {
        text += "Day " + std::to_string(day) + " was long and quiet.\n\n";
        text += "```cpp\nint day = " + std::to_string(day) + ";\nreturn day * 2;\n```\n\n";
        text += "A paragraph or two of what happened, so that the blocks stand apart.\n\nAnd more.\n\n";
    }
    // Dollars and backquotes in code are no math.
    text += "```bash\necho \"$HOME\" `date`\n```\n\nThe `$PATH` too.\n";
    const auto log = note("Log.md", text.c_str());
    std::unique_ptr<QWebEngineView> view = show(*log, false);
    const QString block = QStringLiteral("document.querySelectorAll('pre code')[%1]");
    EXPECT_TRUE(waitFor(*view, block.arg(0) + QStringLiteral(".querySelector('.hljs-keyword')")));
    EXPECT_FALSE(evaluate(*view, block.arg(59) + QStringLiteral(".querySelector('.hljs-keyword') !== null")).toBool());
    evaluate(*view, block.arg(59) + QStringLiteral(".scrollIntoView()"));
    EXPECT_TRUE(waitFor(*view, block.arg(59) + QStringLiteral(".querySelector('.hljs-keyword')")));
    EXPECT_FALSE(evaluate(*view, QStringLiteral("!!document.querySelector('script[src*=\"MathJax.js\"]')")).toBool());
}

// The proportions a picture's tag is given ahead of its loading leave the loaded page as the
// picture alone would lay it out: scaled to the image width, a turned photo upright.
TEST_F(PreviewPageWebViewTest, PicturesAreLaidOutAsThemselves) {
    ASSERT_TRUE(QDir().mkpath(folder->url.toLocalFile() + QStringLiteral("/i")));
    ASSERT_TRUE(MediaFixtures::writeFile(folder->url.toLocalFile() + QStringLiteral("/i/wide.png"),
                                         MediaFixtures::png(QSize(900, 300), Qt::blue)));
    ASSERT_TRUE(MediaFixtures::writeFile(folder->url.toLocalFile() + QStringLiteral("/i/turned.jpg"),
                                         MediaFixtures::jpegWithOrientation(QSize(60, 30), 6)));
    const auto photos = note("Photos.md", "# Photos\n\n![wide](i/wide.png)\n\n![turned](i/turned.jpg)\n");
    std::unique_ptr<QWebEngineView> view = show(*photos, false);
    const QString boxes = QStringLiteral(
        "Array.prototype.map.call(document.querySelectorAll('img'), function (image) {"
        " var box = image.getBoundingClientRect(); return box.width + 'x' + box.height; }).join(' ')");
    EXPECT_EQ(evaluate(*view, boxes).toString().toStdString(), "450x150 30x60");
}

TEST_F(PreviewPageWebViewTest, NoteScriptsNeverRun) {
    const auto hostile = note("Hostile.md", hostileNote);
    std::unique_ptr<QWebEngineView> view = show(*hostile, false);
    // The page's own scripts ran, so the policy let them in.
    EXPECT_TRUE(waitFor(*view, QStringLiteral("typeof hljs === 'object' && window.MathJax && MathJax.Hub")));
    EXPECT_TRUE(waitFor(*view, QStringLiteral("document.querySelector('img[src=\"missing.png\"]').complete")));
    EXPECT_EQ(evaluate(*view, QStringLiteral("document.querySelector('strong').textContent")).toString(),
              QStringLiteral("rendered"));
    EXPECT_EQ(evaluate(*view, QStringLiteral("[window.noteScript, window.noteHandler, window.dataScript].map(String).join()"))
                  .toString(),
              QStringLiteral("undefined,undefined,undefined"));
}

} // namespace
