/*
 * Times the note list's reset and its page-by-page drawing, each against a floor, and prints the
 * results side by side. The benchmark that runs first fills the shared notes and titles, and the
 * later ones reuse them. Each pass starts its clock only after the untimed set-up and files its
 * time under a name. The closing report looks those names up again, so it has to be registered
 * after the benchmarks that record them.
 */
#include "app/View/NoteCellLayout.h"
#include "app/View/NoteCellView.h"
#include "app/View/NotesTableView.h"
#include "bench/support/BenchLibrary.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The note list over 10,000 notes read back from their folders' notes caches: a reset with the
// layout of every row beside the least any list does for one (a plain list of the same titles
// with rows of one height, so that no row's text is measured), and scrolling page by page, each
// page drawn into an image, beside plain text drawing of the same rows' texts at the same places.
namespace {

using namespace BenchLibrary;

// Both reset benchmarks size their lists with these, so the floor and the note list are laid out
// for the same area.
constexpr int listWidth = 320;
constexpr int listHeight = 800;

// Filled once by prepare(), which also takes a non-empty list as the sign that its work is done.
QList<std::shared_ptr<Note>> g_notes;
// One entry for each of g_notes, in the same order, so the plain list has as many rows as the note
// list.
QStringList g_titles;

// The Markdown of one note, with markup in both its heading and its first paragraph. Each list
// item adds 63 bytes until the text reaches 1500, so it ends at 1500 to 1562 bytes, plus the final
// newline.
QByteArray noteText(int folder, int note) {
    QByteArray text = "# Note **" + QByteArray::number(folder) + "-" + QByteArray::number(note) + "** of the week\n\n";
    text += "Some *words* about [a topic](other.md) and `code`, with __more__ words after them";
    // Notes 0, 10, 20 and so on link a picture by a path relative to their folder, where prepare()
    // saves it.
    if (note % 10 == 0)
        text += "\n\n![a picture](i/picture.png)";
    while (text.size() < 1500)
        text += "\n- an item of a list with a few more words in it, as notes have";
    return text + "\n";
}

// Written, loaded and cached once; the list then gets the notes the caches give back.
void prepare() {
    if (!g_notes.isEmpty())
        return;
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("list-library"));
    UserDefaultsManagement::setCustomStoragePath(root);
    UserDefaultsManagement::setCrashedLastTime(false);
    Storage &storage = Storage::shared();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);

    QList<std::shared_ptr<Project>> folders;
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString dir = root + QStringLiteral("/Folder %1").arg(folder);
        // Creates the folder itself along with its picture folder, so the notes can be written
        // straight into it.
        QDir().mkpath(dir + QStringLiteral("/i"));
        picture.save(dir + QStringLiteral("/i/picture.png"));
        for (int note = 0; note < notesPerFolder; ++note) {
            QFile file(dir + QStringLiteral("/Note %1.md").arg(note));
            if (file.open(QIODevice::WriteOnly))
                file.write(noteText(folder, note));
        }
        auto project = std::make_shared<Project>(QUrl::fromLocalFile(dir));
        project->settings.firstLineAsTitle = true;
        storage.insertProject(project);
        const QList<std::shared_ptr<Note>> notes = project->loadNotes(false);
        for (int index = 0; index < notes.size(); ++index) {
            notes.at(index)->load(true);
            // Pins rows 0, 50, 100 and so on of each folder's notes.
            notes.at(index)->setIsPinned(index % 50 == 0);
        }
        // Comes after the loop so that the cache is saved from notes already loaded and pinned.
        project->isReadyForCacheSaving = true;
        project->saveCache();
        folders.append(project);
    }
    // Takes the notes loaded above out of the registry before the caches are read back.
    storage.setNoteList({});
    for (const auto &project : folders) {
        // A folder that gives back no cache adds no notes.
        if (const auto cached = project->notesFromCache())
            g_notes += *cached;
    }
    for (const auto &note : g_notes)
        g_titles.append(note->getTitle().value_or(QString()));
}

// On screen, with every note listed.
void showNotes(NotesTableView &list) {
    // The layout is finished before returning because the callers go on to read row rectangles and
    // the scroll bar's maximum, which are final only once every row has its place.
    list.resize(listWidth, listHeight);
    list.show();
    list.setNoteList(g_notes);
    list.reloadData();
    list.finishItemsLayout();
}

// Forces the layout a reset put off, as the first paint would.
void layOut(const QListView &list) {
    // The last row's rectangle depends on the rows above it, so asking for it lays them all out:
    // with 10,000 rows it asks for row 9,999. An empty model has no row to ask for.
    const int rows = list.model()->rowCount();
    if (rows > 0)
        benchmark::DoNotOptimize(list.visualRect(list.model()->index(rows - 1, 0)));
}

// The note list lays its rows out in batches: every row, at once, for a fair comparison.
void layOut(NotesTableView &list) {
    list.finishItemsLayout();
}

void plainListReset(benchmark::State &state) {
    prepare();
    QListView list;
    // The note list knows its rows' heights from their kinds; measuring each title's text is work
    // it does not do, so the floor does not either.
    list.setUniformItemSizes(true);
    list.resize(listWidth, listHeight);
    list.show();
    QStringListModel model;
    list.setModel(&model);
    for (auto _ : state) {
        // Emptied and settled before the clock starts, so each pass times the way from no rows to
        // the full list.
        model.setStringList({});
        layOut(list);
        QElapsedTimer clock;
        clock.start();
        model.setStringList(g_titles);
        layOut(list);
        record(state, "resetFloor", elapsed(clock));
    }
}

void noteListReset(benchmark::State &state) {
    prepare();
    NotesTableView list;
    list.resize(listWidth, listHeight);
    list.show();
    for (auto _ : state) {
        list.setNoteList({});
        layOut(list);
        QElapsedTimer clock;
        clock.start();
        list.setNoteList(g_notes);
        list.reloadData();
        layOut(list);
        record(state, "reset", elapsed(clock));
    }
    int loading = 0;
    // Each note adds 0 or 1, so a single note that still needs loading is enough to mark the run
    // as failed.
    for (const auto &note : g_notes)
        loading += NoteCellView::needsLoading(*note);
    if (loading > 0)
        state.SkipWithError("cached notes were loaded");
}

// What one page shows: each row's place and texts, taken from the list itself.
struct PageRow {
    // In viewport coordinates at the page's scroll position, so it serves directly as a place in
    // the page's image; a row cut by the upper edge has a negative top.
    QRectF rect;
    QString title, preview, date;
    // Where the date starts so that it ends at the right inset: a row 320 wide and a date 60 wide
    // give 260 less the inset.
    qreal dateLeft = 0;
};

// Walks the list one viewport height at a time, as noteListPages does, and needs it fully laid
// out. A row crossing a page's edge is listed on both pages, since both show part of it.
QList<QList<PageRow>> pagesOf(NotesTableView &list, const QFont &dateFont) {
    const QFontMetricsF dateMetrics(dateFont);
    QList<QList<PageRow>> pages;
    QScrollBar &bar = *list.verticalScrollBar();
    const QAbstractItemModel &model = *list.model();
    for (int top = 0;; top += list.viewport()->height()) {
        // The bar clamps the value, so the last page can overlap the one before. With a height of
        // 800 and a maximum of 2000, the tops 0, 800, 1600 and 2400 give four pages, the last
        // shown at 2000.
        bar.setValue(top);
        QList<PageRow> page;
        QModelIndex index = list.indexAt(QPoint(0, 0));
        while (index.isValid() && list.visualRect(index).top() < list.viewport()->height()) {
            const QRectF rect = list.visualRect(index);
            const QString date = index.data(NoteListModel::DateRole).toString();
            page.append({rect, index.data().toString(), index.data(NoteListModel::PreviewRole).toString(), date,
                         rect.width() - NoteCellLayout::rightInset - dateMetrics.horizontalAdvance(date)});
            // Past the last row the model returns an invalid index, which ends the page.
            index = model.index(index.row() + 1, 0);
        }
        pages.append(page);
        // Tested after the page is taken, so a list too short to scroll still gives one page.
        if (top >= bar.maximum())
            break;
    }
    return pages;
}

void drawTextPages(benchmark::State &state) {
    prepare();
    NotesTableView list;
    showNotes(list);
    const int margin = list.cellView().topMargin();
    const QFont title = list.cellView().titleFont();
    const QFont date = list.cellView().dateFont();
    const QFont preview = list.cellView().previewFont();
    // Gathered before the timed loop, which is left with drawing alone.
    const QList<QList<PageRow>> pages = pagesOf(list, date);
    // drawText places the baseline at the given point, so the ascent is added to each text's top.
    const qreal titleAscent = QFontMetricsF(title).ascent();
    const qreal dateAscent = QFontMetricsF(date).ascent();
    const qreal previewAscent = QFontMetricsF(preview).ascent();
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const QList<PageRow> &page : pages) {
            image.fill(Qt::white);
            // Lives for one page, so it has let go of the image before the next fill.
            QPainter painter(&image);
            for (const PageRow &row : page) {
                const qreal y = row.rect.top();
                painter.setFont(title);
                painter.drawText(QPointF(NoteCellLayout::textLeft, y + NoteCellLayout::titleTop(margin) + titleAscent),
                                 row.title);
                painter.setFont(preview);
                painter.drawText(
                    QPointF(NoteCellLayout::textLeft, y + NoteCellLayout::previewTop(margin) + previewAscent),
                    row.preview);
                painter.setFont(date);
                painter.drawText(QPointF(row.dateLeft, y + NoteCellLayout::dateTop(margin) + dateAscent),
                                 row.date);
            }
        }
        record(state, "pagesFloor", elapsed(clock));
    }
    state.counters["pages"] = static_cast<double>(pages.size());
}

void noteListPages(benchmark::State &state) {
    prepare();
    NotesTableView list;
    showNotes(list);
    layOut(list);
    QScrollBar &bar = *list.verticalScrollBar();
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        // Restarted on each pass, so the counter reports the pages of one pass and can be compared
        // with that of drawTextPages.
        pages = 0;
        QElapsedTimer clock;
        clock.start();
        for (int top = 0;; top += list.viewport()->height()) {
            bar.setValue(top);
            // Paints into the image before returning, so each page is fully drawn within the timed
            // loop without waiting for a paint event.
            list.viewport()->render(&image);
            ++pages;
            if (top >= bar.maximum())
                break;
        }
        record(state, "pages", elapsed(clock));
    }
    state.counters["pages"] = pages;
}

void printRatios(benchmark::State &state) {
    // The loop has nothing to time, but a benchmark has to run through its state to count as run.
    for (auto _ : state) {
    }
    std::printf("\nNote list on %lld cached notes in %d folders (best run of each):\n",
                static_cast<long long>(g_notes.size()), folderCount);
    // The recorded times are in seconds, hence the factor of 1000.
    std::printf("  %-44s %8.1f ms\n", "floor, plain list of one-height rows reset:", best("resetFloor") * 1000.0);
    printFigure("note list reset and laid out:", "reset", "resetFloor", "<= 3");
    std::printf("  %-44s %8.1f ms\n", "floor, the rows' texts drawn, every page:", best("pagesFloor") * 1000.0);
    printFigure("note list scrolled and drawn, every page:", "pages", "pagesFloor", "<= 4");
    std::printf("\n");
}

} // namespace

// With manual time the framework reports the time handed to it instead of the whole loop's, which
// leaves the emptying between passes out.
BENCHMARK(plainListReset)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(noteListReset)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(drawTextPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(noteListPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(printRatios)->Iterations(1);
