// Re-highlighting after one keystroke and a full highlight of a long code block, plus the
// inputs that make regular expressions slow. Targets on a desktop machine: a keystroke under
// 5 ms and a full 2,000-line block under 50 ms; the pathological blocks within the time limit.

#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/CommonModes.h"
#include "core/highlighter/GitHubLightTheme.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
// Shaped like the C-family tables: a hundred-odd words in four classes and a dozen modes.
struct BenchLanguage : LanguageDefinition {
    BenchLanguage() {
        name = QStringLiteral("Bench");
        keywords = Keywords{
            {QStringLiteral("keyword"),
             {"auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
              "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
              "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef",
              "union", "unsigned", "void", "volatile", "while", "class", "namespace", "template",
              "typename", "public", "private", "protected", "virtual", "override", "final", "new",
              "delete", "try", "catch", "throw", "using", "operator", "friend", "explicit", "mutable"}},
            {QStringLiteral("literal"), {"true", "false", "nullptr", "NULL"}},
            {QStringLiteral("built_in"),
             {"printf", "fprintf", "sprintf", "malloc", "free", "calloc", "realloc", "memcpy", "memset",
              "strlen", "strcmp", "strcpy", "fopen", "fclose", "fread", "fwrite", "exit", "abort",
              "assert", "std", "string", "vector", "map", "set", "cout", "cin", "endl"}},
            {QStringLiteral("type"),
             {"int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
              "size_t", "ssize_t", "ptrdiff_t", "intptr_t", "uintptr_t", "bool", "wchar_t"}},
        };
        contains = {
            Mode(QStringLiteral("comment"), QStringLiteral("//"), QStringLiteral("\n")),
            Mode(QStringLiteral("comment"), QStringLiteral("/\\*"), QStringLiteral("\\*/")),
            Mode(QStringLiteral("meta"), QStringLiteral("^\\s*#\\s*(?:include|define|if|ifdef|ifndef|endif|pragma)\\b.*$")),
            Mode(QStringLiteral("class"), QStringLiteral("\\b(?:class|struct)\\s+\\w+")),
            Mode(QStringLiteral("function"), QStringLiteral("\\b[a-zA-Z_]\\w*(?=\\s*\\()")),
            CommonModes::stringDouble(),
            CommonModes::stringSingle(),
            Mode(QStringLiteral("number"), QStringLiteral("\\b0[xX][0-9a-fA-F]+\\b")),
            CommonModes::number(),
        };
    }
};

QString codeLine(int i) {
    switch (i % 8) {
    case 0: return QStringLiteral("// line %1: compute the next value\n").arg(i);
    case 1: return QStringLiteral("static int value_%1 = compute(%1, 0x1F, \"name %1\");\n").arg(i);
    case 2: return QStringLiteral("for (size_t k = 0; k < count; ++k) { total += items[k] * 3.5; }\n");
    case 3: return QStringLiteral("/* block comment %1\n").arg(i);
    case 4: return QStringLiteral("   still inside the comment */ if (ok) return true;\n");
    case 5: return QStringLiteral("#define LIMIT_%1 %1\n").arg(i);
    case 6: return QStringLiteral("struct Item%1 { uint32_t id; char tag = 'x'; };\n").arg(i);
    default: return QStringLiteral("printf(\"%d\\n\", value_%1); memset(buffer, 0, sizeof buffer);\n").arg(i);
    }
}

AttributedString block(const QString &code) {
    return AttributedString(QStringLiteral("```bench\n") + code + QStringLiteral("```"));
}

QString longCode() {
    QString code;
    for (int i = 0; i < 2000; ++i)
        code += codeLine(i);
    return code;
}

CodeHighlighter &highlighter() {
    static CodeHighlighter shared{CodeHighlighter::Options(GitHubLightTheme::make())};
    static const bool registered = [] {
        shared.registerLanguage(QStringLiteral("bench"), std::make_shared<BenchLanguage>());
        return true;
    }();
    (void)registered;
    return shared;
}

void BM_FullHighlight2000Lines(benchmark::State &state) {
    AttributedString text = block(longCode());
    const TextRange whole(0, text.length());
    for (auto _ : state)
        highlighter().highlight(text, whole, std::nullopt);
    state.counters["chars"] = double(text.length());
}
BENCHMARK(BM_FullHighlight2000Lines)->Unit(benchmark::kMillisecond);

// One keystroke in a line near the middle and one near the end of the block (the widening
// step searches the code up to the edit).
void BM_KeystrokeRehighlight2000Lines(benchmark::State &state) {
    AttributedString text = block(longCode());
    const TextRange whole(0, text.length());
    highlighter().highlight(text, whole, std::nullopt);
    const qsizetype at = text.length() * state.range(0) / 100;
    const TextRange paragraph = text.paragraphRange(TextRange(at, 0));
    for (auto _ : state)
        highlighter().highlight(text, whole, paragraph);
}
BENCHMARK(BM_KeystrokeRehighlight2000Lines)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);

// A character typed into line 10, 1,000 and 1,990 of one block in turn and highlighted as the
// editor asks (the line's paragraph), then taken away again, beside the floor of highlighting
// that line as a block of its own. The best of interleaved rounds, as the machine is shared.
void BM_TypedCharacterAcrossTheBlock(benchmark::State &state) {
    const QString code = longCode();
    const QString fence = QStringLiteral("```bench\n");
    const QList<int> lines{10, 1000, 1990};
    AttributedString text = block(code);
    highlighter().highlight(text, TextRange(0, text.length()), std::nullopt);
    QList<qsizetype> places;
    QList<AttributedString> alone;
    for (int line : lines) {
        qsizetype lineStart = 0;
        for (int i = 0; i < line; ++i)
            lineStart = code.indexOf(u'\n', lineStart) + 1;
        // Typed after the line's second character.
        places.append(fence.size() + lineStart + 2);
        alone.append(block(code.mid(lineStart, code.indexOf(u'\n', lineStart) + 1 - lineStart)));
    }
    const auto type = [&](qsizetype at) {
        text.replaceCharacters(TextRange(at, 0), QStringLiteral("x"));
        const auto start = std::chrono::steady_clock::now();
        highlighter().highlight(text, TextRange(0, text.length()), text.paragraphRange(TextRange(at, 1)));
        const double typed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        text.replaceCharacters(TextRange(at, 1), QString());
        highlighter().highlight(text, TextRange(0, text.length()), text.paragraphRange(TextRange(at, 0)));
        return typed;
    };
    const auto highlightAlone = [](const AttributedString &line) {
        AttributedString copy = line;
        const auto start = std::chrono::steady_clock::now();
        highlighter().highlight(copy, TextRange(0, copy.length()), std::nullopt);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> best(size_t(lines.size()), 1e18);
    double floor = 1e18;
    for (auto _ : state) {
        for (int round = 0; round < 200; ++round) {
            for (qsizetype i = 0; i < places.size(); ++i) {
                best[size_t(i)] = std::min(best[size_t(i)], type(places[i]));
                floor = std::min(floor, highlightAlone(alone[i]));
            }
        }
    }
    const double slowest = *std::max_element(best.begin(), best.end());
    const double fastest = *std::min_element(best.begin(), best.end());
    for (qsizetype i = 0; i < places.size(); ++i)
        state.counters["line" + std::to_string(lines[i]) + "_us"] = best[size_t(i)];
    state.counters["lineAlone_us"] = floor;
    state.counters["spread"] = slowest / fastest;
    state.counters["vsAlone"] = slowest / floor;
    std::printf("\nA character typed at lines 10, 1,000, 1,990 of 2,000 (best of interleaved rounds):\n"
                "  %.1f, %.1f, %.1f us; the line alone %.1f us\n"
                "  slowest / fastest %.2f (target <= 1.5), slowest / line alone %.2f (target <= 3)\n\n",
                best[0], best[1], best[2], floor, slowest / fastest, slowest / floor);
    std::fflush(stdout);
}
BENCHMARK(BM_TypedCharacterAcrossTheBlock)->Iterations(3)->Unit(benchmark::kMillisecond);

void runPathological(benchmark::State &state, const QString &code) {
    AttributedString text = block(code);
    const TextRange whole(0, text.length());
    for (auto _ : state)
        highlighter().highlight(text, whole, std::nullopt);
    state.counters["chars"] = double(text.length());
}

void BM_Pathological20000Digits(benchmark::State &state) {
    runPathological(state, QString(20000, u'7') + QStringLiteral("x ") + QString(20000, u'1')
                               + QStringLiteral(".5.\n"));
}
BENCHMARK(BM_Pathological20000Digits)->Unit(benchmark::kMillisecond);

void BM_Pathological20000BlankLines(benchmark::State &state) {
    runPathological(state, QStringLiteral("  \n").repeated(20000));
}
BENCHMARK(BM_Pathological20000BlankLines)->Unit(benchmark::kMillisecond);

void BM_Pathological20000CharIdentifier(benchmark::State &state) {
    runPathological(state, QStringLiteral("x") + QString(20000, u'a') + QStringLiteral(" (\n"));
}
BENCHMARK(BM_Pathological20000CharIdentifier)->Unit(benchmark::kMillisecond);

void BM_PathologicalUnclosedLiteral(benchmark::State &state) {
    runPathological(state, QStringLiteral("\"") + QStringLiteral("ab\\\"").repeated(10000) + QStringLiteral("\n"));
}
BENCHMARK(BM_PathologicalUnclosedLiteral)->Unit(benchmark::kMillisecond);
}
