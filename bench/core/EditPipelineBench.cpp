#include "bench/support/BenchLibrary.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The 1 MB note in a text storage kept styled by its pipeline, as an editor holds it.
struct Editor {
    Editor() : note(std::make_shared<Note>(QStringLiteral("bench"))) {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        AttributedString text(oneMegabyteNote());
        loadTasks(text);
        note->setContent(text);
        processor.setNoteProvider([this] { return note; });
        storage.setDelegate(&processor);
        storage.setAttributedString(text);
        // The floor: the same text in a bare document, which lays out nothing (no layout is ever
        // asked of it); the widgets' benchmarks hold a bare QPlainTextEdit as theirs.
        bare.setPlainText(text.string());
    }
    // A place inside a plain paragraph at about that share of the text.
    qsizetype paragraphAt(double share) const {
        return storage.string().indexOf(QStringLiteral("Some text"), qsizetype(share * double(storage.length()))) + 4;
    }

    std::shared_ptr<Note> note;
    TextStorage storage;
    TextStorageProcessor processor;
    QTextDocument bare;
};

Editor &editor() {
    static Editor shared;
    return shared;
}

double seconds(const QElapsedTimer &clock) {
    return BenchLibrary::elapsed(clock);
}

void report(benchmark::State &state, const std::string &figure, const std::string &floor) {
    state.counters["ms"] = BenchLibrary::best(figure) * 1000;
    state.counters["floor_ms"] = BenchLibrary::best(floor) * 1000;
    state.counters["ratio"] = BenchLibrary::best(figure) / BenchLibrary::best(floor);
}

// One character typed into a paragraph (mirror, blocks, paragraph pass, highlighter update),
// against the same character typed at the same place of a bare document holding the text.
void typeAt(benchmark::State &state, double share) {
    Editor &e = editor();
    const std::string name = "type" + std::to_string(int(share * 100));
    const std::string floor = name + "floor";
    const qsizetype at = e.paragraphAt(share);
    QTextCursor cursor(e.storage.document());
    QTextCursor bare(&e.bare);
    for (auto _ : state) {
        QElapsedTimer clock;
        cursor.setPosition(int(at));
        clock.start();
        cursor.insertText(QStringLiteral("x"));
        BenchLibrary::keepBest(name, seconds(clock));
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();

        bare.setPosition(int(at));
        clock.restart();
        bare.insertText(QStringLiteral("x"));
        BenchLibrary::keepBest(floor, seconds(clock));
        bare.setPosition(int(at));
        bare.setPosition(int(at + 1), QTextCursor::KeepAnchor);
        bare.removeSelectedText();
    }
    report(state, name, floor);
}

void BM_TypeAtFivePercent(benchmark::State &state) {
    typeAt(state, 0.05);
}
BENCHMARK(BM_TypeAtFivePercent)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_TypeAtHalfway(benchmark::State &state) {
    typeAt(state, 0.5);
}
BENCHMARK(BM_TypeAtHalfway)->Unit(benchmark::kMillisecond)->Iterations(60);

// The caret moved from one heading to the next, against redrawing those two blocks alone.
void BM_CaretBetweenHeadings(benchmark::State &state) {
    Editor &e = editor();
    const QString &text = e.storage.string();
    const qsizetype first = text.indexOf(QStringLiteral("## Section"), text.size() / 2) + 4;
    const qsizetype second = text.indexOf(QStringLiteral("## Section"), first) + 4;
    const QList<TextRange> blocks = *e.note->codeBlockRangesCache();
    const TextRange one = e.storage.attributedString().paragraphRange(TextRange(first, 0));
    const TextRange two = e.storage.attributedString().paragraphRange(TextRange(second, 0));
    NotesTextProcessor::refreshConcealedSyntax(e.storage, TextRange(first, 0), blocks, true);
    bool atFirst = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        NotesTextProcessor::refreshConcealedSyntax(e.storage, TextRange(atFirst ? second : first, 0), blocks, true);
        BenchLibrary::keepBest("caret", seconds(clock));
        atFirst = !atFirst;

        clock.restart();
        e.storage.redraw(one);
        e.storage.redraw(two);
        BenchLibrary::keepBest("caretFloor", seconds(clock));
    }
    report(state, "caret", "caretFloor");
}
BENCHMARK(BM_CaretBetweenHeadings)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
