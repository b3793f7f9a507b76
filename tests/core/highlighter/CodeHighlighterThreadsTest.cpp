// One highlighter styling blocks on several threads at once, as the editor's background styling
// and its typing do: every thread must get the result of styling alone.
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/GitHubDarkTheme.h"
#include "tests/core/highlighter/LanguageSamples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Job {
    AttributedString unstyled;
    std::optional<TextRange> edited;
};

AttributedString styled(const CodeHighlighter &highlighter, const Job &job) {
    AttributedString text = job.unstyled;
    highlighter.highlight(text, TextRange(0, text.length()), job.edited);
    return text;
}

} // namespace

TEST(CodeHighlighterThreads, OneHighlighterOnSeveralThreads) {
    const CodeHighlighter::Options options(GitHubDarkTheme::make());
    std::vector<Job> jobs;
    for (const auto &[id, lines] : LanguageSamples::all()) {
        const QString block = QStringLiteral("```") + QString::fromUtf8(id) + u'\n' +
                              QString::fromUtf8(lines).repeated(3) + QStringLiteral("```");
        jobs.push_back({AttributedString(block), std::nullopt});
        // An edit two lines in, widened over the constructs around it.
        const qsizetype second = block.indexOf(u'\n', block.indexOf(u'\n') + 1) + 1;
        jobs.push_back({AttributedString(block), TextRange(second, 1)});
    }
    std::vector<AttributedString> alone;
    {
        const CodeHighlighter reference(options);
        for (const Job &job : jobs)
            alone.push_back(styled(reference, job));
    }

    constexpr int threadCount = 6;
    // Fresh highlighters, so that what each keeps is first made while the threads run.
    for (int round = 0; round < 10; ++round) {
        const CodeHighlighter highlighter(options);
        std::atomic<bool> go = false;
        std::vector<std::vector<AttributedString>> results(threadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                while (!go)
                    std::this_thread::yield();
                // Each thread starts at another job, so different tables run side by side.
                for (std::size_t i = 0; i < jobs.size(); ++i)
                    results[t].push_back(styled(highlighter, jobs[(i + std::size_t(t) * 7) % jobs.size()]));
            });
        }
        go = true;
        for (std::thread &thread : threads)
            thread.join();
        for (int t = 0; t < threadCount; ++t) {
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                const std::size_t job = (i + std::size_t(t) * 7) % jobs.size();
                ASSERT_TRUE(results[t][i] == alone[job]) << "round " << round << " thread " << t << " job " << job;
            }
        }
    }
}
