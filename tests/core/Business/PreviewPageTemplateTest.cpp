/*
 * Checks the page that PreviewPage assembles from a template, a code theme and the current
 * settings, for the screen, for printing and for publishing. The fixture writes its own resources,
 * with markers around each placeholder and a style sheet that holds just its own name, so a test
 * can cut one value out of a finished page and tell which sheet was chosen. Dark mode, theme,
 * MathJax, fonts and the editor inset are process-wide settings, so they must be set before the
 * style or page is asked for, and asked for again after a change. The later tests replace or
 * remove resources to cover missing files, style sheets placed inside the page and code faces
 * looked up among the installed ones.
 */
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Extensions/ColorExtensions.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/EditorThemeStyle.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// SetUp writes one marked line into the template for each of these names. value() can find a
// placeholder only if its name is listed here.
const QStringList placeholders = {
    QStringLiteral("TITLE"),          QStringLiteral("INLINE_CSS"),       QStringLiteral("MATH_JAX_JS"),
    QStringLiteral("QUIRNEL_APPEARANCE"), QStringLiteral("QUIRNEL_PLATFORM"), QStringLiteral("QUIRNEL_PREVIEW"),
    QStringLiteral("NOTE_BODY"),      QStringLiteral("WEB_PATH"),
};

// The MathJax block as the page must carry it, byte for byte.
const QString mathJaxLiteral = QStringLiteral(
    "    <script>\n    MathJax = {\n      tex: {\n        inlineMath: [\n            ['$', '$'],\n"
    "            ['\\\\(', '\\\\)'],\n            ['$$', '$$'],\n            ['\\\\((', '\\\\))']\n        ]\n"
    "      }\n    };\n    </script>\n    <script id=\"MathJax-script\" async src=\"{WEB_PATH}js/tex-mml-chtml.js\"></script>");

// Expected on screen and absent in print, so its count tells the two kinds of style apart.
const QString screenImageRule = QStringLiteral("img { max-height: 90vh; }");

// Resources whose template shows each placeholder's value between markers, and whose code
// themes name themselves.
class PreviewPageTemplateTest : public ::testing::Test {
protected:
    // Settings are put into a known state as well as the files: light appearance, solarized theme,
    // MathJax on and no main editor. Tests then change just what they are about.
    void SetUp() override {
        resources = TestEnvironment::makeTempDir(QStringLiteral("bundle"));
        QString page;
        // For TITLE this gives "<<TITLE>>{TITLE}<</TITLE>>". Filling replaces the part in braces
        // and leaves the markers, which is what value() relies on.
        for (const QString &name : placeholders)
            page += QStringLiteral("<<%1>>{%1}<</%1>>\n").arg(name);
        writeFile(resources + QStringLiteral("/index.html"), page.toUtf8());
        for (const char *sheet : {"github-light", "github-dark", "atom-one-light", "atom-one-dark", "solarized-light",
                                  "solarized-dark"})
            writeFile(resources + QStringLiteral("/styles/%1.min.css").arg(QLatin1String(sheet)),
                      QByteArray("/*") + sheet + "*/");
        PreviewPage::setResourceFolder(resources);
        PreviewPage::setMainEditorProvider({});
        UserDataService::instance().setIsDark(false);
        UserDefaultsManagement::setCodeTheme(EditorTheme::solarized);
        UserDefaultsManagement::setMathJaxPreview(true);
    }
    // Clears the overrides that would reach tests outside this fixture. Code theme and MathJax are
    // set anew by the next SetUp.
    void TearDown() override {
        PreviewPage::setResourceFolder(std::nullopt);
        PreviewPage::setMainEditorProvider({});
        UserDataService::instance().setIsDark(false);
    }

    // Cuts out what lies between a placeholder's markers. In "<<TITLE>>x<</TITLE>>" the opening
    // marker is 9 long and the closing one begins at 10, so mid(9, 1) gives "x".
    static QString value(const QString &page, const QString &name) {
        const QString open = QStringLiteral("<<%1>>").arg(name);
        const qsizetype start = page.indexOf(open);
        const qsizetype end = page.indexOf(QStringLiteral("<</%1>>").arg(name));
        // An expectation and not an assertion, because gtest's fatal assertions work only in
        // functions that return void. A missing marker is reported with its name and the test goes
        // on.
        EXPECT_TRUE(start >= 0 && end > start) << name.toStdString();
        return page.mid(start + open.size(), end - start - open.size());
    }
    // Returns the name in the first comment made up of lower-case letters and hyphens alone.
    // Without a match the capture is empty, which MissingResources uses to show that no theme was
    // included.
    static QString sheet(const QString &style) {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("/\\*([a-z-]+)\\*/")).match(style);
        return match.captured(1);
    }

    QString resources;
};

// Runs one body through htmlFromTemplate for four combinations of arguments. Dark mode is on
// throughout, so a light sheet or an empty appearance comes from the use, not from the setting.
TEST_F(PreviewPageTemplateTest, FourUsesFillThePlaceholders) {
    UserDataService::instance().setIsDark(true);
    const auto folder = registeredFolder();
    const auto note = std::make_shared<Note>(QUrl::fromLocalFile(folder->url.toLocalFile() + QStringLiteral("/a.md")), folder);
    // These are characters with a meaning in HTML, so the title must arrive as
    // "&lt;b&gt;&amp;&quot;".
    note->setTitle(QStringLiteral("<b>&\""));
    // The body's own placeholders: the web path is filled, the title is not.
    const QString html = QStringLiteral("<p>{WEB_PATH}|{TITLE}</p>");
    const QString web = QStringLiteral("https://pages.example/p/");

    // The first fields are the arguments of the call; the last line holds the values expected
    // between the markers.
    struct Use {
        const char *name;
        std::optional<QString> webPath;
        bool print;
        std::optional<QString> archive;
        const Note *note;
        const char *title, *sheet, *appearance, *preview, *webValue;
    };
    // Without a note the title is empty. Printing turns to github-light although the theme is
    // solarized, while the web page keeps solarized in its light form and is the one use with
    // "false" for QUIRNEL_PREVIEW.
    const Use uses[] = {
        {"preview without images", std::nullopt, false, std::nullopt, nullptr, "", "solarized-dark", "darkmode", "true", ""},
        {"preview with images", std::nullopt, false, std::nullopt, note.get(), "&lt;b&gt;&amp;&quot;", "solarized-dark",
         "darkmode", "true", ""},
        {"printing", std::nullopt, true, std::nullopt, note.get(), "&lt;b&gt;&amp;&quot;", "github-light", "", "true", ""},
        {"web page", web, false, QStringLiteral("a.zip"), note.get(), "&lt;b&gt;&amp;&quot;", "solarized-light", "",
         "false", "https://pages.example/p/"},
    };
    for (const Use &use : uses) {
        SCOPED_TRACE(use.name);
        const std::optional<QString> page = PreviewPage::htmlFromTemplate(html, use.webPath, use.print, use.archive, use.note);
        ASSERT_TRUE(page);
        EXPECT_EQ(value(*page, QStringLiteral("TITLE")), QString::fromUtf8(use.title));
        const QString style = value(*page, QStringLiteral("INLINE_CSS"));
        EXPECT_EQ(sheet(style), QString::fromUtf8(use.sheet));
        // The style value brings its own element, so the template needs no tags around the
        // placeholder.
        EXPECT_TRUE(style.startsWith(QStringLiteral("<style>")) && style.endsWith(QStringLiteral("</style>")));
        EXPECT_EQ(value(*page, QStringLiteral("QUIRNEL_APPEARANCE")), QString::fromUtf8(use.appearance));
        EXPECT_EQ(value(*page, QStringLiteral("QUIRNEL_PLATFORM")), QStringLiteral("macos"));
        EXPECT_EQ(value(*page, QStringLiteral("QUIRNEL_PREVIEW")), QString::fromUtf8(use.preview));
        // Local pages have an empty web path, which makes their addresses relative to the page.
        EXPECT_EQ(value(*page, QStringLiteral("WEB_PATH")), QString::fromUtf8(use.webValue));
        // The web path reaches the style's fonts and the MathJax loader.
        EXPECT_TRUE(style.contains(QStringLiteral("url('%1fonts/SourceCodePro-Regular.ttf')").arg(use.webValue)));
        EXPECT_TRUE(value(*page, QStringLiteral("MATH_JAX_JS"))
                        .contains(QStringLiteral("src=\"%1js/tex-mml-chtml.js\"").arg(use.webValue)));

        const QString body = value(*page, QStringLiteral("NOTE_BODY"));
        // For a local page this is "<p>|{TITLE}</p>". The title's placeholder surviving in the
        // body shows that a note which mentions it keeps its text.
        const QString filled = QStringLiteral("<p>%1|{TITLE}</p>").arg(use.webValue);
        // Only a page with a web path gets the article and footer around the body; elsewhere the
        // body must match exactly, with nothing added.
        if (use.webPath) {
            EXPECT_TRUE(body.contains(QStringLiteral("<article>\n") + filled + QStringLiteral("\n</article>")));
            EXPECT_TRUE(body.contains(QStringLiteral("<footer>")));
        } else {
            EXPECT_EQ(body, filled);
        }
    }
}

TEST_F(PreviewPageTemplateTest, WebWrapperLinksTheArchiveAndOwnsTheMargin) {
    const QString wrapped = PreviewPage::webWrapper(QStringLiteral("<p>x</p>"), QStringLiteral("My Note\"&.zip"));
    // Two encodings in order: the URL form turns the space into %20 and the quotation mark into
    // %22, then the "&" that a URL may hold is escaped for the attribute.
    EXPECT_TRUE(wrapped.contains(QStringLiteral("<a class=\"share-button\" href=\"My%20Note%22&amp;.zip\"")));
    EXPECT_TRUE(wrapped.contains(QStringLiteral("<span class=\"label\" style=\"vertical-align: middle;\">Download</span>")));
    EXPECT_TRUE(wrapped.contains(QStringLiteral("d=\"M4 19h16v-7h2v8a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1v-8h2v7zM14 9h5l-7 7-7-7h5V3h4v6z\"")));
    // The margin rule stands ahead of the article it applies to.
    EXPECT_TRUE(wrapped.indexOf(QStringLiteral("body { margin: 0 20px; }")) < wrapped.indexOf(QStringLiteral("<article>")));

    // The wrapper's margin comes after the inline style, so it wins whatever the editor inset.
    PreviewPage::setMainEditorProvider([] { return std::optional<double>(40); });
    // An inset of 40 would show as a margin of 45px on a screen preview. The web page still has
    // 5px, because it is built from the light style, which ignores the inset.
    const auto page = PreviewPage::htmlFromTemplate(QString(), QStringLiteral("https://p/"), false, QStringLiteral("a.zip"), nullptr);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->contains(QStringLiteral("margin: 0 5px;")));
    // For rules of equal weight CSS lets the later one win, so the order of the two margins in the
    // page is what counts.
    EXPECT_LT(page->indexOf(QStringLiteral("margin: 0 5px;")), page->indexOf(QStringLiteral("body { margin: 0 20px; }")));
}

TEST_F(PreviewPageTemplateTest, MathJaxBlock) {
    // The block comes back with {WEB_PATH} still in it; htmlFromTemplate fills that in when it
    // builds the page.
    EXPECT_EQ(PreviewPage::getMathJaxJS(), mathJaxLiteral);
    UserDefaultsManagement::setMathJaxPreview(false);
    EXPECT_EQ(PreviewPage::getMathJaxJS(), QString());
    // Checked through the page too: with MathJax off the placeholder is replaced by nothing, not
    // left standing.
    const auto page = PreviewPage::htmlFromTemplate(QString(), std::nullopt, false, std::nullopt, nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(value(*page, QStringLiteral("MATH_JAX_JS")), QString());
}

// Covers how printing, the forced light look, dark mode and the theme combine into one sheet, and
// that the background written for code belongs to that same sheet.
TEST_F(PreviewPageTemplateTest, StyleSheetForEachUse) {
    struct Case {
        bool print, forceLight, dark;
        EditorTheme theme;
        const char *sheet;
        EditorTheme backgroundTheme;
        bool backgroundDark;
    };
    // Forcing light overrides dark mode but keeps the theme. Printing alone switches to
    // github-light, yet printing with forced light keeps the chosen theme, as the last two rows
    // show.
    const Case cases[] = {
        {false, false, false, EditorTheme::atomOne, "atom-one-light", EditorTheme::atomOne, false},
        {false, false, true, EditorTheme::atomOne, "atom-one-dark", EditorTheme::atomOne, true},
        {false, true, true, EditorTheme::atomOne, "atom-one-light", EditorTheme::atomOne, false},
        {true, false, true, EditorTheme::solarized, "github-light", EditorTheme::github, false},
        {true, true, false, EditorTheme::solarized, "solarized-light", EditorTheme::solarized, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        UserDataService::instance().setIsDark(c.dark);
        UserDefaultsManagement::setCodeTheme(c.theme);
        const QString style = PreviewPage::getPreviewStyle(c.print, c.forceLight);
        EXPECT_EQ(sheet(style), QString::fromUtf8(c.sheet));
        // Code carries the background of the sheet it is drawn with.
        EXPECT_TRUE(style.contains(QStringLiteral("code, .hljs { background: ") +
                                   hexString(makeStyle(c.backgroundTheme, c.backgroundDark).backgroundColor) +
                                   QStringLiteral("; }")));
        // A screen style has the rule in two places, so the check for its start below covers just
        // one of them. Print has neither.
        EXPECT_EQ(style.count(screenImageRule), c.print ? 0 : 2);
        EXPECT_TRUE(style.startsWith(c.print ? QStringLiteral("<style>    @font-face")
                                             : QStringLiteral("<style>") + screenImageRule + QStringLiteral("    @font-face")));
        // Long code lines may break in print, and this rule closes the style there; on screen it
        // must be absent.
        EXPECT_EQ(style.contains(QStringLiteral("pre, pre code { word-wrap: break-word; }</style>")), c.print);
    }
}

TEST_F(PreviewPageTemplateTest, StyleNumbers) {
    // The fraction is cut, not rounded: 300.7 becomes 300px.
    UserDefaultsManagement::setImagesWidth(300.7);
    UserDefaultsManagement::setFontSize(15);
    UserDefaultsManagement::setCodeFontSize(13);
    UserDefaultsManagement::setLineHeightMultiple(1.0);
    QString style = PreviewPage::getPreviewStyle(false, false);
    EXPECT_TRUE(style.contains(QStringLiteral("max-width: 300px; }"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("body {font: 15px '")));
    EXPECT_TRUE(style.contains(QStringLiteral("code, pre {font: 13px '")));
    EXPECT_TRUE(style.contains(QStringLiteral("img.attachment { height: 20px; max-width: auto }")));
    EXPECT_TRUE(style.contains(QStringLiteral("a[href^=\"quirnel://open/?tag=\"] { background: ") + hexString(tagColor())));
    EXPECT_TRUE(style.contains(QStringLiteral("margin: 0 5px;"))) << "no main editor";

    // Line heights are doubles with a fractional part; the note's scales with the multiple.
    const QRegularExpression noteLine(QStringLiteral("ul \\{ line-height: (\\d+\\.\\d+)px"));
    const QRegularExpression codeLine(QStringLiteral("Menlo; line-height: (\\d+\\.\\d+)px"));
    const double single = noteLine.match(style).captured(1).toDouble();
    const double code = codeLine.match(style).captured(1).toDouble();
    ASSERT_GT(single, 0);
    // The code line height has a fixed part of 3, so anything not above that would leave no scaled
    // part to compare.
    ASSERT_GT(code, 3.0);
    UserDefaultsManagement::setLineHeightMultiple(2.0);
    // The style is plain text made at the time of the call, so it has to be asked for again after
    // the multiple changes.
    style = PreviewPage::getPreviewStyle(false, false);
    EXPECT_DOUBLE_EQ(noteLine.match(style).captured(1).toDouble(), 2 * single);
    // The fixed part does not grow with the multiple: a code line of 18 would become 2 * (18 - 3)
    // + 3 = 33, and not 36. The note's line height above has no such part and simply doubles.
    EXPECT_DOUBLE_EQ(codeLine.match(style).captured(1).toDouble(), 2 * (code - 3.0) + 3.0);

    // The editor's inset loses its fraction; print and light pages have none.
    PreviewPage::setMainEditorProvider([] { return std::optional<double>(12.9); });
    // 12.9 is cut to 12 and added to the base margin of 5, which gives 17.
    EXPECT_TRUE(PreviewPage::getPreviewStyle(false, false).contains(QStringLiteral("margin: 0 17px;")));
    EXPECT_TRUE(PreviewPage::getPreviewStyle(true, false).contains(QStringLiteral("margin: 0 5px;")));
    EXPECT_TRUE(PreviewPage::getPreviewStyle(false, true).contains(QStringLiteral("margin: 0 5px;")));

    // The system font's internal name is replaced by a family that a style sheet can name; other
    // names, the empty one included, pass through.
    EXPECT_EQ(PreviewPage::styleFontFamily(QStringLiteral(".AppleSystemUIFont")), QStringLiteral("Helvetica Neue"));
    EXPECT_EQ(PreviewPage::styleFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(PreviewPage::styleFontFamily(QString()), QString());
}

TEST_F(PreviewPageTemplateTest, MissingResources) {
    // The style sheets are still there, so it is the template's absence alone that leaves no page.
    QFile::remove(resources + QStringLiteral("/index.html"));
    EXPECT_FALSE(PreviewPage::htmlFromTemplate(QStringLiteral("<p>x</p>"), std::nullopt, false, std::nullopt, nullptr));

    // No resources at all: no page, and a style without a theme.
    PreviewPage::setResourceFolder(resources + QStringLiteral("/missing"));
    EXPECT_FALSE(PreviewPage::resourceFolder());
    EXPECT_FALSE(PreviewPage::htmlFromTemplate(QStringLiteral("<p>x</p>"), std::nullopt, false, std::nullopt, nullptr));
    // Unlike the page, the style needs no resources to be produced: it lacks the theme but still
    // has the rules made from the settings.
    const QString style = PreviewPage::getPreviewStyle(false, false);
    EXPECT_EQ(sheet(style), QString());
    EXPECT_TRUE(style.contains(QStringLiteral("-webkit-text-size-adjust: none; }  ") + screenImageRule));
    // Without the page's own code face the code font falls back to an installed one.
    EXPECT_FALSE(style.contains(QStringLiteral("'Source Code Pro', Courier")));
}

// A local page carries its own style sheets where their links stood, so its first frame waits
// for none; a sheet that refers to other files, one that is missing, a published page's and a
// note's own links stay links.
TEST_F(PreviewPageTemplateTest, LocalPagesCarryTheirStyleSheets) {
    // Replaces the marked template with one shaped like a real page. It has no markers, so the
    // result is compared as a whole and not through value().
    writeFile(resources + QStringLiteral("/index.html"),
              "<head><style>a { color: red; }</style>\n"
              "<link rel=\"stylesheet\" href=\"{WEB_PATH}main.css\">\n"
              "<link rel=\"stylesheet\" href=\"{WEB_PATH}css/font.css\">\n"
              "<link rel=\"stylesheet\" href=\"{WEB_PATH}css/missing.css\">\n"
              "<link rel=\"stylesheet\" href=\"{WEB_PATH}css/tasks.css\">\n"
              "</head><body>{NOTE_BODY}</body>");
    writeFile(resources + QStringLiteral("/main.css"), "p { margin: 0; }");
    // A relative address in a sheet is resolved from the sheet's own place. Moved into the page,
    // 'face.ttf' would no longer mean css/face.ttf, so this sheet has to stay a link.
    writeFile(resources + QStringLiteral("/css/font.css"), "@font-face { src: url('face.ttf'); }");
    writeFile(resources + QStringLiteral("/css/tasks.css"), "li.done { color: gray; }");
    // With an empty web path the template's first link has exactly this address. The template's
    // link must become a style while the note's own does not, so the address alone cannot decide.
    const QString body = QStringLiteral("<link rel=\"stylesheet\" href=\"main.css\">");

    const std::optional<QString> page = PreviewPage::htmlFromTemplate(body, std::nullopt, false, std::nullopt, nullptr);
    ASSERT_TRUE(page);
    // Sheets and links keep the order of the template, which matters because later rules override
    // earlier ones. missing.css was never written, so its link stays as it was.
    EXPECT_EQ(*page, QStringLiteral("<head><style>a { color: red; }</style>\n"
                                    "<style>p { margin: 0; }</style>\n"
                                    "<link rel=\"stylesheet\" href=\"css/font.css\">\n"
                                    "<link rel=\"stylesheet\" href=\"css/missing.css\">\n"
                                    "<style>li.done { color: gray; }</style>\n"
                                    "</head><body><link rel=\"stylesheet\" href=\"main.css\"></body>"));

    const std::optional<QString> web = PreviewPage::htmlFromTemplate(
        body, QStringLiteral("https://pages.example/"), false, std::nullopt, nullptr);
    ASSERT_TRUE(web);
    // The template's link now has the full web address, so a published page loads the sheet from
    // beside itself.
    EXPECT_TRUE(web->contains(QStringLiteral("<link rel=\"stylesheet\" href=\"https://pages.example/main.css\">")));
    EXPECT_FALSE(web->contains(QStringLiteral("<style>p { margin: 0; }</style>")));
}

// A local page finds its code face installed by the names in the face's file before it fetches
// the file; a published page fetches it.
TEST_F(PreviewPageTemplateTest, LocalPagesFindTheirCodeFaceInstalled) {
    const QString face = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    // The path is where some Linux systems keep this font; elsewhere the test is skipped and not
    // failed.
    if (!QFileInfo::exists(face))
        GTEST_SKIP() << "no face to read";
    // QFile::copy does not create folders, so the target's folder has to be there first.
    QDir().mkpath(resources + QStringLiteral("/fonts"));
    ASSERT_TRUE(QFile::copy(face, resources + QStringLiteral("/fonts/SourceCodePro-Regular.ttf")));
    writeFile(resources + QStringLiteral("/fonts/SourceCodePro-Bold.ttf"), "not a face");

    const QString screen = PreviewPage::getPreviewStyle(false, false);
    // Sources are tried from left to right, so the installed names come before the address. Both
    // the full name and the PostScript name are listed.
    EXPECT_TRUE(screen.contains(QStringLiteral(
        "src: local('DejaVu Sans Mono'), local('DejaVuSansMono'), url('{WEB_PATH}fonts/SourceCodePro-Regular.ttf')\n")));
    // A file whose names cannot be read keeps its plain address, and the readable face beside it
    // is not affected.
    EXPECT_TRUE(screen.contains(QStringLiteral("src: url('{WEB_PATH}fonts/SourceCodePro-Bold.ttf');"))) << "a file that is no face";
    EXPECT_TRUE(PreviewPage::getPreviewStyle(true, false).contains(QStringLiteral("local('DejaVuSansMono')")));
    // The forced light style is the one published pages use, and it must not depend on what a
    // visitor has installed.
    EXPECT_FALSE(PreviewPage::getPreviewStyle(false, true).contains(QStringLiteral("local(")));
}

} // namespace
