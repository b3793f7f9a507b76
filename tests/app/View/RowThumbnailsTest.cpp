/*
 * Checks how thumbnails for the rows of a note list are made, cached, forgotten and drawn. Real
 * pictures are written into a registered folder, and their URLs go either to a RowThumbnails,
 * which loads on a thread pool and reports through rowChanged, or straight to a RowThumbnailCache.
 * Results are judged by the colour at a thumbnail's centre, by the files in the cache folder and
 * by madeCount, which tells a newly made thumbnail from a reused one. Overlaps between threads are
 * staged with hooks and semaphores. The cache folder outlasts a single cache object, so the
 * fixture removes it before each test.
 */
#include "app/View/NoteCellLayout.h"
#include "app/View/NotesTableView.h"
#include "app/View/RowThumbnailCache.h"
#include "app/View/RowThumbnails.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/StandardOutputCapture.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

using AppTestSupport::waitUntil;

namespace {

QString pathIn(const std::shared_ptr<Project> &folder, const QString &name) {
    return folder->url.toLocalFile() + u'/' + name;
}

// A solid picture of that colour, as PNG or JPEG by its name.
QUrl picture(const std::shared_ptr<Project> &folder, const QString &name, const QColor &color,
             QSize size = QSize(300, 200)) {
    // Only the folder part matters here: pictures go into the subfolder "i", which must exist
    // before the image can be saved.
    QDir().mkpath(pathIn(folder, QStringLiteral("i")));
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = pathIn(folder, QStringLiteral("i/") + name);
    // The format follows the suffix of the name. An existing picture of that name is overwritten,
    // which lets a test change an image while its URL stays the same.
    EXPECT_TRUE(image.save(path));
    return QUrl::fromLocalFile(path);
}

std::shared_ptr<Note> noteIn(const std::shared_ptr<Project> &folder, const QString &name) {
    NoteTestSupport::writeFile(pathIn(folder, name), "# " + name.toUtf8() + "\n");
    return std::make_shared<Note>(QUrl::fromLocalFile(pathIn(folder, name)), folder);
}

QStringList cacheFiles() {
    return QDir(RowThumbnailCache::folder().value_or(QString())).entryList(QDir::Files);
}

// Each channel may be off by at most 19, which leaves room for JPEG loss and scaling. Against
// Qt::green a green value of 236 passes and 235 does not, since the comparison is strict. Alpha is
// ignored.
bool near(QRgb pixel, const QColor &color) {
    return std::abs(qRed(pixel) - color.red()) < 20 && std::abs(qGreen(pixel) - color.green()) < 20
           && std::abs(qBlue(pixel) - color.blue()) < 20;
}

// The middle pixel, (35, 35) in a 70 by 70 thumbnail, is well away from edges that scaling could
// blend.
QColor centre(const QImage &image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class RowThumbnailsTest : public testing::Test {
protected:
    void SetUp() override {
        // File counts in the tests are absolute, so thumbnails left by an earlier test or run
        // would spoil them.
        QDir(RowThumbnailCache::folder().value_or(QString())).removeRecursively();
        folder = NoteTestSupport::registeredFolder();
    }
    // Settings are shared by the whole process. Removing the keys puts the defaults back, even
    // when a test stopped at a failed assertion.
    void TearDown() override {
        for (const char *key : {"hidePreviewImages", "isUseHorizontalMode"})
            UserDefaultsManagement::shared().remove(QString::fromLatin1(key));
    }

    // The images the row shows once its load has landed.
    static QList<QImage> shown(RowThumbnails &rows, int row, const std::shared_ptr<Note> &note,
                               const QList<QUrl> &urls) {
        // The spy is connected before the first request, so a load that finishes quickly cannot
        // signal unnoticed.
        QSignalSpy landed(&rows, &RowThumbnails::rowChanged);
        QList<QImage> images = rows.images(row, note, urls);
        // An empty first answer means the load is still under way or gave nothing. Waiting runs
        // the event loop, so the worker's result can arrive, and the second call picks it up.
        // After five seconds without a signal the list stays empty and the caller's size check
        // fails.
        if (images.isEmpty() && !urls.isEmpty() && landed.wait(5000))
            images = rows.images(row, note, urls);
        return images;
    }

    std::shared_ptr<Project> folder;
};

} // namespace

TEST_F(RowThumbnailsTest, FourImagesGiveFourFilesThreeSlotsAndFourKeysAndTheSamePathsNoWork) {
    const QList<QUrl> urls = {picture(folder, "a.png", Qt::red), picture(folder, "b.jpg", Qt::green),
                              picture(folder, "c.png", Qt::blue), picture(folder, "d.jpg", Qt::yellow)};
    const auto note = noteIn(folder, "Four.md");
    RowThumbnails rows;
    const QList<QImage> images = shown(rows, 0, note, urls);
    // Three slots are shown, but the fourth image still gets a key and a cache file, as the counts
    // below check.
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images.at(0).size(), QSize(70, 70));
    EXPECT_TRUE(near(centre(images.at(0)).rgb(), Qt::red));
    EXPECT_TRUE(near(centre(images.at(2)).rgb(), Qt::blue));
    EXPECT_EQ(rows.row(0)->imageKeys.size(), 4);
    EXPECT_EQ(cacheFiles().size(), 4);
    EXPECT_EQ(rows.cache().madeCount(), 4);
    // Qt keeps these flags as one hexadecimal digit per class of user, so 0x0077 selects the read,
    // write and execute bits of group and others, and zero means they have none.
    EXPECT_EQ(QFileInfo(*RowThumbnailCache::folder()).permissions() & 0x0077, 0) << "others may read it";

    // The same paths in another order, twice over: nothing is loaded again.
    // The first load's worker may still be winding down after it delivered.
    rows.pool().waitForDone();
    QList<QUrl> reordered = {urls.at(3), urls.at(1), urls.at(0), urls.at(2)};
    EXPECT_EQ(rows.images(0, note, reordered).size(), 3);
    // Taken right after the call, this shows that no load was even started. It can only hold
    // because the pool was drained first.
    EXPECT_EQ(rows.pool().activeThreadCount(), 0);
    rows.pool().waitForDone();
    EXPECT_EQ(rows.cache().madeCount(), 4);

    // Another run finds the files; a deleted cache folder is made again.
    RowThumbnails later;
    EXPECT_EQ(shown(later, 0, note, urls).size(), 3);
    // A new RowThumbnails starts with nothing in memory, so a count of zero means that its images
    // came from the files on disk.
    EXPECT_EQ(later.cache().madeCount(), 0);
    QDir(*RowThumbnailCache::folder()).removeRecursively();
    RowThumbnails afterDeletion;
    EXPECT_EQ(shown(afterDeletion, 0, note, urls).size(), 3);
    EXPECT_EQ(cacheFiles().size(), 4);
}

TEST_F(RowThumbnailsTest, AVideoGivesNoThumbnailAndTheOthersMoveUpOneSlot) {
    const QString video = pathIn(folder, QStringLiteral("i/clip.avi"));
    QDir().mkpath(pathIn(folder, QStringLiteral("i")));
    ASSERT_TRUE(MediaFixtures::writeFile(video, MediaFixtures::mjpegAvi(QSize(64, 48), 2, Qt::red, Qt::red)));
    const QList<QUrl> urls = {QUrl::fromLocalFile(video), picture(folder, "a.png", Qt::green),
                              picture(folder, "b.png", Qt::blue)};
    RowThumbnails rows;
    StandardOutputCapture output;
    const QList<QImage> images = shown(rows, 0, noteIn(folder, "Clip.md"), urls);
    // Three URLs give two images: the list is closed up, so green, second among the URLs, comes
    // first.
    ASSERT_EQ(images.size(), 2);
    EXPECT_TRUE(near(centre(images.at(0)).rgb(), Qt::green));
    // The video keeps its place among the keys although it has no image, so positions in imageKeys
    // and images need not match.
    EXPECT_EQ(rows.row(0)->imageKeys.first(), video);
    // The helper asks again after an empty first answer, so a single message also shows that the
    // failed file is not tried anew for the same URLs.
    EXPECT_EQ(output.text().count(QStringLiteral("No thumbnail")), 1) << output.text().toStdString();
}

TEST_F(RowThumbnailsTest, ARowBoundToAnotherNoteDuringASlowLoadDropsTheOldResult) {
    const QList<QUrl> red = {picture(folder, "r.png", Qt::red)};
    const QList<QUrl> blue = {picture(folder, "b.png", Qt::blue)};
    const auto first = noteIn(folder, "First.md");
    const auto second = noteIn(folder, "Second.md");
    RowThumbnails rows;
    QSemaphore started;
    QSemaphore release;
    std::atomic<int> loads{0};
    // Only the first load is parked here; later ones pass straight through. The counter is atomic
    // because loads run on pool threads.
    rows.beforeLoad = [&] {
        if (loads++ == 0) {
            started.release();
            release.acquire();
        }
    };
    EXPECT_TRUE(rows.images(0, first, red).isEmpty());
    // Waits until the first load is really inside the hook. Without this the row could be bound to
    // the second note before that load had begun, and nothing would overlap.
    ASSERT_TRUE(started.tryAcquire(1, 5000));
    EXPECT_TRUE(rows.images(0, second, blue).isEmpty());
    // The parked worker has to be let go before waitForLoads, which would otherwise wait for a
    // load that cannot end.
    release.release();
    rows.waitForLoads();
    ASSERT_TRUE(waitUntil([&] { return !rows.row(0)->images.isEmpty(); }));
    // The first load's result, had it been posted, would come in on the same round.
    AppTestSupport::idleFor(20);
    const QList<QImage> images = rows.images(0, second, blue);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(near(centre(images.at(0)).rgb(), Qt::blue));
    // The first load stopped before its image.
    EXPECT_EQ(rows.cache().madeCount(), 1);
}

TEST_F(RowThumbnailsTest, OnlyRegularLocalFilesInsideTheLibraryAreRead) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++requests; });
    const QString fifo = pathIn(folder, QStringLiteral("i/pipe.png"));
    QDir().mkpath(pathIn(folder, QStringLiteral("i")));
    // Opening a pipe for reading blocks until something writes to it, and nothing does here. The
    // time limit after the loop is there for this case.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QTemporaryDir outside;
    const QString stray = outside.filePath(QStringLiteral("stray.png"));
    QImage(20, 20, QImage::Format_RGB32).save(stray);
    // The link itself lies inside the library, but its target does not, so a check of the path
    // alone would let it through.
    const QString link = pathIn(folder, QStringLiteral("i/link.png"));
    ASSERT_TRUE(QFile::link(stray, link));
    const QString text = pathIn(folder, QStringLiteral("i/words.png"));
    // The name says PNG but the content is text, so this one is turned down at decoding and not
    // for its location.
    NoteTestSupport::writeFile(text, "not a picture");

    RowThumbnailCache cache;
    const QStringList library = {folder->url.toLocalFile()};
    StandardOutputCapture output;
    QElapsedTimer clock;
    clock.start();
    for (const QUrl &url : {QUrl(QStringLiteral("http://127.0.0.1:%1/a.png").arg(server.serverPort())),
                            QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(stray), QUrl::fromLocalFile(link),
                            QUrl::fromLocalFile(text),
                            QUrl::fromLocalFile(pathIn(folder, QStringLiteral("i/missing.png")))})
        EXPECT_FALSE(cache.thumbnail({url, library, false})) << url.toString().toStdString();
    EXPECT_LT(clock.elapsed(), 2000);
    // The server reports a connection only while the event loop runs, so without this pause the
    // count would be zero whatever had been requested.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(cacheFiles().size(), 0);
    // The unreadable and the missing file say so; the others are simply not taken.
    EXPECT_EQ(output.text().count(QStringLiteral("No thumbnail")), 2) << output.text().toStdString();
}

TEST_F(RowThumbnailsTest, ChangedImagesGetNewThumbnailsAndEncryptedNotesStayInMemory) {
    RowThumbnailCache cache;
    const QStringList library = {folder->url.toLocalFile()};
    const QUrl url = picture(folder, "p.png", Qt::red);
    ASSERT_TRUE(near(centre(*cache.thumbnail({url, library, false})).rgb(), Qt::red));
    // Same path, other content: the height goes from 200 to 201, so the files differ in more than
    // colour and time of writing. The thumbnail of the old content stays on disk, hence two files
    // below.
    picture(folder, "p.png", Qt::blue, QSize(300, 201));
    EXPECT_TRUE(near(centre(*cache.thumbnail({url, library, false})).rgb(), Qt::blue));
    EXPECT_EQ(cacheFiles().size(), 2);

    const QUrl secret = picture(folder, "secret.png", Qt::green);
    EXPECT_TRUE(cache.thumbnail({secret, library, true}));
    EXPECT_TRUE(cache.thumbnail({secret, library, true}));
    // Red, blue and one green make three: the second request for the encrypted image was answered
    // from memory.
    EXPECT_EQ(cache.madeCount(), 3);
    // Still the two files of the plain image; the encrypted one left nothing on disk.
    EXPECT_EQ(cacheFiles().size(), 2);
    cache.forgetEncrypted();
    EXPECT_TRUE(cache.thumbnail({secret, library, true}));
    EXPECT_EQ(cache.madeCount(), 4);
}

// A lock or an encryption comes while a thumbnail is being made: once made, it is neither kept
// nor stored, and what was kept of the forgotten images goes from memory and from the disk.
TEST_F(RowThumbnailsTest, AThumbnailMadeWhileItsNoteLocksIsNotKept) {
    const QStringList library = {folder->url.toLocalFile()};
    // Each case pairs the kind of request with the call that forgets it: forgetEncrypted for an
    // encrypted image, forget with the key for a plain one.
    struct Case {
        const char *name;
        bool encrypted;
        std::function<void(RowThumbnailCache &, const QString &key)> forget;
    } const cases[] = {
        {"an unlocked note locks", true, [](RowThumbnailCache &cache, const QString &) { cache.forgetEncrypted(); }},
        {"a plain note is encrypted", false,
         [](RowThumbnailCache &cache, const QString &key) { cache.forget({key}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = picture(folder, QString::fromLatin1(c.name) + QStringLiteral(".png"), Qt::magenta);
        const std::optional<QString> key = RowThumbnailCache::key(url);
        ASSERT_TRUE(key);
        RowThumbnailCache cache;
        QSemaphore entered, release;
        // The hook runs when the thumbnail is made but not yet kept. It holds the maker there, so
        // the forget falls exactly in that gap.
        cache.beforeKeeping = [&] {
            entered.release();
            release.acquire();
        };
        std::optional<QImage> late;
        // The request needs a thread of its own: it blocks in the hook, while this thread has to
        // call forget and then release it.
        std::thread maker([&] { late = cache.thumbnail({url, library, c.encrypted}); });
        ASSERT_TRUE(entered.tryAcquire(1, 5000));
        c.forget(cache, *key);
        release.release();
        // The other thread writes `late`, so it is read only after the join.
        maker.join();
        EXPECT_TRUE(late) << "the row asking still gets its picture";
        EXPECT_FALSE(cache.holds(*key));
        EXPECT_EQ(cacheFiles().size(), 0);

        // Without a forget in between it is kept, and the next forget takes it away again.
        cache.beforeKeeping = {};
        // The hook was cleared first, because this call runs on the test's own thread and would
        // otherwise wait for a release that nobody gives.
        ASSERT_TRUE(cache.thumbnail({url, library, c.encrypted}));
        EXPECT_TRUE(cache.holds(*key));
        EXPECT_EQ(cacheFiles().size(), c.encrypted ? 0 : 1);
        c.forget(cache, *key);
        EXPECT_FALSE(cache.holds(*key));
        EXPECT_EQ(cacheFiles().size(), 0);
        // One thumbnail was made for the request that was overtaken and one for the repeat, which
        // found nothing to reuse.
        EXPECT_EQ(cache.madeCount(), 2);
    }
}

TEST_F(RowThumbnailsTest, SlotsSitBelowThePreviewOrCentredUnderTheTitle) {
    // With a preview the slots start 6 below its bottom, 50 giving 56, whether the row is 112 or
    // 200 high. Without one the top depends on the row's height and on whether there is a title.
    const struct {
        qreal row;
        bool title, preview;
        qreal previewBottom, top;
    } cases[] = {
        {96, true, false, 0, 32.5}, {79, false, false, 0, 15.5}, {112, true, true, 50, 56}, {200, true, true, 50, 56},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NoteCellLayout::thumbnailTop(c.row, c.title, c.preview, c.previewBottom), c.top) << c.row;
    // Slots are 54 apart from left edge to left edge, so the third starts 108 to the right of the
    // text's left edge.
    EXPECT_EQ(NoteCellLayout::thumbnailRect(2, 10).left(), NoteCellLayout::textLeft + 2 * 54);
}

TEST_F(RowThumbnailsTest, TheListDrawsThumbnailsUnlessTheyAreHidden) {
    folder->settings.firstLineAsTitle = true;
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 150, 80), QColor(60, 90, 200)};
    QList<std::shared_ptr<Note>> notes;
    // Note number `count` gets that many pictures, so row 0 should show one thumbnail, row 1 two
    // and row 2 three.
    for (int count = 1; count <= 3; ++count) {
        QByteArray text = "Trip " + QByteArray::number(count) + "\n\nPhotos from the coast.\n";
        for (int at = 0; at < count; ++at) {
            const QString name = QStringLiteral("t%1-%2.jpg").arg(count).arg(at);
            // The shade depends on the note as well: for the third note the factor is 100 + 20 * 3
            // = 160, the value the pixel check below uses.
            picture(folder, name, colours[at].lighter(100 + 20 * count), QSize(800, 600));
            text += "![p](i/" + name.toUtf8() + ")\n";
        }
        const QString file = QStringLiteral("Trip %1.md").arg(count);
        NoteTestSupport::writeFile(pathIn(folder, file), text);
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(pathIn(folder, file)), folder);
        note->load(true);
        note->loadPreviewInfo();
        notes.append(note);
    }
    NotesTableView list;
    list.resize(340, 3 * 112);
    list.show();
    list.setNoteList(notes);
    list.reloadData();
    ASSERT_TRUE(waitUntil([&] {
        // Painting on each poll lets the visible rows ask for their images and pick up those that
        // have landed, while the wait between polls lets results arrive.
        list.viewport()->repaint();
        for (int row = 0; row < 3; ++row) {
            const RowThumbnails::Row *state = list.rowThumbnails().row(row);
            if (!state || state->images.size() != row + 1)
                return false;
        }
        return true;
    }));
    list.viewport()->repaint();
    const QImage drawn = list.grab().toImage();
    // Above it, the title field as a rename shows it.
    TitleTextField title;
    title.resize(list.width(), 28);
    title.show();
    title.editModeOn();
    title.setText(QStringLiteral("Trip 3"));
    title.selectAll();
    const QImage field = title.grab().toImage();
    QImage shot(drawn.width(), field.height() + drawn.height(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawImage(0, 0, field);
    painter.drawImage(0, field.height(), drawn);
    painter.end();
    const QString dir = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/thumbnails.png")));
    const QRect third = list.visualRect(list.model()->index(2, 0));
    // Only the x of this centre is used. The top passed in is a dummy, since the loop below
    // searches the whole height of the row.
    const QPointF slot = NoteCellLayout::thumbnailRect(2, 0).center();
    bool drawnThird = false;
    // Walks down one pixel column through the third slot of the third row and stops at the first
    // pixel of the expected colour, so the test does not depend on the slot's exact top.
    for (int y = third.top(); y < third.bottom() && !drawnThird; ++y)
        drawnThird = near(drawn.pixel(int(slot.x()), y), colours[2].lighter(160));
    EXPECT_TRUE(drawnThird);

    UserDefaultsManagement::setHidePreviewImages(true);
    list.reloadData();
    list.viewport()->repaint();
    // With previews hidden, the reload drops the state the rows had, and the repaint must not
    // create it again: a null row means that no thumbnails were asked for.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list.rowThumbnails().row(row), nullptr) << row;
}
