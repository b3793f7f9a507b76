// Highlights files with KDE's engine and prints each file's best full pass in milliseconds:
//   kde-highlight-floor <rounds> <definition name>=<file> ...
// The formats are kept as runs, as an editor's highlighter would keep them; the engine is warmed
// up on each file before timing.
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One formatted range: `line` is an index into the lines given to pass(), `offset` and `length`
// count UTF-16 units within that line.
struct Run {
    int line;
    int offset;
    int length;
    quint16 format;
};

class Collector : public KSyntaxHighlighting::AbstractHighlighter {
public:
    std::vector<Run> runs;

    // Highlights all lines once and returns the milliseconds. clear() keeps the vector's capacity,
    // so passes after the warm-up hardly pay for allocation.
    double pass(const QStringList &lines) {
        runs.clear();
        QElapsedTimer timer;
        timer.start();
        // Starts as the state at the top of a file and is handed from line to line, so a block
        // comment opened on one line goes on in the next. The lines must therefore run in order.
        KSyntaxHighlighting::State state;
        for (current = 0; current < lines.size(); ++current)
            state = highlightLine(QStringView(lines[current]), state);
        return double(timer.nsecsElapsed()) / 1e6;
    }

protected:
    // Called by highlightLine() for the ranges of the line being processed. It is not told which
    // line that is, hence the `current` member as loop counter.
    void applyFormat(int offset, int length, const KSyntaxHighlighting::Format &format) override {
        runs.push_back({current, offset, length, format.id()});
    }

private:
    int current = 0;
};

}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kde-highlight-floor <rounds> <definition>=<file> ...\n");
        return 2;
    }
    // toInt() gives 0 for text that is no number, so at least one round runs and `best` gets a
    // real time.
    const int rounds = std::max(1, args[0].toInt());
    KSyntaxHighlighting::Repository repository;
    struct Job {
        QString file;
        QStringList lines;
        Collector highlighter;
        double best = 1e18;
    };
    // Sized up front because a Job holds a highlighter that can be neither copied nor moved, so
    // the vector could not grow.
    std::vector<Job> jobs(size_t(args.size() - 1));
    for (int i = 1; i < args.size(); ++i) {
        Job &job = jobs[size_t(i - 1)];
        // Splits at the first '=', so "C++=a=b.cpp" means definition "C++" and file "a=b.cpp".
        const int split = args[i].indexOf(QLatin1Char('='));
        const QString name = args[i].left(split);
        job.file = args[i].mid(split + 1);
        QFile file(job.file);
        if (split < 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i]));
            return 1;
        }
        job.lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const KSyntaxHighlighting::Definition definition = repository.definitionForName(name);
        if (!definition.isValid()) {
            std::fprintf(stderr, "no definition named %s\n", qPrintable(name));
            return 1;
        }
        job.highlighter.setDefinition(definition);
        job.highlighter.setTheme(repository.defaultTheme());
        job.highlighter.pass(job.lines);
    }
    // Rounds are the outer loop, so a slow spell of the machine is spread over the files instead
    // of spoiling every pass of one.
    for (int round = 0; round < rounds; ++round)
        for (Job &job : jobs)
            job.best = std::min(job.best, job.highlighter.pass(job.lines));
    for (const Job &job : jobs)
        std::printf("%s %.4f\n", qPrintable(job.file), job.best);
    return 0;
}
