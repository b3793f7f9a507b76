#include "core/Business/MarkdownRendering.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewTasks.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QRegularExpression>

using namespace NoteTestSupport;

namespace {

class PreviewTasksTest : public ::testing::Test {
protected:
    std::shared_ptr<Note> note(const QByteArray &text) {
        const QString path = folder->url.toLocalFile() + QStringLiteral("/Tasks %1.md").arg(++made);
        writeFile(path, text);
        auto made = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        made->load(true);
        return made;
    }
    QByteArray onDisk(const Note &shown) { return readAll(shown.url().toLocalFile()); }

    // The data-task numbers of the rendered checkboxes, in page order ("-" for none).
    static QStringList numbers(const Note &shown) {
        const QString plain = PreviewTasks::plainMarkdown(shown).string();
        const QString html = PreviewTasks::numberCheckboxes(*renderMarkdownHTML(shown.getPrettifiedContent(), true, true),
                                                            plain, PreviewTasks::previewLineOffset(plain));
        static const QRegularExpression box(QStringLiteral("<input type=\"checkbox\"( data-task=\"([0-9]+)\")?"));
        QStringList found;
        for (auto it = box.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            found.append(match.hasCaptured(2) ? match.captured(2) : QStringLiteral("-"));
        }
        return found;
    }

    std::shared_ptr<Project> folder = registeredFolder();
    int made = 0;
};

TEST_F(PreviewTasksTest, FlipsTheIndexedMarkAndAlwaysSaves) {
    struct Case {
        const char *body;
        const char *expected;
    } cases[] = {
        {"1", "- [ ] a\n- [ ] b\n"},       // the second, done, opens
        {"0", "- [x] a\n- [x] b\n"},       // the first, open, is done
        {"+0", "- [x] a\n- [x] b\n"},      // a sign is a number too
        {"2", "- [ ] a\n- [x] b\n"},       // past the last task: unchanged, still saved
        {"-1", "- [ ] a\n- [x] b\n"},
        {"1.0", "- [ ] a\n- [x] b\n"},     // not a decimal integer
        {" 1", "- [ ] a\n- [x] b\n"},
        {"", "- [ ] a\n- [x] b\n"},
        {"99999999999999999999", "- [ ] a\n- [x] b\n"},
    };
    for (const Case &test : cases) {
        const auto shown = note("- [ ] a\n- [x] b\n");
        // Stale bytes on disk show whether the note was saved.
        writeFile(shown->url().toLocalFile(), "stale");
        EXPECT_TRUE(PreviewTasks::flip(*shown, QString::fromUtf8(test.body))) << test.body;
        EXPECT_EQ(onDisk(*shown), QByteArray(test.expected)) << test.body;
    }
}

TEST_F(PreviewTasksTest, CountsEveryMarkButNoUpperCaseXOrOtherBullets) {
    // Emoji before the task, an upper-case X, a "*" item and a mark inside a code block.
    const auto shown = note("🙂🙂 intro\n- [X] not a task\n* [ ] starred\n```\n- [ ] in code\n```\n🙂 - [ ] inline\n- [ ] last\n");
    ASSERT_TRUE(PreviewTasks::flip(*shown, QStringLiteral("2")));
    EXPECT_EQ(onDisk(*shown),
              QByteArray("🙂🙂 intro\n- [X] not a task\n* [ ] starred\n```\n- [ ] in code\n```\n🙂 - [ ] inline\n- [x] last\n"));
}

TEST_F(PreviewTasksTest, RenderedCheckboxesCarryTheirOwnMarksIndex) {
    // The fenced mark is task 0 but shows no checkbox; the "*" item shows one with no mark;
    // the quoted mark (task 2) shows no box here either; the front matter costs the page lines.
    const auto shown = note("---\ntitle: Plan\ntags: x\n---\n```\n- [ ] fenced\n```\n* [ ] star\n- [ ] one\n\n"
                            "> - [x] quoted\n\n  text\n\n- [ ] two\n    - [ ] nested\n");
    EXPECT_EQ(numbers(*shown), (QStringList{QStringLiteral("-"), QStringLiteral("1"), QStringLiteral("3"),
                                            QStringLiteral("4")}));
    ASSERT_TRUE(PreviewTasks::flip(*shown, QStringLiteral("3")));
    EXPECT_TRUE(onDisk(*shown).contains("- [x] two\n    - [ ] nested")) << onDisk(*shown).constData();
}

TEST_F(PreviewTasksTest, LockedPackIsNeverWritten) {
    const auto shown = note("- [ ] a\n");
    shown->setContainer(NoteContainer::encryptedTextPack);
    if (!shown->isEncryptedAndLocked())
        GTEST_SKIP() << "a pack without its key does not count as locked here";
    EXPECT_FALSE(PreviewTasks::flip(*shown, QStringLiteral("0")));
}

} // namespace
