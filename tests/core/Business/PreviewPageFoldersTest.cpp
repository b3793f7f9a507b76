/*
 * Builds whole pages on disk and inspects the resulting folders: index.html, copied resources,
 * images and, for web pages, the ZIP of the note. The helper writes a note file, loads it and adds
 * it to the shared storage; buildPage() or createTemporaryBundle() then fills a folder whose files
 * the tests read back. The first flag given to buildPage() asks for a web page, the second for a
 * print page, and neither for a preview. Settings, appearance, storage and the resource folder are
 * shared by the process, so the fixture sets them before a test and undoes some of them after it.
 */
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ZipArchive.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// Pages built from the build tree's page resources.
class PreviewPageFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PreviewPage::resourceFolder()) << "the build assembles share/quirnel/MPreview.bundle";
        // These settings outlive a test. The own-server test, for example, turns the custom web
        // server on, and this is where the next test gets it turned off again.
        UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
        UserDefaultsManagement::setFirstLineAsTitle(false);
        UserDefaultsManagement::setCustomWebServer(false);
        // This address ends in a slash, while the own server's address further down does not. In
        // both cases the page must have exactly one slash before "js/page.js".
        UserDefaultsManagement::setWebPath(QStringLiteral("https://pages.example/"));
        UserDataService::instance().setIsDark(false);
        Storage::shared().setWriterPause([] {});
    }
    // The nullopt drops a folder set by a test, so that resourceFolder() finds the built one again
    // in the next SetUp. Waiting for both writers keeps queued writes from running on into the
    // next test.
    void TearDown() override {
        UserDataService::instance().setIsDark(false);
        PreviewPage::setResourceFolder(std::nullopt);
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    }

    // The text is written before load() reads it. For a name ending in ".textbundle" it goes into
    // text.md inside that folder, while the note's URL names the folder itself.
    std::shared_ptr<Note> noteFile(const QString &name, const QByteArray &text) {
        const bool bundle = name.endsWith(QLatin1String(".textbundle"));
        writeFile(root + u'/' + name + (bundle ? QStringLiteral("/text.md") : QString()), text);
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(root + u'/' + name), folder);
        note->load(true);
        Storage::shared().add(note);
        return note;
    }
    static QString page(const QString &pageFolder) { return QString::fromUtf8(readAll(pageFolder + QStringLiteral("/index.html"))); }

    // Members are initialised in the order they are declared, and root reads from folder. Swapping
    // the two lines would use the pointer before it is set.
    std::shared_ptr<Project> folder = registeredFolder();
    QString root = folder->url.toLocalFile();
};

TEST_F(PreviewPageFoldersTest, PageFolderIsFilledOnceAndKeepsLinks) {
    const std::optional<QString> preview = PrivateTempFolder::subfolder(PreviewPage::previewFolderName);
    ASSERT_TRUE(preview);
    const QUrl at = QUrl::fromLocalFile(*preview);
    const QString resources = *PreviewPage::resourceFolder();

    EXPECT_EQ(PreviewPage::createTemporaryBundle(QStringLiteral("<p>one</p>"), at),
              QUrl::fromLocalFile(*preview + QStringLiteral("/index.html")));
    EXPECT_EQ(page(*preview), QStringLiteral("<p>one</p>"));
    // Ordinary files are compared by content with the resource folder, while the entries below
    // must arrive as links, so the packaged MathJax files are not copied for a preview.
    for (const char *entry : {"main.css", "css/gaps.css", "js/page.js", "js/tex-mml-chtml.js", "styles/github-dark.min.css"})
        EXPECT_EQ(readAll(*preview + u'/' + QLatin1String(entry)), readAll(resources + u'/' + QLatin1String(entry))) << entry;
    const QFileInfo mathjax(*preview + QStringLiteral("/js/mathjax"));
    EXPECT_TRUE(mathjax.isSymLink());
    EXPECT_EQ(mathjax.symLinkTarget(), QStringLiteral("/usr/share/javascript/mathjax"));
    EXPECT_TRUE(QFileInfo(*preview + QStringLiteral("/styles/github-light.min.css")).isSymLink());
    EXPECT_TRUE(QFileInfo(*preview + QStringLiteral("/fonts/SourceCodePro-Bold.ttf")).isSymLink());

    // A second page copies no resources: an edited file stays.
    writeFile(*preview + QStringLiteral("/css/gaps.css"), "edited");
    writeFile(*preview + QStringLiteral("/js/stale.js"), "old");
    writeFile(*preview + QStringLiteral("/i/kept.jpg"), "image");
    PreviewPage::createTemporaryBundle(QStringLiteral("<p>two</p>"), at);
    EXPECT_EQ(page(*preview), QStringLiteral("<p>two</p>"));
    EXPECT_EQ(readAll(*preview + QStringLiteral("/css/gaps.css")), QByteArray("edited"));

    // Without "main.css" the resources come back; "css" and "js" are replaced whole, and
    // removing the old "js" took its links, not what they point to.
    QFile::remove(*preview + QStringLiteral("/main.css"));
    PreviewPage::createTemporaryBundle(QStringLiteral("<p>three</p>"), at);
    EXPECT_EQ(readAll(*preview + QStringLiteral("/main.css")), readAll(resources + QStringLiteral("/main.css")));
    EXPECT_EQ(readAll(*preview + QStringLiteral("/css/gaps.css")), readAll(resources + QStringLiteral("/css/gaps.css")));
    EXPECT_FALSE(QFileInfo::exists(*preview + QStringLiteral("/js/stale.js")));
    EXPECT_TRUE(QFileInfo(*preview + QStringLiteral("/js/mathjax")).isSymLink());
    // Deleting the old "js" by following its links would have emptied the system's MathJax folder,
    // so a file at the far end is checked as well.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/usr/share/javascript/mathjax/MathJax.js")));
    EXPECT_EQ(readAll(*preview + QStringLiteral("/i/kept.jpg")), QByteArray("image"));

    // A link put at the page's place is replaced, not written through.
    const QString outside = TestEnvironment::makeTempDir() + QStringLiteral("/outside.html");
    writeFile(outside, "mine");
    // QFile::link() does not replace an existing file, so the page has to go before the link can
    // take its name.
    QFile::remove(*preview + QStringLiteral("/index.html"));
    ASSERT_TRUE(QFile::link(outside, *preview + QStringLiteral("/index.html")));
    PreviewPage::createTemporaryBundle(QStringLiteral("<p>four</p>"), at);
    EXPECT_EQ(readAll(outside), QByteArray("mine"));
    EXPECT_EQ(page(*preview), QStringLiteral("<p>four</p>"));
}

TEST_F(PreviewPageFoldersTest, PreviewAndPrintPages) {
    // The photo carries orientation 6, which must turn up as data-orientation="6" on the image
    // tag. The copied file keeps its bytes, so the rotation is left to the page.
    writeFile(root + QStringLiteral("/i/photo.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 6));
    // The run of empty lines before "End" is what produces the gap element looked for in both
    // pages.
    const auto note = noteFile(QStringLiteral("Trip.md"), "# Trip\n\n![p](i/photo.jpg)\n\n\n\nEnd\n");
    // Dark appearance is switched on for both pages, so the missing "darkmode" class in the print
    // page shows that printing ignores it.
    UserDataService::instance().setIsDark(true);

    const QString previewFolder = TestEnvironment::makeTempDir();
    ASSERT_TRUE(PreviewPage::buildPage(*note, QUrl::fromLocalFile(previewFolder), false, false));
    const QString preview = page(previewFolder);
    EXPECT_TRUE(preview.contains(QStringLiteral("data-sourcepos=")));
    EXPECT_TRUE(preview.contains(QStringLiteral("class=\"qelm-gap\"")));
    EXPECT_TRUE(preview.contains(QStringLiteral("<body class=\"macos darkmode\">")));
    EXPECT_TRUE(preview.contains(QStringLiteral("<img data-orientation=\"6\" class=\"quirnel-preview\" src=\"i/photo.jpg\"")));
    EXPECT_EQ(readAll(previewFolder + QStringLiteral("/i/photo.jpg")), readAll(root + QStringLiteral("/i/photo.jpg")));
    for (const char *placeholder : {"{TITLE}", "{INLINE_CSS}", "{MATH_JAX_JS}", "{QUIRNEL_APPEARANCE}", "{QUIRNEL_PLATFORM}",
                                    "{QUIRNEL_PREVIEW}", "{NOTE_BODY}", "{WEB_PATH}"})
        EXPECT_FALSE(preview.contains(QLatin1String(placeholder))) << placeholder;

    const QString printFolder = TestEnvironment::makeTempDir();
    // The same note goes to a separate folder, so nothing left by the preview can satisfy the
    // print checks. A print page keeps the gaps but has no source positions.
    ASSERT_TRUE(PreviewPage::buildPage(*note, QUrl::fromLocalFile(printFolder), false, true));
    const QString print = page(printFolder);
    EXPECT_FALSE(print.contains(QStringLiteral("data-sourcepos=")));
    EXPECT_TRUE(print.contains(QStringLiteral("class=\"qelm-gap\"")));
    EXPECT_TRUE(print.contains(QStringLiteral("<body class=\"macos \">")));
    EXPECT_TRUE(print.contains(QStringLiteral("<title>Trip</title>")));

    // Without page resources there is no page.
    PreviewPage::setResourceFolder(root + QStringLiteral("/none"));
    EXPECT_FALSE(PreviewPage::buildPage(*note, QUrl::fromLocalFile(printFolder), false, true));
    EXPECT_FALSE(PreviewPage::createTemporaryBundle(QStringLiteral("x"), QUrl::fromLocalFile(printFolder)));
}

TEST_F(PreviewPageFoldersTest, WebPagesZipTheNote) {
    writeFile(root + QStringLiteral("/i/photo.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 1));
    const auto flat = noteFile(QStringLiteral("Trip Plan.md"), "# Trip\n\n![p](i/photo.jpg)\n");
    const QString bundlePath = root + QStringLiteral("/Sketch.textbundle");
    writeFile(bundlePath + QStringLiteral("/assets/s.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 1));
    const auto bundle = noteFile(QStringLiteral("Sketch.textbundle"), "# Sketch\n\n![s](assets/s.jpg)\n");
    const auto locked = noteFile(QStringLiteral("Secret.md"), "# Secret\n\nharbour\n");
    // Encrypting and then unlocking leaves the note readable while its stored form is a pack. That
    // is the state the last part of this test needs.
    ASSERT_TRUE(locked->encrypt(QStringLiteral("horse")));
    ASSERT_TRUE(locked->unLock(QStringLiteral("horse")));

    struct Case {
        std::shared_ptr<Note> note;
        QString archive;
        QStringList entries;
        QString image;
    };
    // The archive's name has underscores for spaces, but the entry inside keeps the note's own
    // name: "Trip_Plan.zip" holds "Trip Plan.md". A bundle is packed with its folder entries, and
    // its image moves from "assets/s.jpg" to "i/s.jpg" in the page.
    const Case cases[] = {
        {flat, QStringLiteral("Trip_Plan.zip"), {QStringLiteral("Trip Plan.md")}, QStringLiteral("i/photo.jpg")},
        {bundle, QStringLiteral("Sketch.zip"),
         {QStringLiteral("Sketch.textbundle/"), QStringLiteral("Sketch.textbundle/assets/"),
          QStringLiteral("Sketch.textbundle/assets/s.jpg"), QStringLiteral("Sketch.textbundle/text.md")},
         QStringLiteral("i/s.jpg")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        const QString at = TestEnvironment::makeTempDir();
        ASSERT_TRUE(PreviewPage::buildPage(*c.note, QUrl::fromLocalFile(at), true, false));
        QStringList entries = ZipArchive::list(at + u'/' + c.archive);
        // Sorting makes the comparison independent of the order in which the archive was written.
        // The expected lists are therefore given in sorted order.
        entries.sort();
        EXPECT_EQ(entries, c.entries);
        const QString web = page(at);
        EXPECT_TRUE(web.contains(QStringLiteral("<html lang=\"en\" data-preview=\"false\">")));
        EXPECT_TRUE(web.contains(QStringLiteral("src=\"https://pages.example/js/page.js\"")));
        // The page refers to the image by a relative path although its scripts come from the web
        // address, so the "i" folder has to travel with the page.
        EXPECT_TRUE(web.contains(QStringLiteral("class=\"quirnel-preview\" src=\"") + c.image + u'"'));
        EXPECT_TRUE(web.contains(QStringLiteral("class=\"share-button\" href=\"") + c.archive + u'"'));
        EXPECT_FALSE(web.contains(QStringLiteral("data-sourcepos=")));
    }

    // The unlocked pack's ZIP holds its unlocked bundle, never the pack.
    const QString at = TestEnvironment::makeTempDir();
    ASSERT_TRUE(PreviewPage::buildPage(*locked, QUrl::fromLocalFile(at), true, false));
    const QStringList entries = ZipArchive::list(at + QStringLiteral("/Secret.zip"));
    ASSERT_FALSE(entries.isEmpty());
    // Takes the first part of the first entry as the bundle's folder: "X/text.md" gives "X/". The
    // bundle's actual name is left open; what counts is that the entries share one top folder with
    // text.md in it.
    const QString top = entries.first().section(u'/', 0, 0) + u'/';
    for (const QString &entry : entries)
        EXPECT_TRUE(entry.startsWith(top)) << entry.toStdString();
    EXPECT_TRUE(entries.contains(top + QStringLiteral("text.md")));
    EXPECT_TRUE(page(at).contains(QStringLiteral("harbour")));
}

TEST_F(PreviewPageFoldersTest, OwnServerWithoutAddressGivesAPreviewLikePage) {
    writeFile(root + QStringLiteral("/i/photo.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 1));
    const auto note = noteFile(QStringLiteral("Trip.md"), "# Trip\n\n![p](i/photo.jpg)\n");
    UserDefaultsManagement::setCustomWebServer(true);
    // With the custom server on and no address there is nowhere to load scripts from, so the page
    // falls back to relative paths and data-preview="true" even though a web page was asked for.
    UserDefaultsManagement::setSftpWeb(std::nullopt);
    UserDefaultsManagement::setCodeTheme(EditorTheme::github);
    UserDataService::instance().setIsDark(true);

    const QString at = TestEnvironment::makeTempDir();
    ASSERT_TRUE(PreviewPage::buildPage(*note, QUrl::fromLocalFile(at), true, false));
    const QString web = page(at);
    EXPECT_TRUE(web.contains(QStringLiteral("data-preview=\"true\"")));
    EXPECT_TRUE(web.contains(QStringLiteral("src=\"js/page.js\"")));
    EXPECT_FALSE(web.contains(QStringLiteral("<footer>")));
    // The page differs from a real preview here: the body gets no "darkmode" class although dark
    // appearance is on, while the code colours below do turn dark.
    EXPECT_TRUE(web.contains(QStringLiteral("<body class=\"macos \">")));
    // The code theme follows the appearance, as in a preview.
    EXPECT_TRUE(web.contains(QStringLiteral(".hljs-keyword{color:#ff7b72}")));
    // The fallback changes how the page finds its resources, not what goes with it: the ZIP is
    // still made.
    EXPECT_EQ(ZipArchive::list(at + QStringLiteral("/Trip.zip")), QStringList{QStringLiteral("Trip.md")});
    EXPECT_TRUE(web.contains(QStringLiteral("class=\"quirnel-preview\" src=\"i/photo.jpg\"")));

    // Building again into the same folder shows that the address is read at each build and that
    // index.html is replaced. The script now comes from the own server.
    UserDefaultsManagement::setSftpWeb(QStringLiteral("https://own.example/notes"));
    ASSERT_TRUE(PreviewPage::buildPage(*note, QUrl::fromLocalFile(at), true, false));
    EXPECT_TRUE(page(at).contains(QStringLiteral("src=\"https://own.example/notes/js/page.js\"")));
}

} // namespace
