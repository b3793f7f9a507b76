// Re-highlighting after one keystroke and a full highlight of a long code block, on generated
// C-like code and on cuts of the real files of every language that the system's packages ship,
// plus the inputs that make regular expressions slow. Targets on a desktop machine: a full
// 2,000-line block under 30 ms in every language; a typed character costing the same wherever
// it lies in the block (slowest / fastest <= 1.5) and at most 3x the cost of its line alone;
// the pathological blocks within the time limit.

#include "bench/support/ShippedCode.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/CommonModes.h"
#include "core/highlighter/GitHubLightTheme.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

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

AttributedString block(const QString &code, const QString &language = QStringLiteral("bench")) {
    return AttributedString(QStringLiteral("```") + language + u'\n' + code + QStringLiteral("```"));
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

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A block as a note brings it, not yet coloured.
double fullPassMicroseconds(const AttributedString &unstyled) {
    AttributedString text = unstyled;
    const auto start = std::chrono::steady_clock::now();
    highlighter().highlight(text, TextRange(0, text.length()), std::nullopt);
    return microsecondsSince(start);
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

// A character typed into one line of a block, the same line put at a few places of it in turn,
// and highlighted as the editor asks (the line's paragraph), then taken away again; beside the
// floor of highlighting that line as a block of its own. The line is one whose typed character
// restyles it alone wherever it stands: restyling a comment or string around it would cost by
// that construct's length, not by the place. The best of interleaved rounds, as the machine is
// shared.
struct TypedCharacter {
    QList<int> lines;        // where the line stands, counted in the block with it
    QList<qsizetype> places; // where its character is typed
    AttributedString text;
    AttributedString alone;
    std::vector<double> best;
    double lineAlone = 1e18;

    TypedCharacter(const QString &code, const QString &language, const QList<int> &wanted) {
        const qsizetype fence = 4 + language.size();
        const auto table = highlighter().getLanguage(language);
        QStringList codeLines = code.split(u'\n');
        if (!codeLines.isEmpty() && codeLines.last().isEmpty())
            codeLines.removeLast();
        // Typed after the line's second character.
        const auto placeIn = [&](const QStringList &all, int line) {
            qsizetype at = fence + 2;
            for (int i = 0; i < line; ++i)
                at += all.at(i).size() + 1;
            return at;
        };
        const auto restylesAlone = [&](const QStringList &all, int line) {
            const AttributedString before(block(all.join(u'\n') + u'\n', language));
            AttributedString typed = before;
            const qsizetype at = placeIn(all, line);
            typed.replaceCharacters(TextRange(at, 0), QStringLiteral("x"));
            return !highlighter().expandRangeForMultilineConstructs(
                       typed, typed.paragraphRange(TextRange(at, 1)), TextRange(fence, typed.length() - fence - 3),
                       table.get()) &&
                   !highlighter().expandRangeForMultilineConstructs(
                       before, before.paragraphRange(TextRange(at, 0)), TextRange(fence, before.length() - fence - 3),
                       table.get());
        };
        // A line holding a lone delimiter (a quote inside a string, say) turns the code after a
        // copy of it into one construct: put near the block's end, where the block's own line
        // restyles alone, its copy must too.
        const int nearEnd = std::max(0, int(codeLines.size()) - 10);
        const bool endRestylesAlone = restylesAlone(codeLines, nearEnd);
        const auto copyRestylesAlone = [&](int line) {
            if (!endRestylesAlone)
                return true;
            QStringList copied = codeLines;
            copied.insert(nearEnd, codeLines.at(line));
            return restylesAlone(copied, nearEnd);
        };
        // The first line from the middle on with a dozen characters that restyles alone.
        int probe = int(codeLines.size()) / 2;
        while (probe + 1 < codeLines.size() &&
               (codeLines.at(probe).size() < 12 || !restylesAlone(codeLines, probe) || !copyRestylesAlone(probe)))
            ++probe;
        const QString line = codeLines.at(probe);
        // Put at each place wanted, or the nearest after it where it restyles alone, or else the
        // nearest before it (the block may end inside a construct that is never closed).
        const auto tryAt = [&](int tried) {
            codeLines.insert(tried, line);
            if (restylesAlone(codeLines, tried))
                return true;
            codeLines.removeAt(tried);
            return false;
        };
        for (int want : wanted) {
            int at = std::min<int>(want + int(lines.size()), int(codeLines.size()));
            int placedAt = -1;
            for (int tried = at; placedAt < 0 && tried < codeLines.size(); ++tried) {
                if (tryAt(tried))
                    placedAt = tried;
            }
            const int earliest = lines.isEmpty() ? 0 : lines.last() + 1;
            for (int tried = at - 1; placedAt < 0 && tried >= earliest; --tried) {
                if (tryAt(tried))
                    placedAt = tried;
            }
            if (placedAt < 0) {
                codeLines.insert(at, line);
                placedAt = at;
            }
            lines.append(placedAt);
        }
        text = block(codeLines.join(u'\n') + u'\n', language);
        for (int at : std::as_const(lines))
            places.append(placeIn(codeLines, at));
        alone = block(line + u'\n', language);
        best.assign(size_t(lines.size()), 1e18);
        highlighter().highlight(text, TextRange(0, text.length()), std::nullopt);
    }

    double type(qsizetype at) {
        text.replaceCharacters(TextRange(at, 0), QStringLiteral("x"));
        const auto start = std::chrono::steady_clock::now();
        highlighter().highlight(text, TextRange(0, text.length()), text.paragraphRange(TextRange(at, 1)));
        const double typed = microsecondsSince(start);
        text.replaceCharacters(TextRange(at, 1), QString());
        highlighter().highlight(text, TextRange(0, text.length()), text.paragraphRange(TextRange(at, 0)));
        return typed;
    }

    void round() {
        for (qsizetype i = 0; i < places.size(); ++i) {
            best[size_t(i)] = std::min(best[size_t(i)], type(places[i]));
            lineAlone = std::min(lineAlone, fullPassMicroseconds(alone));
        }
    }

    double slowest() const { return *std::max_element(best.begin(), best.end()); }
    double spread() const { return slowest() / *std::min_element(best.begin(), best.end()); }
};

void BM_TypedCharacterAcrossTheBlock(benchmark::State &state) {
    TypedCharacter typed(longCode(), QStringLiteral("bench"), {10, 1000, 1990});
    for (auto _ : state) {
        for (int round = 0; round < 200; ++round)
            typed.round();
    }
    for (qsizetype i = 0; i < typed.lines.size(); ++i)
        state.counters["line" + std::to_string(typed.lines[i]) + "_us"] = typed.best[size_t(i)];
    state.counters["lineAlone_us"] = typed.lineAlone;
    state.counters["spread"] = typed.spread();
    state.counters["vsAlone"] = typed.slowest() / typed.lineAlone;
    std::printf("\nA character typed into one line put at lines %d, %d, %d of 2,000 (best of interleaved rounds):\n"
                "  %.1f, %.1f, %.1f us; the line alone %.1f us\n"
                "  slowest / fastest %.2f (target <= 1.5), slowest / line alone %.2f (target <= 3)\n\n",
                typed.lines[0], typed.lines[1], typed.lines[2], typed.best[0], typed.best[1], typed.best[2],
                typed.lineAlone, typed.spread(), typed.slowest() / typed.lineAlone);
    std::fflush(stdout);
}
BENCHMARK(BM_TypedCharacterAcrossTheBlock)->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor for real code: one pass over the same characters, without regular expressions,
// that splits them into the tokens a highlighter colours (words, numbers, quoted strings, line
// comments, other characters) and keeps each token's range and kind.
struct Token {
    qsizetype start;
    qsizetype length;
    int kind;
};

void scanTokens(QStringView text, std::vector<Token> &tokens) {
    tokens.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto isWord = [&](qsizetype at) { return at < n && (text[at].isLetterOrNumber() || text[at] == u'_'); };
    while (i < n) {
        const QChar c = text[i];
        const qsizetype start = i;
        int kind = 0;
        if (c == u'"' || c == u'\'' || c == u'`') {
            kind = 1;
            ++i;
            while (i < n && text[i] != c && text[i] != u'\n')
                i += text[i] == u'\\' ? 2 : 1;
            i = std::min(i + 1, n);
        } else if (c == u'#' || (c == u'/' && i + 1 < n && text[i + 1] == u'/')) {
            kind = 2;
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c.isDigit()) {
            kind = 3;
            while (isWord(i) || (i < n && text[i] == u'.'))
                ++i;
        } else if (isWord(i)) {
            kind = 4;
            while (isWord(i))
                ++i;
        } else {
            ++i;
            if (c.isSpace())
                continue;
        }
        tokens.push_back({start, i - start, kind});
    }
}

double scanMicroseconds(const QString &code, std::vector<Token> &tokens) {
    const auto start = std::chrono::steady_clock::now();
    scanTokens(code, tokens);
    benchmark::DoNotOptimize(tokens.data());
    return microsecondsSince(start);
}

// Two thousand lines of each language, cut from the files its packages installed here.
constexpr int shippedLines = 2000;
// Where a character is typed: near both ends, and at 5, 50 and 95 % of the block.
const QList<int> typedLines{10, shippedLines / 20, shippedLines / 2, shippedLines - shippedLines / 20, shippedLines - 10};

const ShippedCode::Block &shippedBlock(const QString &id) {
    static QHash<QString, ShippedCode::Block> cuts;
    if (!cuts.contains(id))
        cuts.insert(id, ShippedCode::forLanguage(id, shippedLines));
    return cuts[id];
}

void shippedFullPass(benchmark::State &state, const QString &id) {
    const ShippedCode::Block &cut = shippedBlock(id);
    if (cut.code.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no %1 file is installed").arg(id)));
        return;
    }
    const AttributedString unstyled = block(cut.code, id);
    for (auto _ : state)
        state.SetIterationTime(fullPassMicroseconds(unstyled) / 1e6);
    state.counters["chars"] = double(unstyled.length());
}

// A character typed at one line of the language's block, for profiling one case.
void shippedTypedCharacter(benchmark::State &state, const QString &id) {
    const ShippedCode::Block &cut = shippedBlock(id);
    if (cut.code.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no %1 file is installed").arg(id)));
        return;
    }
    TypedCharacter typed(cut.code, id, {int(state.range(0))});
    for (auto _ : state)
        state.SetIterationTime(typed.type(typed.places.first()) / 1e6);
}

// KDE's highlighting engine, where it is installed, as the outside floor: its syntax named for
// each of our languages (none where it has no such syntax).
QString kdeSyntax(const QString &id) {
    static const QHash<QString, QString> names{
        {"php", "PHP/PHP"}, {"javascript", "JavaScript"}, {"sql", "SQL"}, {"python", "Python"}, {"c", "C"},
        {"cpp", "C++"}, {"go", "Go"}, {"csharp", "C#"}, {"objectivec", "Objective-C"}, {"bash", "Bash"},
        {"perl", "Perl"}, {"html", "HTML"}, {"json", "JSON"}, {"xml", "XML"}, {"css", "CSS"}, {"sh", "Bash"},
        {"ts", "TypeScript"}, {"lisp", "Common Lisp"}, {"ruby", "Ruby"}, {"erlang", "Erlang"}, {"rust", "Rust"},
        {"matlab", "Octave"}, {"lua", "Lua"}, {"assembly", "GNU Assembler"}, {"r", "R Script"}, {"java", "Java"},
        {"swift", "Swift"}, {"kotlin", "Kotlin"}, {"dart", "Dart"}, {"groovy", "Groovy"}, {"scala", "Scala"},
        {"haskell", "Haskell"}, {"clojure", "Clojure"}};
    return names.value(id);
}

// One run of the outside floor over the given codes: the best pass of each in milliseconds, by
// the code's place in `codes`; empty when the floor is not built or fails.
std::vector<double> kdeFloorMilliseconds(const QList<QPair<QString, QString>> &codes) {
#ifdef QUIRNEL_KDE_HIGHLIGHT_FLOOR
    static QTemporaryDir folder;
    QStringList arguments{QStringLiteral("2")};
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString path = folder.filePath(QString::number(i));
        if (!QFile::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(codes[i].second.toUtf8()) < 0)
                return {};
        }
        arguments.append(codes[i].first + u'=' + path);
    }
    QProcess floor;
    floor.start(QStringLiteral(QUIRNEL_KDE_HIGHLIGHT_FLOOR), arguments);
    if (!floor.waitForFinished(120000) || floor.exitCode() != 0)
        return {};
    const QStringList lines = QString::fromUtf8(floor.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != codes.size())
        return {};
    std::vector<double> best;
    for (const QString &line : lines)
        best.push_back(line.section(u' ', -1).toDouble());
    return best;
#else
    Q_UNUSED(codes);
    return {};
#endif
}

// Runs last. Interleaved rounds over every language with installed files: the best full pass
// of each against the scan of the same code and KDE's engine on it, and a character typed near
// its start, middle and end.
void BM_ShippedCodeSummary(benchmark::State &state) {
    struct Row {
        QString id;
        const ShippedCode::Block *cut;
        AttributedString unstyled;
        std::unique_ptr<TypedCharacter> typed;
        double full = 1e18;
        double scan = 1e18;
        double kde = 1e18; // milliseconds; stays so where the engine has no such syntax
        double firstFull = 0;
    };
    QList<std::shared_ptr<Row>> rows;
    QStringList missing;
    for (const QString &id : ShippedCode::languages()) {
        const ShippedCode::Block &cut = shippedBlock(id);
        if (cut.code.isEmpty()) {
            missing.append(id);
            continue;
        }
        auto row = std::make_shared<Row>();
        row->id = id;
        row->cut = &cut;
        row->unstyled = block(cut.code, id);
        row->typed = std::make_unique<TypedCharacter>(cut.code, id, typedLines);
        rows.append(row);
    }
    QList<QPair<QString, QString>> kdeCodes;
    QList<std::shared_ptr<Row>> kdeRows;
    for (const auto &row : rows) {
        if (!kdeSyntax(row->id).isEmpty()) {
            kdeCodes.append({kdeSyntax(row->id), row->cut->code});
            kdeRows.append(row);
        }
    }
    bool kdeEngine = true;
    std::vector<Token> tokens;
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            for (const auto &row : rows) {
                const double full = fullPassMicroseconds(row->unstyled);
                if (round == 0)
                    row->firstFull = full;
                row->full = std::min(row->full, full);
                row->scan = std::min(row->scan, scanMicroseconds(row->cut->code, tokens));
                for (int typing = 0; typing < 5; ++typing)
                    row->typed->round();
            }
            if (kdeEngine) {
                const std::vector<double> kde = kdeFloorMilliseconds(kdeCodes);
                kdeEngine = kde.size() == size_t(kdeRows.size());
                for (size_t i = 0; kdeEngine && i < kde.size(); ++i)
                    kdeRows[qsizetype(i)]->kde = std::min(kdeRows[qsizetype(i)]->kde, kde[i]);
            }
        }
    }
    std::printf("\nReal code, %d lines of each language cut from the files installed here (best of 8 interleaved\n"
                "rounds). Floors: one regex-free scan of the same code into tokens, and KDE's highlighting engine\n"
                "on the same lines (%s).\n"
                "A character typed into one line of the code put at about lines 10, 100, 1000, 1900 and 1990\n"
                "(0.5, 5, 50, 95 and 99.5 %% of the block), beside that line highlighted alone.\n",
                shippedLines,
                kdeEngine ? "a program of its own, run between the rounds"
                          : "not installed here: scripts/install-bench-code installs it");
    std::printf("  %-11s %6s %8s %8s %7s %7s %6s  %24s %32s %6s %6s  %s\n", "language", "chars", "full ms", "scan ms",
                "x scan", "kde ms", "x kde", "typed at lines", "typed us", "spread", "xline", "cut from");
    double slowestFull = 0;
    double widestSpread = 0;
    double widestKde = 0;
    double slowestFirst = 0;
    QString slowestId;
    QString widestId;
    QString widestKdeId;
    for (const auto &row : rows) {
        const TypedCharacter &typed = *row->typed;
        QStringList lines;
        QStringList times;
        for (qsizetype i = 0; i < typed.lines.size(); ++i) {
            lines.append(QString::number(typed.lines[i]));
            times.append(QString::number(typed.best[size_t(i)], 'f', 1));
        }
        QString files = row->cut->files.first();
        if (row->cut->files.size() > 1)
            files += QStringLiteral(" and %1 more").arg(row->cut->files.size() - 1);
        if (row->cut->repeated)
            files += QStringLiteral(" (repeated)");
        const bool kde = row->kde < 1e17;
        const double xKde = kde ? row->full / 1000.0 / row->kde : 0;
        std::printf("  %-11s %6lld %8.2f %8.3f %7.1f %7s %6s  %24s %32s %6.2f %6.2f  %s\n", qPrintable(row->id),
                    static_cast<long long>(row->unstyled.length()), row->full / 1000.0, row->scan / 1000.0,
                    row->full / row->scan, kde ? qPrintable(QString::number(row->kde, 'f', 2)) : "-",
                    kde ? qPrintable(QString::number(xKde, 'f', 2)) : "-", qPrintable(lines.join(u'/')),
                    qPrintable(times.join(u'/')), typed.spread(), typed.slowest() / typed.lineAlone, qPrintable(files));
        slowestFirst = std::max(slowestFirst, row->firstFull);
        if (row->full > slowestFull) {
            slowestFull = row->full;
            slowestId = row->id;
        }
        if (typed.spread() > widestSpread) {
            widestSpread = typed.spread();
            widestId = row->id;
        }
        if (xKde > widestKde) {
            widestKde = xKde;
            widestKdeId = row->id;
        }
    }
    if (!missing.isEmpty())
        std::printf("  No installed file for: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
    std::printf("Slowest full pass %.2f ms (%s; target < 30 ms); widest typed-character spread %.2f (%s; target <= 1.5)\n",
                slowestFull / 1000.0, qPrintable(slowestId), widestSpread, qPrintable(widestId));
    if (widestKde > 0)
        std::printf("Highest ratio to KDE's engine %.2f (%s)\n", widestKde, qPrintable(widestKdeId));
    // The first round counts too: a note opened once meets no warmed-up pass.
    std::printf("First round: slowest full pass %.2f ms (target < 30 ms)\n", slowestFirst / 1000.0);
    std::printf("\n");
    std::fflush(stdout);
    state.counters["slowest_ms"] = slowestFull / 1000.0;
    state.counters["spread"] = widestSpread;
    state.counters["kde_ratio"] = widestKde;
}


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

// Registered after the benchmarks above, so the summary runs last.
const bool shippedRegistered = [] {
    for (const QString &id : ShippedCode::languages()) {
        benchmark::RegisterBenchmark(("BM_ShippedCodeFullPass/" + id.toStdString()).c_str(),
                                     [id](benchmark::State &state) { shippedFullPass(state, id); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("BM_ShippedCodeTypedCharacter/" + id.toStdString()).c_str(),
                                     [id](benchmark::State &state) { shippedTypedCharacter(state, id); })
            ->ArgsProduct({std::vector<int64_t>(typedLines.cbegin(), typedLines.cend())})
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("BM_ShippedCodeSummary", BM_ShippedCodeSummary)->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();
}
