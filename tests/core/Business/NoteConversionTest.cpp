/*
 * Converts notes between a flat file in a folder and a TextBundle directory, in both directions,
 * and compares names, links and bytes on disk. A test lays out files in the fixture's registered
 * folder, makes a note over them, calls convertContainer and reads the folder again. Attachments
 * move along with the text, so its links change between `i/` or `files/` and `assets/`. Taken
 * names, an image shared with another note and a bundle without its info file are the special
 * cases.
 */
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// The length is explicit: 8 signature bytes plus 11 for "image bytes" make 19.
const QByteArray image("\x89PNG\r\n\x1a\nimage bytes", 19);
const QByteArray document("%PDF-1.4 document bytes");

class NoteConversion : public testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
        UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false);
    }

    std::shared_ptr<Note> noteFile(const char *name, const QByteArray &text) {
        return registeredNoteFile(folder, QString::fromUtf8(name), text);
    }

    // `root` is computed from `folder`, and members are initialised in declaration order, so
    // `folder` has to stay first.
    std::shared_ptr<Project> folder = registeredFolder();
    QString root = folder->url.toLocalFile();
};

} // namespace

TEST_F(NoteConversion, FlatToBundleAndBackByteForByte) {
    // The photo is linked twice, so both links must change although the file moves once. The PDF's
    // link is percent-encoded while its name on disk has a real space, so the file is looked up by
    // the decoded name and the link is written encoded again.
    const QByteArray text = "# Trip\n\n![photo](i/photo.png)\n\nPlan: ![plan](files/my%20plan.pdf) and again "
                            "![photo](i/photo.png)\n- [ ] pack\n- [x] book\n";
    writeFile(root + QStringLiteral("/i/photo.png"), image);
    writeFile(root + QStringLiteral("/files/my plan.pdf"), document);
    const auto note = noteFile("Trip.md", text);

    note->convertContainer(NoteContainer::textBundleV2);
    const QString bundle = root + QStringLiteral("/Trip.textbundle");
    EXPECT_EQ(note->url(), QUrl::fromLocalFile(bundle));
    EXPECT_EQ(note->container(), NoteContainer::textBundleV2);
    EXPECT_EQ(note->originalExtension(), QStringLiteral("md"));
    EXPECT_EQ(entries(bundle), (QStringList{QStringLiteral("assets"), QStringLiteral("info.json"), QStringLiteral("text.md")}));
    EXPECT_TRUE(readAll(bundle + QStringLiteral("/info.json")).contains("\"flatExtension\" : \"md\""));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.md")),
              "# Trip\n\n![photo](assets/photo.png)\n\nPlan: ![plan](assets/my%20plan.pdf) and again "
              "![photo](assets/photo.png)\n- [ ] pack\n- [x] book\n");
    EXPECT_EQ(readAll(bundle + QStringLiteral("/assets/photo.png")), image);
    EXPECT_EQ(readAll(bundle + QStringLiteral("/assets/my plan.pdf")), document);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Trip.md")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/i/photo.png")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/files/my plan.pdf")));
    // An empty list has to stop the test here, because first() may not be called on one.
    ASSERT_FALSE(note->getImagesFromContent().isEmpty());
    EXPECT_EQ(note->getImagesFromContent().first(), QUrl::fromLocalFile(bundle + QStringLiteral("/assets/photo.png")));

    // Both attachments lay side by side in `assets`, yet the image must return to `i/` and the PDF
    // to `files/`, or the text would differ from the original.
    note->convertContainer(NoteContainer::none);
    EXPECT_EQ(note->url(), appendingUrl(folder->url, "Trip.md"));
    EXPECT_EQ(note->container(), NoteContainer::none);
    EXPECT_EQ(readAll(root + QStringLiteral("/Trip.md")), text);
    EXPECT_EQ(readAll(root + QStringLiteral("/i/photo.png")), image);
    EXPECT_EQ(readAll(root + QStringLiteral("/files/my plan.pdf")), document);
    EXPECT_FALSE(QFileInfo::exists(bundle));
}

// Another note still links the image: the bundle gets a copy and the original stays.
TEST_F(NoteConversion, SharedAttachmentStaysForTheOtherNote) {
    writeFile(root + QStringLiteral("/i/shared.png"), image);
    const auto note = noteFile("Mine.md", "![](i/shared.png)");
    // The other note has to be there before the conversion, since its link is what makes the image
    // shared.
    noteFile("Theirs.md", "![](i/shared.png)");
    note->convertContainer(NoteContainer::textBundleV2);
    EXPECT_EQ(readAll(root + QStringLiteral("/Mine.textbundle/assets/shared.png")), image);
    EXPECT_EQ(readAll(root + QStringLiteral("/i/shared.png")), image);
}

TEST_F(NoteConversion, BackToAFlatFileOfItsOwnExtensionUnderFreeNames) {
    const QString bundle = root + QStringLiteral("/Old.textbundle");
    writeFile(bundle + QStringLiteral("/info.json"),
              "{\"version\": 2, \"type\": \"net.daringfireball.markdown\", \"flatExtension\": \"txt\"}");
    writeFile(bundle + QStringLiteral("/text.md"), "see ![](assets/taken.png)");
    writeFile(bundle + QStringLiteral("/assets/taken.png"), image);
    // Both target names are taken in advance, so the note has to become `Old 2.txt` and its image
    // needs a name other than `taken.png`.
    writeFile(root + QStringLiteral("/i/taken.png"), "someone else's");
    writeFile(root + QStringLiteral("/Old.txt"), "another note");
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(bundle), folder);
    note->load(true);

    note->convertContainer(NoteContainer::none);
    EXPECT_EQ(note->url(), appendingUrl(folder->url, "Old 2.txt"));
    EXPECT_EQ(readAll(root + QStringLiteral("/Old.txt")), "another note");
    EXPECT_EQ(readAll(root + QStringLiteral("/i/taken.png")), "someone else's");
    const QByteArray written = readAll(root + QStringLiteral("/Old 2.txt"));
    ASSERT_TRUE(written.startsWith("see ![](i/") && written.endsWith(".png)")) << written.toStdString();
    // The prefix `see ![](i/` has 10 characters and the closing bracket is 1 more. For `see
    // ![](i/taken.png)`, 20 characters long, mid(10, 9) would give `taken.png`.
    const QString freeName = QString::fromUtf8(written.mid(10, written.size() - 11));
    EXPECT_NE(freeName, QStringLiteral("taken.png"));
    EXPECT_EQ(readAll(root + QStringLiteral("/i/") + freeName), image);
    EXPECT_FALSE(QFileInfo::exists(bundle));
}

TEST_F(NoteConversion, BundleWithoutReadableInfoStays) {
    const QString bundle = root + QStringLiteral("/Odd.textbundle");
    // With no info.json there is no `flatExtension` to go back to, so the conversion must leave
    // the address, the file and the loaded text alone.
    writeFile(bundle + QStringLiteral("/text.md"), "odd");
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(bundle), folder);
    note->load(true);
    note->convertContainer(NoteContainer::none);
    EXPECT_EQ(note->url(), QUrl::fromLocalFile(bundle));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.md")), "odd");
    EXPECT_EQ(note->content().string(), QStringLiteral("odd"));
}
