/*
 * Checks where the attachments of a note are stored and which Markdown link leads to them. A flat
 * note keeps images in "i" and other files in "files" beside it, while a text bundle keeps both in
 * its own "assets" folder. The tests save, append or move attachments on real files, then compare
 * the returned link or note text with the bytes on disk. A name that is taken is replaced by a
 * generated one, so files already there survive. When a note moves to another folder, images that
 * another note still links to are copied and the rest are moved.
 */
#include "core/Business/ImagesProcessor.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/UrlExtensions.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// The 8-byte PNG signature and four filler bytes. That is no complete image, but enough where only
// the first bytes are looked at.
const QByteArray pngBytes("\x89PNG\r\n\x1a\n0000", 12);

// The pattern is anchored only at the start, so the length has to rule out anything extra: 36
// characters, plus a dot and the extension if there is one. For "png" that makes 40.
bool isUuidName(const QString &name, const QString &ext) {
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    return uuid.match(name).hasMatch() && name.size() == 36 + (ext.isEmpty() ? 0 : 1 + ext.size())
        && (ext.isEmpty() || name.endsWith(u'.' + ext));
}

class NoteAttachmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = registeredFolder();
        base = folder->url.toLocalFile();
    }
    // A text bundle is a folder, so its text goes into text.md inside it; for a flat note the name
    // is the file itself. The note is loaded after the file is written and then added to the
    // shared storage, where it is known beside the other notes.
    std::shared_ptr<Note> note(const QString &name, const QByteArray &text = {}) {
        writeFile(base + u'/' + name + (name.endsWith(QStringLiteral(".textbundle")) ? QStringLiteral("/text.md") : QString()),
                  text);
        auto made = std::make_shared<Note>(QUrl::fromLocalFile(base + u'/' + name), folder);
        made->load(false);
        made->loadPreviewInfo();
        Storage::shared().add(made);
        return made;
    }
    std::shared_ptr<Project> folder;
    QString base;
};

TEST_F(NoteAttachmentsTest, PastedBytesWithoutNameOrExtension) {
    const auto bundle = note(QStringLiteral("Bundle.textbundle"));
    const auto path = ImagesProcessor::writeFile(pngBytes, std::nullopt, *bundle);
    ASSERT_TRUE(path);
    ASSERT_TRUE(path->startsWith(QStringLiteral("assets/")));
    // Skips the seven characters of "assets/".
    EXPECT_TRUE(isUuidName(path->mid(7), QStringLiteral("png"))) << path->toStdString();
    EXPECT_EQ(readAll(base + QStringLiteral("/Bundle.textbundle/") + *path), pngBytes);

    const auto flat = note(QStringLiteral("Flat.md"));
    const auto flatPath = ImagesProcessor::writeFile(pngBytes, std::nullopt, *flat);
    ASSERT_TRUE(flatPath);
    ASSERT_TRUE(flatPath->startsWith(QStringLiteral("i/")));
    // In a flat note the generated name ends in jpg even for these PNG bytes. The content itself
    // is stored unchanged.
    EXPECT_TRUE(isUuidName(flatPath->mid(2), QStringLiteral("jpg"))) << flatPath->toStdString();
    EXPECT_EQ(readAll(base + u'/' + *flatPath), pngBytes);
}

TEST_F(NoteAttachmentsTest, DroppedFilesKeepTheirNameUnlessTaken) {
    const auto flat = note(QStringLiteral("Flat.md"));
    // This path need not exist: the bytes are passed separately and only the name is taken from
    // it.
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/elsewhere/report.pdf"));
    EXPECT_EQ(ImagesProcessor::writeFile("first", source, *flat), QStringLiteral("files/report.pdf"));

    const auto second = ImagesProcessor::writeFile("second", source, *flat);
    ASSERT_TRUE(second);
    // The generated name keeps the extension, so the kind of file can still be told.
    EXPECT_TRUE(isUuidName(second->mid(6), QStringLiteral("pdf"))) << second->toStdString();
    EXPECT_EQ(readAll(base + QStringLiteral("/files/report.pdf")), QByteArray("first"));

    // A file with ".icloud" after the name also holds that name, although plan.pdf itself is not
    // there.
    writeFile(base + QStringLiteral("/files/plan.pdf.icloud"));
    const auto twin = ImagesProcessor::writeFile("x", QUrl::fromLocalFile(QStringLiteral("/a/plan.pdf")), *flat);
    ASSERT_TRUE(twin);
    EXPECT_NE(*twin, QStringLiteral("files/plan.pdf"));

    // The space is written as %20, since a bare space would break the link in Markdown.
    EXPECT_EQ(ImagesProcessor::writeFile("x", QUrl::fromLocalFile(QStringLiteral("/a/my photo.png")), *flat),
              QStringLiteral("i/my%20photo.png"));
}

TEST_F(NoteAttachmentsTest, OutsideNamesBecomePlainNames) {
    const auto flat = note(QStringLiteral("Flat.md"));
    // The leading dot goes, or the saved image would be a hidden file.
    EXPECT_EQ(ImagesProcessor::writeFile("x", QUrl::fromLocalFile(QStringLiteral("/a/.profile.png")), *flat),
              QStringLiteral("i/profile.png"));
    // Only the last part of the path becomes the name; the query after the question mark is left
    // out.
    EXPECT_EQ(ImagesProcessor::writeFile("x", QUrl(QStringLiteral("https://example.com/a/b/cat.gif?size=2")), *flat),
              QStringLiteral("i/cat.gif"));
    const auto bare = ImagesProcessor::writeFile("x", QUrl(QStringLiteral("https://example.com/")), *flat);
    ASSERT_TRUE(bare);
    // No extension in the address, so no image by name: the bytes go with the other files.
    ASSERT_TRUE(bare->startsWith(QStringLiteral("files/"))) << bare->toStdString();
    EXPECT_TRUE(isUuidName(bare->mid(6), QStringLiteral("jpg"))) << bare->toStdString();
    // An address of this scheme is refused: there is no link, and the listing below shows that no
    // file was left either.
    EXPECT_FALSE(ImagesProcessor::writeFile("x", QUrl(QStringLiteral("ftp://example.com/a.png")), *flat));
    // Hidden entries are listed too, so a file saved with its leading dot would show up here. QDir
    // sorts without regard to case, which puts "files" before "Flat.md".
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("files"), QStringLiteral("Flat.md"), QStringLiteral("i")}));

    // The folder parts are dropped, so the name cannot lead out of the folder it is meant for.
    EXPECT_EQ(flat->getFileName(folder->url, QStringLiteral("../../up.txt")), QStringLiteral("up.txt"));
    const QString generated = flat->getFileName(folder->url);
    EXPECT_TRUE(isUuidName(generated, QString())) << generated.toStdString();
    // Flat.md is already in this folder, so a generated name takes its place.
    EXPECT_TRUE(isUuidName(flat->getFileName(folder->url, QStringLiteral("Flat.md")), QStringLiteral("md")));
}

TEST_F(NoteAttachmentsTest, FailedWriteGivesNoLink) {
    const auto flat = note(QStringLiteral("Flat.md"));
    // With a plain file of that name in the way the folder "i" cannot be made. A link returned
    // here would point to nothing.
    writeFile(base + QStringLiteral("/i"), "a file where the folder should be");
    EXPECT_FALSE(ImagesProcessor::writeFile(pngBytes, std::nullopt, *flat));
}

TEST_F(NoteAttachmentsTest, AttachmentFoldersAndLinks) {
    const auto flat = note(QStringLiteral("Flat.md"));
    const auto bundle = note(QStringLiteral("Bundle.textbundle"));
    EXPECT_EQ(flat->getAttachDirectory(pngBytes).toLocalFile(), base + QStringLiteral("/i"));
    EXPECT_EQ(flat->getAttachDirectory("%PDF").toLocalFile(), base + QStringLiteral("/files"));
    EXPECT_EQ(flat->getAttachDirectory("Meeting at noon").toLocalFile(), base + QStringLiteral("/files"))
        << "text is no picture, whatever its first letter";
    // The header of a big-endian TIFF. It begins with the same letter as the text above, so the
    // first byte alone cannot decide. The length is given because the bytes contain zeros, where a
    // plain string would end.
    EXPECT_EQ(flat->getAttachDirectory(QByteArray("MM\0*\0\0\0\x08", 8)).toLocalFile(), base + QStringLiteral("/i"));
    EXPECT_EQ(bundle->getAttachDirectory("%PDF").toLocalFile(), base + QStringLiteral("/Bundle.textbundle/assets"));

    EXPECT_EQ(flat->getAttachPrefix(), QStringLiteral("i/"));
    // The ending is compared without regard to case. With no URL at all, as above, the image
    // folder is assumed.
    EXPECT_EQ(flat->getAttachPrefix(QUrl::fromLocalFile(QStringLiteral("/a/b.PNG"))), QStringLiteral("i/"));
    EXPECT_EQ(flat->getAttachPrefix(QUrl::fromLocalFile(QStringLiteral("/a/b.pdf"))), QStringLiteral("files/"));

    // A web address comes back as it is; a relative path is resolved against the place where the
    // note keeps its files.
    EXPECT_EQ(flat->getAttachmentFileUrl(QStringLiteral("https://example.com/a.png")),
              QUrl(QStringLiteral("https://example.com/a.png")));
    EXPECT_EQ(flat->getAttachmentFileUrl(QStringLiteral("i/a.png"))->toLocalFile(), base + QStringLiteral("/i/a.png"));
    EXPECT_EQ(bundle->getAttachmentFileUrl(QStringLiteral("assets/a.png"))->toLocalFile(),
              base + QStringLiteral("/Bundle.textbundle/assets/a.png"));
    EXPECT_FALSE(flat->getAttachmentFileUrl(QString()));

    // An unlocked note has two places: its file stays in the project folder while its content lies
    // in a temporary bundle. Paths under "assets" must lead into that bundle, and "i" still leads
    // to the project folder.
    const QString temporary = TestEnvironment::makeTempDir() + QStringLiteral("/Secret.textbundle");
    auto locked = std::make_shared<Note>(QUrl::fromLocalFile(base + QStringLiteral("/Secret.etp")), folder);
    locked->setDecryptedTemporarySrc(QUrl::fromLocalFile(temporary));
    locked->setContainer(NoteContainer::textBundleV2);
    EXPECT_EQ(locked->getAttachmentFileUrl(QStringLiteral("assets/a.png"))->toLocalFile(),
              temporary + QStringLiteral("/assets/a.png"));
    EXPECT_EQ(locked->getAttachmentFileUrl(QStringLiteral("i/a.png"))->toLocalFile(), base + QStringLiteral("/i/a.png"));
}

TEST_F(NoteAttachmentsTest, MovingANoteCopiesSharedImagesAndMovesItsOwn) {
    writeFile(base + QStringLiteral("/i/shared.png"), "shared");
    writeFile(base + QStringLiteral("/i/own.png"), "own");
    const auto other = note(QStringLiteral("Other.md"), "![](i/shared.png)\n");
    // own.png is linked twice. When the second link is handled the file has already been moved, so
    // it has to get the same result as the first instead of counting as missing.
    const auto moving = note(QStringLiteral("Moving.md"), "![](i/shared.png)\n![](i/own.png)\n![again](i/own.png)\n");
    ASSERT_EQ(moving->imageUrl()->size(), 3);

    const auto target = registeredFolder();
    const QString targetBase = target->url.toLocalFile();
    // A different file already has this name in the target. The shared image therefore needs a new
    // name there, and its link has to change with it.
    writeFile(targetBase + QStringLiteral("/i/shared.png"), "taken");
    // The order matters: the file and its URL are moved first, then the images, and the project is
    // changed last. While moveImages runs, the note still has its old project, the folder where
    // its images lie.
    QFile::rename(moving->url().toLocalFile(), targetBase + QStringLiteral("/Moving.md"));
    moving->setUrl(QUrl::fromLocalFile(targetBase + QStringLiteral("/Moving.md")));
    moving->moveImages(target);
    moving->setProject(target);

    // Other.md still links to this image, so it stays. own.png had no other user and is gone from
    // the old folder.
    EXPECT_EQ(readAll(base + QStringLiteral("/i/shared.png")), QByteArray("shared"));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/i/own.png")));
    EXPECT_EQ(readAll(targetBase + QStringLiteral("/i/own.png")), QByteArray("own"));
    EXPECT_EQ(readAll(targetBase + QStringLiteral("/i/shared.png")), QByteArray("taken"));

    const QList<AttachmentDetails> links = getImagesAndFiles(moving->content());
    ASSERT_EQ(links.size(), 3);
    EXPECT_TRUE(links[0].path.startsWith(QStringLiteral("i/")));
    EXPECT_NE(links[0].path, QStringLiteral("i/shared.png"));
    // The link is new, but it must lead to the bytes of the original and not to those of the file
    // that was in the way.
    EXPECT_EQ(readAll(links[0].url.toLocalFile()), QByteArray("shared"));
    EXPECT_EQ(links[1].path, QStringLiteral("i/own.png"));
    EXPECT_EQ(links[2].path, QStringLiteral("i/own.png"));
    // The image list kept by the note has to follow the rewritten text, as does the file on disk
    // checked next.
    EXPECT_EQ(moving->imageUrl()->at(1).toLocalFile(), targetBase + QStringLiteral("/i/own.png"));
    EXPECT_TRUE(readAll(targetBase + QStringLiteral("/Moving.md")).contains("](i/own.png)"));
    EXPECT_EQ(readAll(other->url().toLocalFile()), QByteArray("![](i/shared.png)\n"));
}

TEST_F(NoteAttachmentsTest, TextBundlesKeepTheirAttachments) {
    writeFile(base + QStringLiteral("/Bundle.textbundle/assets/a.png"), "a");
    const auto bundle = note(QStringLiteral("Bundle.textbundle"), "![](assets/a.png)\n");
    const auto target = registeredFolder();
    // The assets lie inside the bundle and travel with it. Moving them separately would tear them
    // out, so nothing may change in either folder.
    bundle->moveImages(target);
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/Bundle.textbundle/assets/a.png")));
    EXPECT_TRUE(QDir(target->url.toLocalFile()).isEmpty());
}

TEST_F(NoteAttachmentsTest, MovingOneAttachmentRewritesItsLinks) {
    writeFile(base + QStringLiteral("/i/a b.png"), "a");
    const auto flat = note(QStringLiteral("Flat.md"));
    // Two links to one file, written with %20 while the name on disk has a space. Both spellings
    // must be seen as the same file for the links to be found.
    flat->setContent(AttributedString(QStringLiteral("x ![](i/a%20b.png) y ![](i/a%20b.png)")));
    const auto target = registeredFolder();
    writeFile(target->url.toLocalFile() + QStringLiteral("/i/a b.png"), "taken");
    // The name is taken in the target, so the copy gets another and both links change. With true
    // as the last argument the original stays where it is.
    flat->move(QUrl::fromLocalFile(base + QStringLiteral("/i/a b.png")), QStringLiteral("i/a b.png"), target, true);
    const QString text = flat->content().string();
    EXPECT_FALSE(text.contains(QStringLiteral("a%20b.png")));
    EXPECT_EQ(text.count(QStringLiteral("](i/")), 2);
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/i/a b.png")));
    EXPECT_TRUE(isHidden(QUrl::fromLocalFile(target->url.toLocalFile() + QStringLiteral("/i"))) ||
                QFileInfo::exists(target->url.toLocalFile() + QStringLiteral("/i")));
}

}

TEST_F(NoteAttachmentsTest, SavedBytesGoToTheFolderOfTheirKind) {
    const auto flat = note(QStringLiteral("Saved.md"));
    const auto image = flat->save(pngBytes, QStringLiteral("shot.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->first, QStringLiteral("i/shot.png"));
    EXPECT_EQ(readAll(image->second.toLocalFile()), pngBytes);

    // The same name again gets a free one; the first file is kept.
    const auto again = flat->save(QByteArray(pngBytes).append("more"), QStringLiteral("shot.png"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->first.startsWith(QStringLiteral("i/"))) << again->first.toStdString();
    EXPECT_NE(again->first, QStringLiteral("i/shot.png"));
    // The second save had longer bytes, so equal content here proves that the first file was not
    // overwritten.
    EXPECT_EQ(readAll(base + QStringLiteral("/i/shot.png")), pngBytes);

    // Bytes of no image kind go with the other files.
    const auto other = flat->save(QByteArray("plain"), QStringLiteral("notes.txt"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->first, QStringLiteral("files/notes.txt"));

    const auto bundle = note(QStringLiteral("Saved.textbundle"));
    // Only the last part of the name counts; with the rest the file would land two folders above
    // "assets".
    const auto asset = bundle->save(pngBytes, QStringLiteral("../../escape.png"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->first, QStringLiteral("assets/escape.png"));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/Saved.textbundle/assets/escape.png")));

    // A file standing where the folder belongs: nothing can be written, no link is made.
    const auto blocked = note(QStringLiteral("Blocked.textbundle"));
    writeFile(base + QStringLiteral("/Blocked.textbundle/assets"), QByteArray("x"));
    EXPECT_FALSE(blocked->save(pngBytes, QStringLiteral("a.png")));
}

TEST_F(NoteAttachmentsTest, AppendedImageLinksFollowTheText) {
    const auto empty = note(QStringLiteral("Empty.md"));
    empty->append(pngBytes, QUrl::fromLocalFile(QStringLiteral("/a/first.png")));
    // In an empty note the link stands alone, with no line breaks before it.
    EXPECT_EQ(empty->content().string(), QStringLiteral("![](i/first.png)"));

    const auto text = note(QStringLiteral("Text.md"), "Hello");
    text->append(pngBytes, QUrl::fromLocalFile(QStringLiteral("/a/second.png")));
    // Two line breaks give the image a paragraph of its own after the existing text.
    EXPECT_EQ(text->content().string(), QStringLiteral("Hello\n\n![](i/second.png)"));
    // Nothing is saved.
    EXPECT_EQ(readAll(base + QStringLiteral("/Text.md")), QByteArray("Hello"));
}
