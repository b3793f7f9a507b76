/*
 * Covers how an attached file is measured and shown: sizes of images and videos, scaled pictures
 * with a cache on disk, and a drawn placard with name and size. Pictures asked for through
 * getImage are kept as thumbnails in a private folder, under a name that changes when the source
 * file does. That folder is shared between tests, so the fixture empties it first and the counts
 * of thumbnails depend on this. Images, videos and broken files are made by the tests themselves,
 * which keeps their sizes and colours known.
 */
#include "core/Business/NoteAttachment.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/MediaSize.h"
#include "core/Extensions/StringDigests.h"
#include "core/Extensions/VideoTrackTransform.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest looks for PrintTo in the namespace of the printed type. The Qt types are in the
// global one, so these cannot move into the unnamed namespace below. They only make failure
// messages readable.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QSize &size, std::ostream *out) { *out << size.width() << 'x' << size.height(); }

namespace {

// The format is given explicitly, so a name without an extension can be saved as well.
QString writeImage(const QString &dir, const QString &name, QSize size, QColor color = Qt::red) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir + u'/' + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Gives an empty list also when the folder cannot be had.
QStringList thumbnails() {
    const auto folder = PrivateTempFolder::subfolder(NoteAttachment::thumbnailsFolderName);
    return folder ? QDir(*folder).entryList(QDir::Files) : QStringList();
}

class NoteAttachmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Thumbnails left by an earlier test would change the counts below.
        PrivateTempFolder::removeSubfolder(NoteAttachment::thumbnailsFolderName);
        dir = TestEnvironment::makeTempDir();
    }
    QString dir;
};

// The limit itself still counts as bytes. A megabyte is a million bytes here: 10001 gives
// 0.010001, shown as 0.01, and 1234567 gives 1.23.
TEST(FileSizeText, ChangesUnitAboveTenThousandBytes) {
    EXPECT_EQ(NoteAttachment::formatFileSize(0), QStringLiteral("0 bytes"));
    EXPECT_EQ(NoteAttachment::formatFileSize(10000), QStringLiteral("10000 bytes"));
    EXPECT_EQ(NoteAttachment::formatFileSize(10001), QStringLiteral("0.01 MB"));
    EXPECT_EQ(NoteAttachment::formatFileSize(1234567), QStringLiteral("1.23 MB"));
}

// A width of 1000 is halved to 500, and the height follows from 800 to 400. An image that is
// narrow enough keeps its size however tall it is, and nothing is enlarged.
TEST(BorderSize, LimitsOnlyTheWidth) {
    EXPECT_EQ(borderSize(QSizeF(1000, 800), 500), QSizeF(500, 400));
    EXPECT_EQ(borderSize(QSizeF(300, 200), 500), QSizeF(300, 200));
    EXPECT_EQ(borderSize(QSizeF(400, 3000), 500), QSizeF(400, 3000));
    EXPECT_EQ(borderSize(QSizeF(500, 20), 500), QSizeF(500, 20));
}

TEST_F(NoteAttachmentTest, BorderSizeOfAFile) {
    const QUrl url = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("wide.png"), QSize(1000, 800)));
    EXPECT_EQ(getBorderSize(url, 500), QSizeF(500, 400));
    // A missing file gives an empty size, not an error.
    EXPECT_EQ(getBorderSize(QUrl::fromLocalFile(dir + QStringLiteral("/missing.png")), 500), QSizeF(0, 0));
}

// Orientations 5, 6 and 8 include a quarter turn, so an image stored as 4032 by 3024 is shown as
// 3024 by 4032. Orientation 3 is a half turn and keeps the size.
TEST_F(NoteAttachmentTest, QuarterTurnOrientationsSwapTheImageSize) {
    for (const auto &[orientation, expected] :
         {std::pair{1, QSize(4032, 3024)}, {3, QSize(4032, 3024)}, {5, QSize(3024, 4032)},
          {6, QSize(3024, 4032)}, {8, QSize(3024, 4032)}}) {
        const QString path = dir + QStringLiteral("/photo%1.jpg").arg(orientation);
        ASSERT_TRUE(MediaFixtures::writeFile(path, MediaFixtures::jpegWithOrientation(QSize(4032, 3024), orientation)));
        EXPECT_EQ(getImageSize(QUrl::fromLocalFile(path)), expected) << "orientation " << orientation;
        EXPECT_EQ(getMediaSize(QUrl::fromLocalFile(path)), expected) << "orientation " << orientation;
    }
}

TEST_F(NoteAttachmentTest, ThumbnailIsKeptAsJpegUnderTheDigestName) {
    const QUrl url = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("photo.png"), QSize(400, 300)));
    const auto image = NoteAttachment::getImage(url, QSizeF(200, 150));
    ASSERT_TRUE(image);
    // The size asked for is in logical units. On a display with ratio 2 the image has 400 by 300
    // pixels, and dividing by the ratio gives 200 by 150 again.
    EXPECT_EQ(image->size() / image->devicePixelRatio(), QSize(200, 150));

    const auto cacheUrl = NoteAttachment::getCacheUrl(url, NoteAttachment::thumbnailsFolderName);
    ASSERT_TRUE(cacheUrl);
    EXPECT_TRUE(cacheUrl->fileName().endsWith(QStringLiteral(".png")));
    // A digest of 32 characters, followed by the four of ".png".
    EXPECT_EQ(cacheUrl->fileName().size(), 32 + 4);
    EXPECT_EQ(thumbnails(), QStringList{cacheUrl->fileName()});
    // The name keeps the ending of the source although the content is JPEG, so the format has to
    // come from the reader and not from the suffix.
    QImageReader reader(cacheUrl->toLocalFile());
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));

    // Without an extension the dot is still added, so the name ends in it.
    const QUrl bare = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("noext"), QSize(10, 10)));
    EXPECT_TRUE(NoteAttachment::getCacheUrl(bare, NoteAttachment::thumbnailsFolderName)->fileName().endsWith(u'.'));
}

TEST_F(NoteAttachmentTest, CachedThumbnailWinsOverAnotherSizeUntilTheFileChanges) {
    const QString path = writeImage(dir, QStringLiteral("photo.png"), QSize(400, 300));
    const QUrl url = QUrl::fromLocalFile(path);
    ASSERT_TRUE(NoteAttachment::getImage(url, QSizeF(200, 150)));
    // The cache does not look at the size asked for: the thumbnail made for 200 comes back
    // although 100 is wanted.
    const auto again = NoteAttachment::getImage(url, QSizeF(100, 75));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), 200 * again->devicePixelRatio());

    // Changed in place: new size on disk and a later time, so the old thumbnail is not shown.
    writeImage(dir, QStringLiteral("photo.png"), QSize(800, 200), Qt::blue);
    // This mode keeps the content; opening for writing only would empty the image just saved.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Both writes may fall within one tick of the file clock. The five seconds make sure that the
    // time differs.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    const auto fresh = NoteAttachment::getImage(url, QSizeF(100, 25));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->width(), 100 * fresh->devicePixelRatio());
    EXPECT_EQ(QColor(fresh->pixel(fresh->width() / 2, fresh->height() / 2)).blue(), 255);
    // The new thumbnail has its own name, and the old one is not deleted.
    EXPECT_EQ(thumbnails().size(), 2);
}

TEST_F(NoteAttachmentTest, EncryptedNotesLeaveNoThumbnailOnDisk) {
    const QUrl plainDir = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("secret.png"), QSize(400, 300)));
    // With true as the last argument the picture is still made, but it must not be written to the
    // thumbnail folder.
    const auto image = NoteAttachment::getImage(plainDir, QSizeF(200, 150), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200 * image->devicePixelRatio());

    // Here the argument is left out: lying in the folder for unlocked notes must be enough to keep
    // the picture out of the cache. The check at the end covers both calls.
    const auto unlocked = PrivateTempFolder::subfolder(QStringLiteral("Encryption"));
    ASSERT_TRUE(unlocked);
    QDir(*unlocked).mkpath(QStringLiteral("note.textbundle/assets"));
    const QUrl inside = QUrl::fromLocalFile(
        writeImage(*unlocked + QStringLiteral("/note.textbundle/assets"), QStringLiteral("a.png"), QSize(40, 30)));
    EXPECT_TRUE(NoteAttachment::getImage(inside, QSizeF(20, 15)));
    EXPECT_TRUE(thumbnails().isEmpty());
}

TEST_F(NoteAttachmentTest, UnreadableFilesGiveNoPicture) {
    EXPECT_FALSE(NoteAttachment::getImage(QUrl::fromLocalFile(dir + QStringLiteral("/missing.png")), QSizeF(10, 10)));
    // The ending promises an image that the content does not hold. Such a file gives no picture
    // and must leave nothing in the cache.
    const QString text = dir + QStringLiteral("/fake.png");
    ASSERT_TRUE(MediaFixtures::writeFile(text, "not an image"));
    EXPECT_FALSE(NoteAttachment::getImage(QUrl::fromLocalFile(text), QSizeF(10, 10)));
    EXPECT_TRUE(thumbnails().isEmpty());
}

TEST_F(NoteAttachmentTest, BrokenCacheFileIsReplaced) {
    const QUrl url = QUrl::fromLocalFile(writeImage(dir, QStringLiteral("photo.png"), QSize(40, 30)));
    const auto cacheUrl = NoteAttachment::getCacheUrl(url, NoteAttachment::thumbnailsFolderName);
    // Puts unreadable bytes exactly where the thumbnail is expected. The picture then has to be
    // made from the source again and the cache file overwritten, or each later request would meet
    // the same broken file.
    ASSERT_TRUE(MediaFixtures::writeFile(cacheUrl->toLocalFile(), "garbage"));
    const auto image = NoteAttachment::getImage(url, QSizeF(20, 15));
    ASSERT_TRUE(image);
    EXPECT_FALSE(QImage(cacheUrl->toLocalFile()).isNull());
}

TEST_F(NoteAttachmentTest, PlacardShowsNameSizeAndClip) {
    const QString path = dir + QStringLiteral("/report.pdf");
    ASSERT_TRUE(MediaFixtures::writeFile(path, QByteArray(1234, 'x')));
    NoteAttachment attachment(QUrl::fromLocalFile(path));
    // At 1234 bytes the size is below the limit for megabytes. The escapes are an en dash and a
    // paperclip.
    EXPECT_EQ(attachment.getImageText(), QStringLiteral(" report.pdf \u2013 1234 bytes \U0001F4CE "));

    // The theme is read when the placard is drawn, so one attachment serves for both. The theme
    // belongs to a shared object and is set back to light after the loop.
    for (const bool dark : {false, true}) {
        UserDataService::instance().setIsDark(dark);
        const QImage placard = attachment.getAttachmentImage();
        const qreal scale = placard.devicePixelRatio();
        // Image sizes are whole pixels while the font and text sizes are fractions, hence the
        // tolerance of 1.
        EXPECT_NEAR(placard.height() / scale, UserDefaultsManagement::noteFont().pointSizeF() + 6, 1);
        EXPECT_NEAR(placard.width() / scale, attachment.getImageWidth(attachment.getImageText()), 1);
        const QColor corner = placard.pixelColor(0, 0);
        // Compared as 8-bit values, because the image does not keep the exact fractions of the
        // dark colour.
        EXPECT_EQ(corner.rgb(), (dark ? QColor::fromRgbF(0.16f, 0.17f, 0.18f) : QColor(Qt::white)).rgb()) << "dark " << dark;
        const auto attributes = NoteAttachment::createTextAttributes(NoteAttachment::placardFont());
        EXPECT_EQ(attributes.value(AttributedStringKey::foregroundColor).value<QColor>(),
                  dark ? QColor(Qt::white) : QColor(Qt::black));
    }
    UserDataService::instance().setIsDark(false);
}

TEST_F(NoteAttachmentTest, VideoGivesItsFirstFrameAndSize) {
    const QString path = dir + QStringLiteral("/clip.avi");
    ASSERT_TRUE(MediaFixtures::writeFile(path, MediaFixtures::mjpegAvi(QSize(64, 48), 3, Qt::red, Qt::blue)));
    const QUrl url = QUrl::fromLocalFile(path);
    EXPECT_EQ(getVideoSize(url), QSize(64, 48));
    EXPECT_EQ(getMediaSize(url), QSize(64, 48));

    const auto frame = NoteAttachment::generateVideoThumbnail(url, QSizeF(32, 24));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size() / frame->devicePixelRatio(), QSize(32, 24));
    const QColor centre = frame->pixelColor(frame->width() / 2, frame->height() / 2);
    // Compression shifts the colours a little, so these are limits instead of exact values. The
    // clip also contains blue, which a frame taken too late would show.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 60);
    EXPECT_TRUE(NoteAttachment::getImage(url, QSizeF(32, 24)));
    EXPECT_EQ(thumbnails().size(), 1);
}

TEST_F(NoteAttachmentTest, AudioOnlyAndBrokenVideosHaveNoPicture) {
    // A sound file named like a video: it can be opened but has no video track, so its size is
    // empty and no frame comes out.
    const QString wav = dir + QStringLiteral("/sound.mov");
    ASSERT_TRUE(MediaFixtures::writeFile(wav, MediaFixtures::silentWav()));
    EXPECT_EQ(getVideoSize(QUrl::fromLocalFile(wav)), QSize(0, 0));
    EXPECT_FALSE(NoteAttachment::generateVideoThumbnail(QUrl::fromLocalFile(wav), QSizeF(10, 10)));

    const QString broken = dir + QStringLiteral("/broken.mp4");
    ASSERT_TRUE(MediaFixtures::writeFile(broken, "no video here"));
    EXPECT_EQ(getVideoSize(QUrl::fromLocalFile(broken)), QSize(0, 0));
    EXPECT_FALSE(NoteAttachment::getImage(QUrl::fromLocalFile(broken), QSizeF(10, 10)));
}

TEST_F(NoteAttachmentTest, DisplayMatrixOfTheFirstVideoTrack) {
    const QString portrait = dir + QStringLiteral("/portrait.mp4");
    ASSERT_TRUE(MediaFixtures::writeFile(portrait, MediaFixtures::mp4WithTrackMatrix(0, 1, -1, 0)));
    const auto turn = preferredVideoTransform(QUrl::fromLocalFile(portrait));
    ASSERT_TRUE(turn);
    // This matrix is a quarter turn: x becomes minus y and y becomes x, so (1920, 1080) is mapped
    // to (-1080, 1920).
    EXPECT_EQ(turn->map(QPointF(1920, 1080)), QPointF(-1080, 1920));

    const QString landscape = dir + QStringLiteral("/landscape.mp4");
    ASSERT_TRUE(MediaFixtures::writeFile(landscape, MediaFixtures::mp4WithTrackMatrix(1, 0, 0, 1)));
    // An upright track gives a transform that changes nothing, while the AVI below gives no
    // transform at all. Callers have to tell the two apart.
    EXPECT_TRUE(preferredVideoTransform(QUrl::fromLocalFile(landscape))->isIdentity());

    const QString avi = dir + QStringLiteral("/clip.avi");
    ASSERT_TRUE(MediaFixtures::writeFile(avi, MediaFixtures::mjpegAvi(QSize(8, 8), 1, Qt::red, Qt::red)));
    EXPECT_FALSE(preferredVideoTransform(QUrl::fromLocalFile(avi)));
}

}
