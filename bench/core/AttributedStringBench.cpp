/*
 * Times edits, restyling and enumeration on a long attributed string. Each benchmark builds its
 * own string before its loop, and the editing ones undo their change within the pass, so the
 * length stays the same however many passes run.
 */
#include "core/AttributedString.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of text with a run every 100 characters, like a long styled note.
AttributedString largeNote() {
    const qsizetype size = 1 << 20;
    AttributedString s(QString(size, u'x'));
    // Styled and plain stretches of 100 alternate. Neighbouring runs differ in value: 0, 4, 1 and
    // so on.
    for (qsizetype i = 0; i < size; i += 200)
        s.addAttribute(QStringLiteral("k"), int(i % 7), TextRange(i, 100));
    return s;
}

void typeInTheMiddle(benchmark::State &state) {
    AttributedString s = largeNote();
    // Position 524338, in a plain stretch.
    const qsizetype middle = s.length() / 2 + 50;
    for (auto _ : state) {
        s.replaceCharacters(TextRange(middle, 0), QStringLiteral("a"));
        s.deleteCharacters(TextRange(middle, 1));
    }
}
BENCHMARK(typeInTheMiddle);

void restyleAParagraph(benchmark::State &state) {
    AttributedString s = largeNote();
    // Starts inside one styled run, covers the next whole and ends in the plain stretch after it.
    const TextRange paragraph(s.length() / 2 - 30, 260);
    for (auto _ : state) {
        s.addAttribute(QStringLiteral("j"), 1, paragraph);
        s.removeAttribute(QStringLiteral("j"), paragraph);
    }
}
BENCHMARK(restyleAParagraph);

void pasteAttributedText(benchmark::State &state) {
    AttributedString s = largeNote();
    AttributedString pasted = s.attributedSubstring(TextRange(0, 1000));
    // Position 524298, two characters before a styled run ends.
    const qsizetype middle = s.length() / 2 + 10;
    for (auto _ : state) {
        s.insert(pasted, middle);
        s.deleteCharacters(TextRange(middle, pasted.length()));
    }
}
BENCHMARK(pasteAttributedText);

void enumerateTheWholeText(benchmark::State &state) {
    const AttributedString s = largeNote();
    for (auto _ : state) {
        int runs = 0;
        s.enumerateAttribute(QStringLiteral("k"), TextRange(0, s.length()),
                             [&runs](const QVariant &, TextRange, bool &) { ++runs; });
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(enumerateTheWholeText);

} // namespace
