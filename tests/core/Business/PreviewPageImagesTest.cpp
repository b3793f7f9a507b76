/*
 * Exercises how PreviewPage turns the image tags of a rendered note into the tags of a preview or
 * web page, and which files reach the page folder on the way. Each test starts from a small tree
 * on disk, feeds HTML through loadImages or loadAttachments, then compares the returned text and
 * reads back the copied bytes. The two passes also run in sequence: attachments become placards or
 * lose their source first, and the images pass must still find the pictures that follow. Tests
 * that use links put files outside the notes folder, to show that nothing is read from or written
 * to such places. The main editor provider is shared static state of PreviewPage, so it is set
 * before and cleared after each test.
 */
#include "core/Business/MarkdownRendering.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// A folder of notes with images and files, a page folder beside it, and the user's own image
// "victim.jpg" in the folder above both, which an escaping address would reach.
class PreviewPageImagesTest : public ::testing::Test {
protected:
    // The pictures are stored 8 wide and 4 high and differ in their orientation value, so the
    // value in a rewritten tag tells which file was read. The "&" and the quotation mark in two
    // names force both URL decoding and HTML escaping.
    void SetUp() override {
        root = TestEnvironment::makeTempDir(QStringLiteral("images"));
        folder = std::make_shared<Project>(QUrl::fromLocalFile(root + QStringLiteral("/notes")));
        notes = root + QStringLiteral("/notes");
        page = root + QStringLiteral("/page");
        writeFile(notes + QStringLiteral("/i/photo 1.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 6));
        writeFile(notes + QStringLiteral("/i/plain.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 1));
        writeFile(notes + QStringLiteral("/i/a&b.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 3));
        writeFile(notes + QStringLiteral("/i/q\"x.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 8));
        writeFile(notes + QStringLiteral("/files/doc.pdf"), QByteArray(2048, 'p'));
        writeFile(notes + QStringLiteral("/files/a\"b.pdf"), QByteArray(10, 'p'));
        writeFile(notes + QStringLiteral("/files/clip.mp4"), QByteArray(10, 'v'));
        writeFile(root + QStringLiteral("/victim.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 2));
        writeFile(root + QStringLiteral("/secret.pdf"), QByteArray(10, 's'));
        // loadAttachments changes nothing without a main editor, so one is supplied here;
        // FilePlacards takes it away again to show that.
        PreviewPage::setMainEditorProvider([] { return std::optional<double>(10); });
    }
    // The provider outlives the fixture, so leaving it set would give later tests in the same
    // process an editor they did not ask for.
    void TearDown() override { PreviewPage::setMainEditorProvider({}); }

    // Writes the same n.md on each call but returns a new Note, so two notes from one test can
    // hold different attachments. With an empty list setAttachments is not called at all, and the
    // note keeps what its construction gave it.
    std::shared_ptr<Note> flatNote(const QList<QUrl> &attachments = {}) {
        writeFile(notes + QStringLiteral("/n.md"), "text");
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(notes + QStringLiteral("/n.md")), folder);
        if (!attachments.isEmpty())
            note->setAttachments(attachments);
        return note;
    }
    // Uses the notes folder as the base for addresses and the page folder as the target of copies.
    // Tests that need another base, or the later arguments of loadImages, call it directly.
    QString images(const QString &html, bool web) {
        return PreviewPage::loadImages(QUrl::fromLocalFile(notes), html, QUrl::fromLocalFile(page), web);
    }

    // Local paths without a trailing slash; the tests append "/..." to them.
    QString root, notes, page;
    std::shared_ptr<Project> folder;
};

TEST_F(PreviewPageImagesTest, LocalImagesAreCopiedAndRewritten) {
    struct Case {
        const char *tag;
        const char *preview; // nullptr: the tag stays as it is in both modes
        // Differs from the preview tag only where the address needs escaping: the web page has the
        // decoded file name, so "photo%201.jpg" becomes "photo 1.jpg".
        const char *web;
        const char *copy;    // the copy in the page folder, if any
    };
    // The ratio is that of the picture as drawn: values 6 and 8 turn 8 by 4 into "4 / 8", while 3
    // is a half turn and leaves "8 / 4". A missing file gets the class and orientation 0 but no
    // ratio, since there are no dimensions to read. The last four tags, a web address, a PDF and
    // two paths that climb out of the notes, must come back unchanged.
    const Case cases[] = {
        {"<img src=\"i/photo%201.jpg\" alt=\"p\" />",
         "<img data-orientation=\"6\" class=\"quirnel-preview\" src=\"i/photo%201.jpg\" style=\"aspect-ratio: auto 4 / 8\" alt=\"p\" />",
         "<img data-orientation=\"6\" class=\"quirnel-preview\" src=\"i/photo 1.jpg\" style=\"aspect-ratio: auto 4 / 8\" alt=\"p\" />",
         "i/photo 1.jpg"},
        {"<img src=\"/i/plain.jpg\" alt=\"\" />",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/plain.jpg\" style=\"aspect-ratio: auto 8 / 4\" alt=\"\" />",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/plain.jpg\" style=\"aspect-ratio: auto 8 / 4\" alt=\"\" />",
         "i/plain.jpg"},
        // The renderer writes "&" as a character reference; the file has the character.
        {"<img src=\"i/a&amp;b.jpg\" alt=\"\" />",
         "<img data-orientation=\"3\" class=\"quirnel-preview\" src=\"i/a&amp;b.jpg\" style=\"aspect-ratio: auto 8 / 4\" alt=\"\" />",
         "<img data-orientation=\"3\" class=\"quirnel-preview\" src=\"i/a&amp;b.jpg\" style=\"aspect-ratio: auto 8 / 4\" alt=\"\" />",
         "i/a&b.jpg"},
        // A quotation mark in a file name stays inside the attribute.
        {"<img src=\"i/q%22x.jpg\" alt=\"\" />",
         "<img data-orientation=\"8\" class=\"quirnel-preview\" src=\"i/q%22x.jpg\" style=\"aspect-ratio: auto 4 / 8\" alt=\"\" />",
         "<img data-orientation=\"8\" class=\"quirnel-preview\" src=\"i/q&quot;x.jpg\" style=\"aspect-ratio: auto 4 / 8\" alt=\"\" />",
         "i/q\"x.jpg"},
        // Raw HTML keeps what stands before its source.
        {"<img width=\"90\" src=\"i/plain.jpg\">",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" width=\"90\" src=\"i/plain.jpg\" style=\"aspect-ratio: auto 8 / 4\">",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" width=\"90\" src=\"i/plain.jpg\" style=\"aspect-ratio: auto 8 / 4\">",
         "i/plain.jpg"},
        // A tag with a style of its own keeps it alone.
        {"<img src=\"i/plain.jpg\" style=\"width: 10px\">",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/plain.jpg\" style=\"width: 10px\">",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/plain.jpg\" style=\"width: 10px\">", "i/plain.jpg"},
        {"<img src=\"i/missing.jpg\" alt=\"\" />", "<img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/missing.jpg\" alt=\"\" />",
         "<img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/missing.jpg\" alt=\"\" />", nullptr},
        {"<img src=\"https://x.org/a.jpg\" alt=\"\" />", nullptr, nullptr, nullptr},
        {"<img src=\"files/doc.pdf\" alt=\"\" />", nullptr, nullptr, nullptr},
        {"<img src=\"../victim.jpg\" alt=\"\" />", nullptr, nullptr, nullptr},
        {"<img src=\"i/../../victim.jpg\" alt=\"\" />", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        for (const bool web : {false, true}) {
            SCOPED_TRACE(std::string(c.tag) + (web ? " (web)" : " (preview)"));
            // Without this the copy of the previous case or mode would still be there, and the
            // count of copied files below would no longer speak for this run alone.
            QDir(page).removeRecursively();
            const QString tag = QString::fromUtf8(c.tag);
            // The tag stands twice in one paragraph, so a pass that rewrites just the first match,
            // or rewrites one tag twice, fails the comparison.
            const QString html = QStringLiteral("<p>") + tag + QStringLiteral(" and ") + tag + QStringLiteral("</p>\n");
            const char *expected = web ? c.web : c.preview;
            // An untouched case expects its own input back, so the same comparison serves both
            // kinds.
            const QString rewritten = expected ? QString::fromUtf8(expected) : tag;
            EXPECT_EQ(images(html, web), QStringLiteral("<p>") + rewritten + QStringLiteral(" and ") + rewritten +
                                             QStringLiteral("</p>\n"));
            // Byte equality shows that the orientation was only reported in the tag: the picture
            // itself is neither turned nor encoded again.
            if (c.copy) {
                EXPECT_EQ(readAll(page + u'/' + QString::fromUtf8(c.copy)), readAll(notes + u'/' + QString::fromUtf8(c.copy)));
            }
            // Listing a folder that does not exist gives an empty list, so cases without a copy
            // need no branch of their own. For the others the count is 1, although the tag stood
            // twice.
            const QStringList copied = QDir(page + QStringLiteral("/i")).entryList(QDir::Files);
            EXPECT_EQ(copied.size(), c.copy ? 1 : 0) << copied.join(u',').toStdString();
        }
    }
    // Nothing outside the page folder was written or removed.
    EXPECT_EQ(readAll(root + QStringLiteral("/victim.jpg")), MediaFixtures::jpegWithOrientation(QSize(8, 4), 2));
    // The page folder is dropped from the listing because it may or may not exist after the last
    // case, which copies nothing. What remains must be exactly what SetUp created.
    QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    left.removeAll(QStringLiteral("page"));
    EXPECT_EQ(left, QStringList({QStringLiteral("notes"), QStringLiteral("secret.pdf"), QStringLiteral("victim.jpg")}));
}

// The live preview writes its page first and copies its pictures after: the same tags, and
// once copied the same files, as copying at once; nothing from outside the notes is listed.
TEST_F(PreviewPageImagesTest, CopiesListedForLaterEndAsTheCopiesMadeAtOnce) {
    const QString outside = root + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/a.jpg"), "outside image");
    // The link's own path lies inside the notes while its file does not, so checking the path as
    // text would let it through.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/a.jpg"), notes + QStringLiteral("/i/out.jpg")));
    // Seven tags, of which three should lead to a copy, and two of those name plain.jpg, once with
    // a leading slash and once without.
    const QString html = QStringLiteral(
        "<img src=\"i/photo%201.jpg\" /><img src=\"/i/plain.jpg\" /><img src=\"i/plain.jpg\" alt=\"again\" />"
        "<img src=\"i/missing.jpg\" /><img src=\"../victim.jpg\" /><img src=\"i/out.jpg\" />"
        "<img src=\"https://x.org/a.jpg\" />");
    // Describes a page's pictures as sorted "name=hash" entries, so two runs can be compared by
    // name and content in one step. qHash keeps its seed within a process, which makes the hashes
    // comparable here.
    const auto files = [](const QString &folder) {
        QStringList found;
        for (const QString &name : QDir(folder + QStringLiteral("/i")).entryList(QDir::Files, QDir::Name))
            found << name + u'=' + QString::number(qHash(readAll(folder + QStringLiteral("/i/") + name)));
        return found;
    };
    const QString atOnce = PreviewPage::loadImages(QUrl::fromLocalFile(notes), html, QUrl::fromLocalFile(page), false, true);
    const QStringList copiedAtOnce = files(page);
    // The two files are "photo 1.jpg" and "plain.jpg". This must hold before going on, since two
    // empty lists would also be equal at the end.
    ASSERT_EQ(copiedAtOnce.size(), 2);
    // The second pass has to start from an empty page; otherwise the copies of the first would
    // pass for copies made from the list.
    QDir(page).removeRecursively();

    QList<PreviewPage::ImageCopy> later;
    // Passing the list defers the file work: the returned HTML is the same, and each needed copy
    // is recorded in it instead of being made.
    EXPECT_EQ(PreviewPage::loadImages(QUrl::fromLocalFile(notes), html, QUrl::fromLocalFile(page), false, true, &later),
              atOnce);
    EXPECT_TRUE(files(page).isEmpty());
    // Both ends of each recorded copy are checked before it is carried out. The slash in the
    // prefix matters, since a sibling such as "notes2" would also start with the bare folder name.
    for (const PreviewPage::ImageCopy &copy : later) {
        EXPECT_TRUE(copy.source.startsWith(notes + u'/')) << copy.source.toStdString();
        EXPECT_TRUE(copy.target.startsWith(page + u'/')) << copy.target.toStdString();
        PreviewPage::copyImage(copy, page);
    }
    // Equal names and hashes show that the list was complete: a picture left out of it would be
    // absent here.
    EXPECT_EQ(files(page), copiedAtOnce);
}

// Walks through the eight EXIF values with a picture stored 6 wide and 3 high. Value 5, for
// example, gives data-orientation 5 and "3 / 6"; value 1 gives data-orientation 0 and "6 / 3".
TEST_F(PreviewPageImagesTest, OrientationOfEachExifValue) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Each value has its own file name, so no result can come from a copy or a reading made
        // for an earlier value.
        writeFile(notes + QStringLiteral("/i/o%1.jpg").arg(orientation),
                  MediaFixtures::jpegWithOrientation(QSize(6, 3), orientation));
        const QString html = images(QStringLiteral("<img src=\"i/o%1.jpg\" />").arg(orientation), false);
        // Upright reads as 0 whether or not the file says so; the proportions are the picture's
        // as drawn, turned by a quarter for 5 to 8.
        const QString ratio = orientation >= 5 ? QStringLiteral("3 / 6") : QStringLiteral("6 / 3");
        EXPECT_TRUE(html.startsWith(QStringLiteral("<img data-orientation=\"%1\"").arg(orientation == 1 ? 0 : orientation)))
            << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral(" style=\"aspect-ratio: auto %1\"").arg(ratio))) << html.toStdString();
    }
    // A file with a picture's extension but no picture inside is still treated as an image, with
    // the upright orientation as its fallback.
    writeFile(notes + QStringLiteral("/i/bad.jpg"), "not a picture");
    EXPECT_TRUE(images(QStringLiteral("<img src=\"i/bad.jpg\" />"), false).startsWith(QStringLiteral("<img data-orientation=\"0\"")));
}

// Pages of one note come one after another while the user types: each must show the image as
// it is now, copied again when it changed or its copy went.
TEST_F(PreviewPageImagesTest, AnImageCopiedBeforeIsCopiedAgainOnlyWhenNeeded) {
    const QString tag = QStringLiteral("<img src=\"i/plain.jpg\" />");
    const QString copy = page + QStringLiteral("/i/plain.jpg");
    EXPECT_TRUE(images(tag, false).startsWith(QStringLiteral("<img data-orientation=\"0\"")));
    EXPECT_EQ(readAll(copy), MediaFixtures::jpegWithOrientation(QSize(8, 4), 1));

    // Size and orientation both change, so neither the old bytes nor an orientation remembered
    // from the first pass can satisfy the checks.
    writeFile(notes + QStringLiteral("/i/plain.jpg"), MediaFixtures::jpegWithOrientation(QSize(16, 8), 6));
    EXPECT_TRUE(images(tag, false).startsWith(QStringLiteral("<img data-orientation=\"6\""))) << "the new file's orientation";
    EXPECT_EQ(readAll(copy), MediaFixtures::jpegWithOrientation(QSize(16, 8), 6));

    // The source is now unchanged since the last pass, so remembering that it was copied is not
    // enough: the pass must also notice that the target is absent.
    ASSERT_TRUE(QFile::remove(copy));
    images(tag, false);
    EXPECT_EQ(readAll(copy), MediaFixtures::jpegWithOrientation(QSize(16, 8), 6));
}

// In a text bundle the note is a folder, and its picture addresses are relative to that folder,
// not to the project around it.
TEST_F(PreviewPageImagesTest, TextBundleAssets) {
    const QString bundle = notes + QStringLiteral("/B.textbundle");
    writeFile(bundle + QStringLiteral("/text.md"), "![b](assets/b.jpg)\n");
    writeFile(bundle + QStringLiteral("/assets/b.jpg"), MediaFixtures::jpegWithOrientation(QSize(8, 4), 1));
    const auto note = std::make_shared<Note>(QUrl::fromLocalFile(bundle), folder);
    ASSERT_TRUE(note->isTextBundle());
    // The base comes from the note, and it must be the bundle: resolved against the notes folder,
    // "assets/b.jpg" would name a file that does not exist.
    const QUrl imagesFolder = PreviewPage::imagesFolder(*note);
    EXPECT_EQ(imagesFolder.toLocalFile(), bundle);

    // The HTML comes from the real renderer here, so the test also covers that its output has the
    // form loadImages looks for.
    const QString html = *renderMarkdownHTML(QStringLiteral("![b](assets/b.jpg)"), false, false);
    // A preview page keeps the address as the note has it, folder included, and the copy goes to
    // the same relative place.
    EXPECT_TRUE(PreviewPage::loadImages(imagesFolder, html, QUrl::fromLocalFile(page), false)
                    .contains(QStringLiteral("class=\"quirnel-preview\" src=\"assets/b.jpg\"")));
    EXPECT_EQ(readAll(page + QStringLiteral("/assets/b.jpg")), readAll(bundle + QStringLiteral("/assets/b.jpg")));
    // On a web page the picture moves to the "i" folder under its bare file name, so
    // "assets/b.jpg" is addressed as "i/b.jpg".
    EXPECT_TRUE(PreviewPage::loadImages(imagesFolder, html, QUrl::fromLocalFile(page), true)
                    .contains(QStringLiteral("class=\"quirnel-preview\" src=\"i/b.jpg\"")));
}

TEST_F(PreviewPageImagesTest, CopiesNeverGoThroughLinks) {
    // A link inside the page folder (as "js/mathjax" is) must not lead a copy or a removal out.
    const QString elsewhere = root + QStringLiteral("/elsewhere");
    writeFile(elsewhere + QStringLiteral("/plain.jpg"), "keep");
    // The page folder has to exist before a link can be made inside it.
    QDir().mkpath(page);
    // Through this link the copy's usual place, page/i/plain.jpg, is the file
    // "elsewhere/plain.jpg". Writing there, or removing an old copy first, would destroy its
    // content.
    ASSERT_TRUE(QFile::link(elsewhere, page + QStringLiteral("/i")));
    images(QStringLiteral("<img src=\"i/plain.jpg\" />"), false);
    EXPECT_EQ(readAll(elsewhere + QStringLiteral("/plain.jpg")), QByteArray("keep"));

    // A copy whose place is the image itself (the page folder is the note's folder) keeps it.
    const QByteArray original = readAll(notes + QStringLiteral("/i/plain.jpg"));
    // Source and target are now one file. A copy that began by removing its target would lose the
    // picture, so the bytes are compared with those read beforehand.
    PreviewPage::loadImages(QUrl::fromLocalFile(notes), QStringLiteral("<img src=\"i/plain.jpg\" />"),
                            QUrl::fromLocalFile(notes), false);
    EXPECT_EQ(readAll(notes + QStringLiteral("/i/plain.jpg")), original);
}

// A note folder that came by git pull or import may link anywhere: only a link that stays inside
// the folder brings its file into the page; the others are tags without a copy.
TEST_F(PreviewPageImagesTest, LinksCopyOnlyWhatLiesInsideTheNotesFolder) {
    const QString outside = root + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/id_rsa"), "outside secret");
    writeFile(outside + QStringLiteral("/a.jpg"), "outside image");
    // The link is a path below the notes folder, and the target is what it points to. Besides
    // links that lead outside there is one to a file that does not exist and one that points to
    // itself, neither of which can be resolved to a file.
    const struct {
        const char *link;
        QString target;
        bool copied;
    } cases[] = {
        {"i/evil.png", outside + QStringLiteral("/id_rsa"), false},
        {"i/same.jpg", notes + QStringLiteral("/i/plain.jpg"), true},
        {"i/gone.png", root + QStringLiteral("/nowhere.png"), false},
        {"i/loop.png", notes + QStringLiteral("/i/loop.png"), false},
        {"pics", outside, false}, // a linked folder: "pics/a.jpg" lies outside
    };
    // Taken before any link is made, as the expected content of the one copy that is allowed.
    const QByteArray plain = readAll(notes + QStringLiteral("/i/plain.jpg"));
    for (const auto &c : cases) {
        ASSERT_TRUE(QFile::link(c.target, notes + u'/' + QString::fromUtf8(c.link))) << c.link;
        // "pics" links a folder and not a picture, so its address goes one step further: the last
        // part is an ordinary file, and the link is hidden in the middle of the path.
        const QString address = QString::fromUtf8(c.link) + (QString::fromUtf8(c.link) == QStringLiteral("pics")
                                                                  ? QStringLiteral("/a.jpg") : QString());
        const QString html = images(QStringLiteral("<img src=\"") + address + QStringLiteral("\" />"), false);
        // The address survives whether or not the file was copied, so a refused link shows up as a
        // picture that fails to load, not as a changed tag.
        EXPECT_TRUE(html.contains(QStringLiteral("src=\"") + address)) << c.link;
        const QString copy = page + u'/' + address;
        if (c.copied) {
            EXPECT_EQ(readAll(copy), plain) << c.link;
        } else {
            // exists() follows links and answers false for one whose target is gone, so a link
            // carried into the page as it stands needs the second test to be noticed.
            EXPECT_FALSE(QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) << c.link;
        }
    }
}

TEST_F(PreviewPageImagesTest, FilePlacards) {
    const QString pdf = notes + QStringLiteral("/files/doc.pdf");
    // Just the PDF is attached to the note. The video, the web address and the file above the
    // folder appear in the HTML alone.
    const auto note = flatNote({QUrl::fromLocalFile(pdf)});
    const QString html = QStringLiteral("<p><img src=\"files/doc.pdf\" alt=\"doc\" /> <img src=\"i/plain.jpg\" alt=\"\" /></p>\n"
                                        "<p><img src=\"files/clip.mp4\" alt=\"\" /> <img src=\"https://x.org/f.pdf\" alt=\"\" />"
                                        " <img src=\"../secret.pdf\" alt=\"\" /></p>\n");
    // From the space before the second tag to the end, which is everything the pass must leave
    // alone. Comparing it as one piece also catches a lost space or line break.
    const QString untouched = html.mid(html.indexOf(QStringLiteral(" <img src=\"i/plain.jpg\"")));

    const QString preview = PreviewPage::loadAttachments(html, *note, true);
    // The placard replaces the source with an embedded picture, keeps the alt text, and carries
    // the file's path in data-url. The captures pick out the path and the Base64 data.
    const QRegularExpressionMatch placard =
        QRegularExpression(QStringLiteral("^<p><img class=\"attachment\" data-url=\"([^\"]*)\" src=\"data:image;base64,([^\"]+)\" alt=\"doc\" />"))
            .match(preview);
    ASSERT_TRUE(placard.hasMatch()) << preview.left(200).toStdString();
    EXPECT_EQ(placard.captured(1), pdf);
    // Naming the format makes decoding fail for data that is not a JPEG, so the null check below
    // covers the encoding as well as the Base64 text.
    const QImage picture = QImage::fromData(QByteArray::fromBase64(placard.captured(2).toLatin1()), "JPEG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), picture.height());
    // Images, videos, web addresses and files outside the folder keep their tags.
    EXPECT_TRUE(preview.endsWith(untouched));

    // Print and web pages drop the source; the image after it on the line is still found.
    const QString print = PreviewPage::loadAttachments(html, *note, false);
    // The two spaces after "img" are those on either side of the removed source.
    EXPECT_EQ(print, QStringLiteral("<p><img  alt=\"doc\" />") + untouched);
    // The output of one pass is the input of the next. A tag without a source now stands first,
    // and the image search must not stop at it or reach across it to the next tag's source.
    EXPECT_TRUE(images(print, false).startsWith(
        QStringLiteral("<p><img  alt=\"doc\" /> <img data-orientation=\"0\" class=\"quirnel-preview\" src=\"i/plain.jpg\"")));

    // The address has the quotation mark as %22, the file name has the character, and data-url
    // needs it as &quot; or the attribute would end after "a".
    const auto quoted = flatNote({QUrl::fromLocalFile(notes + QStringLiteral("/files/a\"b.pdf"))});
    EXPECT_TRUE(PreviewPage::loadAttachments(QStringLiteral("<img src=\"files/a%22b.pdf\" />"), *quoted, true)
                    .startsWith(QStringLiteral("<img class=\"attachment\" data-url=\"%1/files/a&quot;b.pdf\" src=").arg(notes)));

    // Without a main editor, or without attachments, nothing changes.
    PreviewPage::setMainEditorProvider({});
    // Three reasons for no change, tried one at a time: first no provider at all.
    EXPECT_EQ(PreviewPage::loadAttachments(html, *note, true), html);
    // Next a provider that is there but has no editor to report, so the empty optional must be
    // told apart from a number.
    PreviewPage::setMainEditorProvider([] { return std::optional<double>(); });
    EXPECT_EQ(PreviewPage::loadAttachments(html, *note, true), html);
    // Zero is a value, so an editor counts as present here, and the empty attachment list alone
    // has to explain the unchanged HTML.
    PreviewPage::setMainEditorProvider([] { return std::optional<double>(0); });
    EXPECT_EQ(PreviewPage::loadAttachments(html, *flatNote(), true), html);
}

} // namespace
