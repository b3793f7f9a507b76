/*
 * Fills two pages with the same generated text, wires each to its own storage, processor and
 * layout, and times how long the layout takes to draw the middle of each into an off-screen image.
 * A page does its wiring, text loading and first paint in its constructor, so the timed loop only
 * calls paint(). The benchmark switches the settings on first, checks that the pages really
 * differ, then paints them in turn and derives its counters from the best time of each.
 */
#include "app/View/LayoutManager.h"
#include "bench/support/BenchLibrary.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

// One viewport of the 1 MB note, full of code blocks, account lines, rule lines and tags, painted
// by the editor's layout: with its decorations, against the same page with them switched off
// (the same text without the attributes they are drawn from, and no code blocks known).
namespace {

using BenchLibrary::best;
using BenchLibrary::keepBest;

const QSize viewportSize(900, 700);

QString decoratedNote() {
    const QString chunk = QStringLiteral(
        "Some text with #tags and #more-tags in a line long enough to wrap somewhere near its end, or so.\n"
        "```swift\n"
        "let answer = 42\n"
        "print(answer)\n"
        "```\n"
        "login: alice@example.com\n"
        "password: hunter2\n"
        "***\n");
    QString text;
    // The loop stops at the first size of 1,048,576 or more, so it overshoots by less than one
    // chunk and this reserve covers the whole text.
    text.reserve(1024 * 1024 + chunk.size());
    while (text.size() < 1024 * 1024)
        text += chunk;
    return text;
}

struct Page {
    explicit Page(bool decorated) : note(std::make_shared<Note>(QStringLiteral("bench"))) {
        AttributedString text(decoratedNote());
        NotesTextProcessor::highlight(text);
        if (!decorated) {
            const TextRange all(0, text.length());
            for (const QString &key : {AttributedStringKey::tag, AttributedStringKey::ruleLine,
                                       AttributedStringKey::accountValue, AttributedStringKey::accountSecret})
                text.removeAttribute(key, all);
        }
        note->setContent(text);
        // The lambda holds this page's address, so a Page must stay where it was built.
        if (decorated)
            processor.setNoteProvider([this] { return note; });
        storage.setDelegate(&processor);
        layout = LayoutManager::install(storage);
        layout->setProcessor(&processor);
        layout->setTextContainerInset(QSizeF(20, 10));
        storage.document()->setDefaultFont(UserDefaultsManagement::noteFont());
        // Lines wrap at this width, so it has to be set before the document height is read for
        // top.
        storage.document()->setTextWidth(viewportSize.width());
        storage.setAttributedString(text);
        // Cleared after the text is set, so that nothing the steps above put in the cache remains.
        if (!decorated)
            note->setCodeBlockRangesCache(std::nullopt);
        // The middle of the note, laid out once before it is timed.
        top = layout->documentSize().height() / 2;
        paint();
    }

    void paint() {
        QImage image(viewportSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Moves document position top to image row 0; the clip below is in document coordinates,
        // so with top at 50,000 it spans 50,000 to 50,700.
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, top), QSizeF(viewportSize));
        layout->draw(&painter, context);
    }

    std::shared_ptr<Note> note;
    // Declared before storage and so destroyed after it: the storage never outlives its delegate.
    TextStorageProcessor processor;
    TextStorage storage;
    LayoutManager *layout = nullptr;
    qreal top = 0;
};

void BM_PaintDecoratedViewport(benchmark::State &state) {
    // Both settings come before the pages, whose constructors run the highlighter.
    UserDefaultsManagement::setInlineTags(true);
    UserDefaultsManagement::setCodeBlockHighlight(true);
    Page decorated(true);
    Page plain(false);
    const auto values = [](const Page &page) {
        int count = 0;
        page.storage.attributedString().enumerateAttribute(
            AttributedStringKey::accountValue, TextRange(0, page.storage.length()),
            [&](const QVariant &value, TextRange, bool &) { count += value.isValid() ? 1 : 0; });
        return count;
    };
    // Without this check, two equal pages would give a ratio near 1 that proves nothing; the error
    // keeps the loop from running.
    if (values(decorated) == 0 || values(plain) != 0 || !decorated.note->codeBlockRangesCache())
        state.SkipWithError("the pages do not differ in their decorations");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        decorated.paint();
        keepBest("decorated", BenchLibrary::elapsed(clock));
        clock.restart();
        plain.paint();
        keepBest("undecorated", BenchLibrary::elapsed(clock));
    }
    // Times are kept in seconds, so 0.004 becomes 4 ms.
    state.counters["ms"] = best("decorated") * 1000;
    state.counters["floor_ms"] = best("undecorated") * 1000;
    state.counters["ratio"] = best("decorated") / best("undecorated");
    BenchLibrary::printFigure("one decorated viewport of the 1 MB note", "decorated", std::string("undecorated"),
                              "within 2x");
}
// Each iteration covers both paints, so the separate figures are in the counters, not in the
// reported time.
BENCHMARK(BM_PaintDecoratedViewport)->Unit(benchmark::kMillisecond)->Iterations(100);


} // namespace
