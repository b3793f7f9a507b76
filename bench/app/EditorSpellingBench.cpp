#include "app/View/EditTextView.h"
#include "bench/support/BenchLibrary.h"
#include "bench/support/BigNoteEditor.h"
#include "core/Business/Note.h"
#include "core/SpellingWords.h"
#include "core/TextStorage.h"
#include "platform/SpellChecker.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QThread>

#include <hunspell/hunspell.hxx>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Spelling in the editor of the 1 MB note: the check of the page in sight after a keystroke,
// against the floor of Hunspell's own spell() over the same words.
namespace {

using namespace BenchLibrary;

const char *const dictionaryFolder = "/usr/share/hunspell";

struct Editor : BigNoteEditor {
    Editor() : BigNoteEditor(QStringLiteral("editor-spelling")) {
        view->setTextCheckingEnabled(EditTextView::TextChecking::continuousSpellChecking, true);
        // Halfway down, where a keystroke costs what it costs anywhere.
        const AttributedString &text = view->textStorage()->attributedString();
        view->setSelectedRange(TextRange(text.paragraphRange(TextRange(text.length() / 2, 0)).location, 0));
        view->ensureCursorVisible();
        view->updateSpellingMarks();
        // The whole-note lookup of the newly shown note runs off the main thread; let it end.
        QThread::sleep(2);
    }
    // The words the page in sight holds, as the check sees them.
    std::vector<std::string> visibleWords() const {
        std::vector<std::string> words;
        const AttributedString &text = view->textStorage()->attributedString();
        const QList<TextRange> blocks = note->codeBlockRangesCache().value_or(QList<TextRange>());
        const QRect area = view->viewport()->rect();
        const QTextBlock last = view->cursorForPosition(area.bottomRight()).block();
        for (QTextBlock block = view->cursorForPosition(area.topLeft()).block();
             block.isValid() && block.blockNumber() <= last.blockNumber(); block = block.next())
            for (const TextRange &word :
                 SpellingWords::checkable(text, TextRange(block.position(), block.length() - 1), blocks))
                words.push_back(text.string().mid(word.location, word.length).toUtf8().toStdString());
        return words;
    }
};

Editor &editor() {
    return madeUntilQuit<Editor>();
}

std::size_t wordCount = 0;

void BM_SpellFloor(benchmark::State &state) {
    const std::string folder(dictionaryFolder);
    Hunspell hunspell((folder + "/en_US.aff").c_str(), (folder + "/en_US.dic").c_str());
    const std::vector<std::string> words = editor().visibleWords();
    wordCount = words.size();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int wrong = 0;
        for (const std::string &word : words)
            wrong += hunspell.spell(word) ? 0 : 1;
        benchmark::DoNotOptimize(wrong);
        record(state, "floor", elapsed(clock));
    }
}
BENCHMARK(BM_SpellFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A letter typed, then the check that follows it.
void BM_CheckAfterKeystroke(benchmark::State &state) {
    EditTextView &view = *editor().view;
    TextStorage &text = *view.textStorage();
    for (auto _ : state) {
        const qsizetype caret = view.selectedRange().location;
        text.replaceCharacters(TextRange(caret, 0), QStringLiteral("x"));
        QElapsedTimer clock;
        clock.start();
        view.updateSpellingMarks();
        record(state, "check", elapsed(clock));
        text.replaceCharacters(TextRange(caret, 1), QString());
    }
}
BENCHMARK(BM_CheckAfterKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nSpelling in the editor of a 1 MB note: %zu words in sight, %lld marked, dictionary %s\n", wordCount,
                static_cast<long long>(editor().view->misspelledRanges().size()),
                qPrintable(SpellChecker::shared().dictionaryName()));
    printFigure("checking the page in sight after a keystroke", "check", "floor", "<= 2x");
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
