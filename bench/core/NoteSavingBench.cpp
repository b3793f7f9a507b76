#include "bench/support/BenchLibrary.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/NotesTextProcessor.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

// The write of a long note's typing (on the writer queue, after a pause): its pictures, files
// and tasks turned back into Markdown and the file written, for the person-like note of 1 MB
// and 50 times over, both as it is read and styled as the editor holds it (with a run for
// every styled stretch). Its floor writes the same Markdown as UTF-8 to a file of its own.
namespace {

using namespace BenchLibrary;

constexpr qsizetype megabyte = 1024 * 1024;
constexpr std::array<int, 2> sizes{1, 50};

void BM_SaveLongNote(benchmark::State &state) {
    const std::string size = std::to_string(state.range(0));
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("long-note-save"));
    QString text;
    while (text.size() < state.range(0) * megabyte)
        text += oneMegabyteNote();
    const QString path = writePersonalNote(folder, QStringLiteral("Long.md"), text);
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), std::make_shared<Project>(QUrl::fromLocalFile(folder)));
    note->load(true);
    const AttributedString content = note->content();
    AttributedString styled = content;
    NotesTextProcessor::highlight(styled);

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        note->saveContent(content);
        keepBest(size + "save", elapsed(clock));

        clock.restart();
        note->saveContent(styled);
        keepBest(size + "styledSave", elapsed(clock));

        clock.restart();
        QFile file(folder + QStringLiteral("/Floor.md"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
            state.SkipWithError("the floor's file could not be written");
        file.close();
        keepBest(size + "floor", elapsed(clock));
    }
    QFile saved(path);
    if (!saved.open(QIODevice::ReadOnly) || QString::fromUtf8(saved.readAll()) != text)
        state.SkipWithError("the note was not saved as it was read");
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_SaveLongNote)->Arg(sizes[0])->Arg(sizes[1])->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    std::printf("\nA long note's write (best of each, and its first round):\n");
    for (const int megabytes : sizes) {
        const std::string size = std::to_string(megabytes);
        const std::string label = "the note of " + size + " MB";
        printFigure(label.c_str(), size + "save", size + "floor", nullptr);
        const std::string styledLabel = "the same note styled in the editor";
        printFigure(styledLabel.c_str(), size + "styledSave", size + "floor", nullptr);
    }
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
