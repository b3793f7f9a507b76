#include "bench/support/ShippedCode.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Longest line a source file a person reads is taken to have; longer ones mean generated or
// minified text.
constexpr qsizetype longestLine = 400;
constexpr int linesPerFile = 300;
constexpr qint64 largestFile = 8 * 1024 * 1024;

struct Patterns {
    const char *id;
    // Regular expressions over the whole path, the files of the first one taken first.
    std::vector<const char *> paths;
};

// File name endings shared by other kinds of files (Czech tutors as ".cs", Greek ones as ".el",
// Mac resource scripts as ".r", R's time series as ".ts") are narrowed to where code of the language lives.
const std::vector<Patterns> &patterns() {
    static const std::vector<Patterns> all{
        {"swift", {R"(\.swift$)"}},
        {"php", {R"(^/usr/share/php/.*\.php$)", R"(\.php$)"}},
        {"javascript", {R"(^/usr/share/javascript/.*(?<!\.min)\.js$)", R"((?<!\.min)\.js$)"}},
        {"sql", {R"(^/usr/share/postgresql/.*\.sql$)", R"(\.sql$)"}},
        {"python", {R"(^/usr/lib/python3[.0-9]*/[^/]+\.py$)", R"(\.py$)"}},
        {"c", {R"(^/usr/share/doc/.*\.c$)", R"(\.c$)"}},
        {"cpp", {R"(^/usr/include/c\+\+/[0-9]+/bits/[^/]+\.(h|tcc)$)", R"(\.(cpp|cc|cxx|hpp|hh|hxx)$)"}},
        {"java", {R"(\.java$)"}},
        {"go", {R"(\.go$)"}},
        {"rust", {R"(\.rs$)"}},
        {"csharp", {R"(^(?!.*/(groff|vim)/).*\.cs$)"}},
        {"kotlin", {R"(\.kts?$)"}},
        {"r", {R"(^/usr/(lib|share)/R/.*\.R$)", R"(\.R$)"}},
        {"ruby", {R"(\.rb$)"}},
        {"matlab", {R"(/(octave|matlab)/.*\.m$)"}},
        {"dart", {R"(\.dart$)"}},
        {"vb", {R"(\.(vb|vbs|bas)$)"}},
        {"assembly", {R"(\.(asm|s|S)$)"}},
        {"scratch", {R"(/scratch/.*\.(sb|txt)$)"}},
        {"groovy", {R"(\.(groovy|gradle)$)"}},
        {"objectivec", {R"(^(?!.*/(octave|matlab)/).*\.(m|mm)$)"}},
        {"scala", {R"(\.scala$)"}},
        {"bash", {R"(^/usr/share/bash-completion/completions/[^/.]+$)", R"(\.bash$)"}},
        {"haskell", {R"(\.l?hs$)"}},
        {"erlang", {R"(\.[eh]rl$)"}},
        {"perl", {R"(^/usr/share/perl/[^/]+/[^/]+\.pm$)", R"(\.p[lm]$)"}},
        {"lua", {R"(\.lua$)"}},
        {"clojure", {R"(\.clj[sc]?$)"}},
        {"html", {R"(^/usr/share/doc/.*\.html$)", R"(\.html?$)"}},
        {"json", {R"(^/usr/share/.*\.json$)", R"(\.json$)"}},
        {"xml", {R"(^/usr/share/mime/packages/.*\.xml$)", R"(\.xml$)"}},
        {"css", {R"(^/usr/share/.*\.css$)", R"(\.css$)"}},
        {"sh", {R"(\.sh$)", R"(^/usr/lib/git-core/git-sh-[a-z]+$)"}},
        {"ts", {R"(^(?!.*/R/).*(\.d)?\.m?ts$)"}},
        {"lisp", {R"(^(?!.*/tutor/).*\.(el|lisp|lsp|cl)$)"}},
        {"mermaid", {R"(\.(mmd|mermaid)$)"}},
    };
    return all;
}

// Trees that programs from outside the distribution's archive installed; their files are taken
// only for a language no packaged file has.
bool isForeign(const QString &path) {
    return path.startsWith(QStringLiteral("/usr/lib/google-cloud-sdk/")) ||
           path.startsWith(QStringLiteral("/usr/lib/node_modules/"));
}

// Every file under the four folders, walked once. The sources of a highlighting library are
// left out: the benchmark measures code people write, not other highlighters.
const QStringList &installedFiles() {
    static const QStringList files = [] {
        QStringList found;
        for (const char *root : {"/usr/share", "/usr/lib", "/usr/include", "/usr/src"}) {
            QDirIterator it(QString::fromUtf8(root), QDir::Files | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.contains(QStringLiteral("/highlight.js/")))
                    found.append(path);
            }
        }
        found.sort();
        std::stable_partition(found.begin(), found.end(), [](const QString &path) { return !isForeign(path); });
        return found;
    }();
    return files;
}

// The first lines of a file, or none when it is no text a person wrote.
QStringList cutOf(const QString &path) {
    QFile file(path);
    if (file.size() > largestFile || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return {};
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError())
        return {};
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines = lines.mid(0, linesPerFile);
    for (QString &line : lines) {
        if (line.size() > longestLine)
            return {};
        line.remove(u'\r');
        // A line that opens with three backticks would close the note's code block.
        if (line.startsWith(QStringLiteral("```")))
            line.prepend(u' ');
    }
    return lines;
}

} // namespace

namespace ShippedCode {

QStringList languages() {
    QStringList ids;
    for (const Patterns &language : patterns())
        ids.append(QString::fromUtf8(language.id));
    return ids;
}

Block forLanguage(const QString &id, int lines) {
    Block block;
    const auto language = std::find_if(patterns().cbegin(), patterns().cend(),
                                       [&](const Patterns &p) { return id == QString::fromUtf8(p.id); });
    if (language == patterns().cend())
        return block;
    QStringList taken;
    QStringList cut;
    // The trees from outside the archive only when the packaged files are too few.
    for (const bool foreign : {false, true}) {
        for (const char *pattern : language->paths) {
            const QRegularExpression expression(QString::fromUtf8(pattern));
            for (const QString &path : installedFiles()) {
                if (cut.size() >= lines)
                    break;
                if (isForeign(path) != foreign || taken.contains(path) || !expression.match(path).hasMatch())
                    continue;
                const QStringList part = cutOf(path);
                if (part.size() < 10)
                    continue;
                taken.append(path);
                cut.append(part);
            }
        }
    }
    if (cut.isEmpty())
        return block;
    block.files = taken;
    QStringList all = cut;
    while (all.size() < lines) {
        all.append(cut);
        block.repeated = true;
    }
    all = all.mid(0, lines);
    block.lines = int(all.size());
    block.code = all.join(u'\n') + u'\n';
    return block;
}

}
