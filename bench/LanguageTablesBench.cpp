// A full highlight of a 2,000-line block in each of the registered languages, then all of them
// again in interleaved rounds: the best time of each, its time per character beside the
// fastest table's (the floor), and the five slowest. Each block repeats a few typical lines of
// its language, comments, strings and numbers included, so every table's modes and keyword
// lists all get work.

#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/GitHubLightTheme.h"
#include "tests/core/highlighter/LanguageSamples.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {
QString blockOf(const QString &id, const QString &lines) {
    QString code;
    qsizetype lineCount = 0;
    const qsizetype perSample = lines.count(u'\n');
    while (lineCount < 2000) {
        code += lines;
        lineCount += perSample;
    }
    return QStringLiteral("```") + id + u'\n' + code + QStringLiteral("```");
}

CodeHighlighter &highlighter() {
    static CodeHighlighter shared{CodeHighlighter::Options(GitHubLightTheme::make())};
    return shared;
}

double highlightMilliseconds(const AttributedString &unstyled) {
    // A block as a note brings it, not yet coloured.
    AttributedString text = unstyled;
    const auto start = std::chrono::steady_clock::now();
    highlighter().highlight(text, TextRange(0, text.length()), std::nullopt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void fullHighlight(benchmark::State &state, const QString &id, const QString &lines) {
    const AttributedString unstyled(blockOf(id, lines));
    for (auto _ : state)
        state.SetIterationTime(highlightMilliseconds(unstyled) / 1000.0);
    state.counters["chars"] = double(unstyled.length());
}

// Runs last. Interleaved rounds over every language, the best of each: a busy machine slows
// single runs, not the best of them.
void summary(benchmark::State &state) {
    struct Row {
        QString id;
        AttributedString unstyled;
        double best = 1e18;
        double perCharacter() const { return best / double(unstyled.length()); }
    };
    QList<Row> rows;
    for (const auto &[id, lines] : LanguageSamples::all())
        rows.append({QString::fromUtf8(id), AttributedString(blockOf(QString::fromUtf8(id), QString::fromUtf8(lines)))});
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            for (Row &row : rows)
                row.best = std::min(row.best, highlightMilliseconds(row.unstyled));
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.best > b.best; });
    const auto byCharacter = [](const Row &a, const Row &b) { return a.perCharacter() < b.perCharacter(); };
    const Row &fastest = *std::min_element(rows.cbegin(), rows.cend(), byCharacter);
    const Row &slowest = *std::max_element(rows.cbegin(), rows.cend(), byCharacter);
    std::printf("\nFull highlight of 2,000 lines, best of 8 interleaved rounds (floor: the fastest table per character,\n"
                "%s at %.3f us per character):\n", qPrintable(fastest.id), fastest.perCharacter() * 1000.0);
    for (const Row &row : rows)
        std::printf("  %-12s %7.2f ms  %7.3f us/char  %5.2f x floor\n", qPrintable(row.id), row.best,
                    row.perCharacter() * 1000.0, row.perCharacter() / fastest.perCharacter());
    std::printf("Slowest block %.2f ms (%s; target < 30 ms); slowest per character %.2f x the fastest table (%s; target <= 4)\n\n",
                rows.first().best, qPrintable(rows.first().id), slowest.perCharacter() / fastest.perCharacter(),
                qPrintable(slowest.id));
    std::fflush(stdout);
    state.counters["slowest_ms"] = rows.first().best;
    state.counters["ratio"] = slowest.perCharacter() / fastest.perCharacter();
}

const bool registered = [] {
    for (const auto &[id, lines] : LanguageSamples::all()) {
        const QString language = QString::fromUtf8(id);
        const QString code = QString::fromUtf8(lines);
        benchmark::RegisterBenchmark((std::string("BM_FullHighlight2000Lines/") + id).c_str(),
                                     [language, code](benchmark::State &state) { fullHighlight(state, language, code); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("BM_AllLanguagesBestOfRounds", summary)->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();
}
