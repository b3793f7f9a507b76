#include "core/Extensions/StringCounts.h"
#include "core/Extensions/StringDigests.h"

#include <benchmark/benchmark.h>

// A 1 MB note: the hash decides on every styling pass whether the cache holds, and the counters
// run on every edit of the main window.
namespace {
QString megabyteNote(bool ascii) {
    const QString line = ascii ? QStringLiteral("- [ ] a plain task line with some words in it\n")
                               : QString::fromUtf8("- [ ] Crème brûlée, 日本語 and 😀 in one line\n");
    QString text;
    while (text.size() < 1024 * 1024)
        text += line;
    return text;
}

void fnv1aOfNote(benchmark::State &state) {
    const QString text = megabyteNote(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(fnv1a(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void countWordsOfNote(benchmark::State &state) {
    const QString text = megabyteNote(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(countWords(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void countCharsOfNote(benchmark::State &state) {
    const QString text = megabyteNote(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(countChars(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
}

// Argument 1: pure ASCII; 0: mixed scripts and emoji.
BENCHMARK(fnv1aOfNote)->Arg(1)->Arg(0);
BENCHMARK(countWordsOfNote)->Arg(1)->Arg(0);
BENCHMARK(countCharsOfNote)->Arg(1)->Arg(0);
