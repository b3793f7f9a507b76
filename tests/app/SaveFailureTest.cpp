#include "app/EditorViewController.h"
#include "app/Helpers/NoteNotice.h"
#include "app/View/EditorScrollView.h"
#include "app/View/NoteNoticeBar.h"
#include "app/View/SearchHost.h"
#include "platform/AtomicFileFaults.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/support/SmallTmpfs.h"

#include <QMessageBox>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;
using NoteTestSupport::readAll;

namespace {

class SaveFailure : public EditorTestSupport::EditorFixture {
protected:
    void SetUp() override { Storage::shared().setWriterPause([] {}); }
    void TearDown() override {
        AtomicFileFaults::clear();
        Storage::shared().setWriterPause({});
        EditorFixture::TearDown();
    }

    static EditorScrollView &frame() { return *editor().editorScrollView(); }
    static std::optional<QString> bar() { return frame().noticeBar()->line(); }
    static void type(const QString &keys) {
        QTest::keyClicks(&editor(), keys);
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    }
};

} // namespace

// While typing, a write that fails puts the system's reason over the text, one bar however many
// edits fail; the next edit after the reason is gone saves, and the bar goes.
TEST_F(SaveFailure, TheBarTellsWhyUntilASaveSucceeds) {
    const auto note = noteWith(QStringLiteral("Plan.md"), "# Plan\n\nold text\n");
    show(note);
    editor().setSelectedRange(TextRange(text().length(), 0));
    EXPECT_EQ(bar(), std::nullopt);

    AtomicFileFaults::fail(note->project()->url.toLocalFile(), ENOSPC);
    type(QStringLiteral("new words"));
    const QString line = QStringLiteral("Cannot save “Plan”: No space left on device");
    ASSERT_TRUE(waitUntil([&] { return bar() == line; }));
    EXPECT_EQ(readAll(note->url().toLocalFile()), "# Plan\n\nold text\n");
    // The text stays in the editor, above which the bar lies.
    EXPECT_EQ(text().string(), QStringLiteral("# Plan\n\nold text\nnew words"));
    EXPECT_GE(editor().geometry().top(), frame().noticeBar()->geometry().bottom());
    EXPECT_GT(frame().noticeBar()->height(), 10);

    type(QStringLiteral(" and more"));
    AppTestSupport::idleFor(100);
    EXPECT_EQ(frame().findChildren<NoteNoticeBar *>().size(), 1);
    EXPECT_EQ(bar(), line);
    // Told in the bar alone: no alert for any of the failed writes.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window().window()->findChildren<QMessageBox *>().isEmpty());
    EditorTestSupport::shoot(*window().window(), QStringLiteral("save-failure-bar"));

    // Another note has nothing to tell; coming back tells it again.
    const auto other = noteWith(QStringLiteral("Other.md"), "# Other\n");
    show(other);
    EXPECT_EQ(bar(), std::nullopt);
    show(note);
    EXPECT_EQ(bar(), line);

    AtomicFileFaults::clear();
    editor().setSelectedRange(TextRange(text().length(), 0));
    type(QStringLiteral("!"));
    ASSERT_TRUE(waitUntil([&] { return !bar(); }));
    EXPECT_EQ(readAll(note->url().toLocalFile()), "# Plan\n\nold text\nnew words and more!");
    EXPECT_EQ(editor().geometry().top(), 0);
}

// A real full disk, where one can be mounted: freeing space is what makes the next edit save.
TEST_F(SaveFailure, AFullDiskAndSpaceFreed) {
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const auto on = std::make_shared<Project>(QUrl::fromLocalFile(disk.path()));
    const auto note = noteWith(on, QStringLiteral("Full.md"), "# Full\n");
    show(note);
    disk.fill();
    editor().setSelectedRange(TextRange(text().length(), 0));
    type(QString(3000, u'x'));
    ASSERT_TRUE(waitUntil([&] { return bar() == QStringLiteral("Cannot save “Full”: No space left on device"); }));
    EXPECT_EQ(readAll(note->url().toLocalFile()), "# Full\n");
    disk.free();
    type(QStringLiteral("y"));
    ASSERT_TRUE(waitUntil([&] { return !bar(); }));
    EXPECT_EQ(readAll(note->url().toLocalFile()), "# Full\n" + QByteArray(3000, 'x') + "y");
}

// A file the user made read-only opens read-only, with a line saying so, and typing changes
// neither the text nor the file.
TEST_F(SaveFailure, AProtectedNoteOpensReadOnly) {
    const auto note = noteWith(QStringLiteral("Kept.md"), "# Kept\n\nmine\n");
    const QString path = note->url().toLocalFile();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    show(note);
    AppTestSupport::hostOf<SearchHost>(controller()).focusEditArea();
    EXPECT_TRUE(editor().isReadOnly());
    EXPECT_EQ(bar(), QStringLiteral("“Kept” is read-only: its file cannot be changed"));
    type(QStringLiteral("typed"));
    EXPECT_EQ(text().string(), QStringLiteral("# Kept\n\nmine\n"));
    EXPECT_EQ(readAll(path), "# Kept\n\nmine\n");
    EditorTestSupport::shoot(*window().window(), QStringLiteral("read-only-note"));

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    show(note);
    EXPECT_FALSE(editor().isReadOnly());
    EXPECT_EQ(bar(), std::nullopt);
}
