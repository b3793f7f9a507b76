/*
 * Builds a temporary library of photos, small images and notes on the first call to prepare, and
 * keeps it in globals that the timed functions share. These measure their own stretch with a
 * QElapsedTimer and hand the seconds to record under a key such as makeFloor or scroll.
 * printRatios asks best for the same keys, so it has to run after the others, and a key renamed in
 * one place must be renamed in the other. The runs that use the thumbnail cache delete its folder
 * before their clock starts, so files from an earlier pass can't shorten the next.
 */
#include "app/View/NotesTableView.h"
#include "app/View/RowThumbnailCache.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/ExposedWindow.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>

// Thumbnails of large photos made by the cache beside the same scaled decode, crop and JPEG
// encode in a plain loop; and the note list scrolled page by page over rows with images, the
// cache cold, beside the same scroll with the thumbnails switched off.
namespace {

using namespace BenchLibrary;

constexpr int photoCount = 200;
constexpr int rowCount = 10'000;
constexpr int distinctImages = 500;

QString g_root;
QStringList g_photos;
QList<std::shared_ptr<Note>> g_notes;

void prepare() {
    // g_root doubles as the flag that the setup has run: every benchmark but the last calls this,
    // and only the first call writes files.
    if (!g_root.isEmpty())
        return;
    g_root = TestEnvironment::makeTempDir(QStringLiteral("thumbnail-library"));
    UserDefaultsManagement::setCustomStoragePath(g_root);
    UserDefaultsManagement::setCrashedLastTime(false);
    QDir().mkpath(g_root + QStringLiteral("/i"));

    // One photo written, copied under many names: each copy is its own cache entry.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(photo.rect(), gradient);
    painter.end();
    const QString first = g_root + QStringLiteral("/i/photo0.jpg");
    photo.save(first, "JPG", 85);
    // Number 0 is the file just saved, so it is listed but not copied; QFile::copy doesn't
    // overwrite an existing file.
    for (int at = 0; at < photoCount; ++at) {
        const QString path = g_root + QStringLiteral("/i/photo%1.jpg").arg(at);
        if (at > 0)
            QFile::copy(first, path);
        g_photos.append(path);
    }

    QImage small(120, 90, QImage::Format_RGB32);
    for (int at = 0; at < distinctImages; ++at) {
        // Hues run from 0 to 359, so image 360 has the colour of image 0 again. It still counts as
        // another image because it is another file.
        small.fill(QColor::fromHsv(at % 360, 160, 200));
        small.save(g_root + QStringLiteral("/i/s%1.png").arg(at));
    }
    auto project = std::make_shared<Project>(QUrl::fromLocalFile(g_root));
    project->settings.firstLineAsTitle = true;
    Storage::shared().insertProject(project);
    for (int at = 0; at < rowCount; ++at) {
        // Notes 0, 500, 1000 and so on link the same s0.png, which puts each of the 500 images in
        // 20 of the 10,000 notes.
        const QString path = g_root + QStringLiteral("/Note %1.md").arg(at);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("# Note " + QByteArray::number(at) + "\n\nA few words.\n\n![a](i/s"
                       + QByteArray::number(at % distinctImages) + ".png)\n");
        // Closed before the note is loaded, so that no text is still waiting in the file's buffer.
        file.close();
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), project);
        note->load(true);
        note->loadPreviewInfo();
        g_notes.append(note);
    }
}

void clearCache() {
    if (const auto folder = RowThumbnailCache::folder())
        QDir(*folder).removeRecursively();
}

void plainThumbnails(benchmark::State &state) {
    prepare();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const QString &path : g_photos) {
            QImageReader reader(path);
            const QSize full = reader.size();
            // The larger factor brings the shorter side to 140 and lets the longer one run over,
            // which leaves the square crop no empty edge. For 4000 x 3000 the factors are 0.035
            // and about 0.0467, and the photo is decoded at about 187 x 140.
            const qreal scale = std::max(140.0 / full.width(), 140.0 / full.height());
            reader.setScaledSize(QSize(qCeil(full.width() * scale), qCeil(full.height() * scale)));
            const std::optional<QImage> cropped = crop(reader.read(), QSizeF(70, 70), 1.0);
            benchmark::DoNotOptimize(jpgData(*cropped));
        }
        record(state, "makeFloor", elapsed(clock));
    }
}

void cacheThumbnails(benchmark::State &state) {
    prepare();
    const QStringList library = {g_root};
    for (auto _ : state) {
        clearCache();
        // A new object for each pass, so that nothing an earlier one held in memory can answer for
        // the emptied folder.
        RowThumbnailCache cache;
        QElapsedTimer clock;
        clock.start();
        for (const QString &path : g_photos)
            benchmark::DoNotOptimize(cache.thumbnail({QUrl::fromLocalFile(path), library, false}));
        record(state, "make", elapsed(clock));
        // The time only compares with the floor if all 200 photos were really made in this pass.
        if (cache.madeCount() != photoCount)
            state.SkipWithError("not every photo gave a thumbnail");
    }
}

// GUI-thread time only: the loads' results are taken between pages, as the event loop would.
double scrollPages(bool hideImages, int &pages) {
    clearCache();
    // Set before the list exists, so that its first layout and paint already follow the setting.
    UserDefaultsManagement::setHidePreviewImages(hideImages);
    NotesTableView list;
    list.resize(320, 800);
    // Exposed while still empty, so that the first page's thumbnails are asked for in its timed paint.
    waitUntilExposed(list);
    list.setNoteList(g_notes);
    list.reloadData();
    list.finishItemsLayout();
    QScrollBar &bar = *list.verticalScrollBar();
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    double busy = 0;
    // Starts again with each pass, so the caller ends up with the page count of the last pass, not
    // a sum.
    pages = 0;
    // The last step may overshoot: with a maximum of 1900 and a height of 800, top goes 0, 800,
    // 1600, 2400, and the scroll bar holds the fourth page at 1900. The check comes after the
    // render, so a list that needs no scrolling still gives one page.
    for (int top = 0;; top += list.viewport()->height()) {
        QElapsedTimer clock;
        clock.start();
        bar.setValue(top);
        list.viewport()->render(&image);
        QCoreApplication::processEvents();
        busy += elapsed(clock);
        ++pages;
        if (top >= bar.maximum())
            break;
    }
    list.stopBackgroundWork();
    // The setting is global and outlives the list, so it is put back for whatever runs next.
    UserDefaultsManagement::setHidePreviewImages(false);
    return busy;
}

void scrollHidden(benchmark::State &state) {
    prepare();
    int pages = 0;
    for (auto _ : state)
        record(state, "scrollFloor", scrollPages(true, pages) / pages);
    state.counters["pages"] = pages;
}

void scrollThumbnails(benchmark::State &state) {
    prepare();
    int pages = 0;
    for (auto _ : state)
        record(state, "scroll", scrollPages(false, pages) / pages);
    state.counters["pages"] = pages;
}

void printRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nRow thumbnails (best run of each):\n");
    std::printf("  %-50s %8.1f ms\n", "floor, 200 photos decoded scaled, cropped, encoded:", best("makeFloor") * 1000.0);
    // The count and photo size in these labels are plain text: they have to be changed by hand
    // along with photoCount and the image in prepare.
    printFigure("thumbnails of 200 4000 x 3000 photos, cold cache:", "make", "makeFloor", "<= 1.5");
    std::printf("  %-50s %8.3f ms\n", "floor, GUI time per page, thumbnails off:", best("scrollFloor") * 1000.0);
    printFigure("GUI time per page, thumbnails on, cold cache:", "scroll", "scrollFloor", "<= 1.25");
    std::printf("\n");
}

} // namespace

BENCHMARK(plainThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(cacheThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(scrollHidden)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(scrollThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(printRatios)->Iterations(1);
