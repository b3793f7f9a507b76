/*
 * Times PreviewPage::buildPage on a generated Markdown note of about 1 MB, once without images and
 * once with 50 photos, against a floor measured in the same loop. Both benchmarks go through
 * measure(), which has library() write the note and its photos to a temporary folder and load the
 * note. Each iteration then times three steps: the page build, the note's prettified content, and
 * a bare render plus image copies. The summed nanoseconds become per-iteration counters and ratios
 * at the end.
 */
#include "core/Business/MarkdownRendering.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Project.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int imageCount = 50;

// About 1 MB of a long note: headings, paragraphs with links, task lists, tables and code,
// with the given image links spread through it.
QString oneMegabyteNote(int images) {
    QString note;
    int section = 0;
    // The size is checked once per section, so the last section is complete and the note ends
    // slightly above 1,048,576 characters.
    while (note.size() < 1024 * 1024) {
        ++section;
        note += QStringLiteral("## Section %1\n\nSome text with a [link](https://x.org/%1), **bold** and `code`.\n"
                               "A second line of the paragraph.\n\n")
                    .arg(section);
        // arg() fills only the lowest-numbered marker, here both %1, and leaves %20 alone. Section
        // 3 thus links i/photo%203.jpg, the escaped form of the file "photo 3.jpg" that library()
        // writes; the two names must stay in step.
        if (section <= images)
            note += QStringLiteral("![photo %1](i/photo%20%1.jpg)\n\n").arg(section);
        note += QStringLiteral("- [ ] open task %1\n- [x] done task\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n").arg(section);
        note += QStringLiteral("```python\ndef f(x):\n    return x * %1\n```\n\n").arg(section);
    }
    return note;
}

QByteArray photo(int seed) {
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * seed) & 255, (y + seed) & 255, (x ^ y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

struct Library {
    QString folder;
    std::shared_ptr<Note> note;
    QStringList images;
};

Library library(int images) {
    Library made;
    made.folder = TestEnvironment::makeTempDir(QStringLiteral("bench"));
    QDir().mkpath(made.folder + QStringLiteral("/i"));
    // Counts from 1 like the sections of the note, so each image link has its file.
    for (int i = 1; i <= images; ++i) {
        const QString path = made.folder + QStringLiteral("/i/photo %1.jpg").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(photo(i)) < 0)
            std::abort();
        made.images.append(path);
    }
    const QString path = made.folder + QStringLiteral("/Long.md");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(oneMegabyteNote(images).toUtf8()) < 0)
        std::abort();
    // QFile buffers writes and this one stays in scope to the end, so closing it puts the whole
    // text on disk before the Note is made on the same path.
    file.close();
    const auto project = std::make_shared<Project>(QUrl::fromLocalFile(made.folder));
    made.note = std::make_shared<Note>(QUrl::fromLocalFile(path), project);
    made.note->load(false);
    return made;
}

// buildPage into the preview's page folder against its floor in the same run: the bare render
// of the note's text and, with images, a plain copy of each image file.
void measure(benchmark::State &state, int images) {
    UserDefaultsManagement::setFirstLineAsTitle(false);
    const Library lib = library(images);
    const std::optional<QString> page = PrivateTempFolder::subfolder(PreviewPage::previewFolderName);
    if (!page || !PreviewPage::resourceFolder()) {
        state.SkipWithError("no page folder or page resources");
        return;
    }
    const QUrl at = QUrl::fromLocalFile(*page);
    // Fetched before the loop, so the floor times rendering and copying alone.
    const QString text = lib.note->contentString();
    PreviewPage::buildPage(*lib.note, at, false, false); // the resources, once
    const QString copies = TestEnvironment::makeTempDir(QStringLiteral("copies"));

    qint64 pageNs = 0;
    qint64 floorNs = 0;
    qint64 prettifyNs = 0;
    // The time the benchmark library reports covers all three steps together; only the counters
    // tell them apart.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(PreviewPage::buildPage(*lib.note, at, false, false));
        pageNs += timer.nsecsElapsed();

        // The note's own conversion to the Markdown that is rendered, a step of buildPage the
        // floor lacks: shown apart so the page's own cost can be read off.
        timer.restart();
        benchmark::DoNotOptimize(lib.note->getPrettifiedContent());
        prettifyNs += timer.nsecsElapsed();

        timer.restart();
        benchmark::DoNotOptimize(renderMarkdownHTML(text, true, true));
        for (const QString &image : lib.images) {
            const QString copy = copies + u'/' + QFileInfo(image).fileName();
            // QFile::copy refuses to overwrite, so without the removal only the first iteration
            // would copy anything and the floor would come out too low.
            QFile::remove(copy);
            QFile::copy(image, copy);
        }
        floorNs += timer.nsecsElapsed();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["page_ms"] = static_cast<double>(pageNs) / n / 1e6;
    state.counters["floor_ms"] = static_cast<double>(floorNs) / n / 1e6;
    // Both sums cover the same iterations, so no division by n is needed: 600 ms of page time over
    // 400 ms of floor gives 1.5, just at the limit reported below.
    state.counters["ratio"] = floorNs > 0 ? static_cast<double>(pageNs) / static_cast<double>(floorNs) : 0;
    state.counters["ratio_limit"] = 1.5;
    state.counters["prettify_ms"] = static_cast<double>(prettifyNs) / n / 1e6;
    // With 100 ms of prettifying in that example, (600 - 100) / 400 gives 1.25.
    state.counters["ratio_without_prettify"] =
        floorNs > 0 ? static_cast<double>(pageNs - prettifyNs) / static_cast<double>(floorNs) : 0;
}

void BM_BuildPageWithoutImages(benchmark::State &state) {
    measure(state, 0);
}
BENCHMARK(BM_BuildPageWithoutImages)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuildPageWith50Images(benchmark::State &state) {
    measure(state, imageCount);
}
BENCHMARK(BM_BuildPageWith50Images)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
