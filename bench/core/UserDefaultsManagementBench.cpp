#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

// The text styling and the note list read settings constantly: a read must stay a memory lookup.

namespace {
void fill() {
    // About as many keys as a long-used installation holds.
    for (int i = 0; i < 150; ++i)
        KeyValueStore::userDefaults().setValue(QStringLiteral("filler%1").arg(i), i);
    UserDefaultsManagement::setFontSize(15);
}

void BM_ReadFlag(benchmark::State &state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserDefaultsManagement::hideMarkdownSyntax());
}
BENCHMARK(BM_ReadFlag);

void BM_ReadWholeNumber(benchmark::State &state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserDefaultsManagement::fontSize());
}
BENCHMARK(BM_ReadWholeNumber);

void BM_ReadThemeByName(benchmark::State &state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserDefaultsManagement::codeTheme());
}
BENCHMARK(BM_ReadThemeByName);

// Readers on several threads at once, as the note loading and searching queues do.
void BM_ReadFlagContended(benchmark::State &state) {
    if (state.thread_index() == 0)
        fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserDefaultsManagement::inlineTags());
}
BENCHMARK(BM_ReadFlagContended)->Threads(4);

void BM_ReadNoteFont(benchmark::State &state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserDefaultsManagement::noteFont());
}
BENCHMARK(BM_ReadNoteFont);
}
