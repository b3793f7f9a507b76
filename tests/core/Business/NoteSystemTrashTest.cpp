#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

// A file stands where the library's trash folder would be, so the library has none and removed
// notes go to the desktop's Trash. Nothing else in this binary may reach the registry first.
TEST(NoteSystemTrash, RemovedNoteGoesToTheDesktopTrash) {
    writeFile(QDir::homePath() + QStringLiteral("/Documents/Quirnel/Trash"), "not a folder");
    const auto folder = registeredFolder();
    ASSERT_EQ(Storage::shared().getDefaultTrash(), nullptr);
    EXPECT_EQ(Storage::shared().trashItem(appendingUrl(folder->url, "x.md")), std::nullopt);

    const QUrl url = appendingUrl(folder->url, "Gone.md");
    writeFile(url.toLocalFile(), "gone");
    auto note = std::make_shared<Note>(url, folder);
    const auto moved = note->removeFile(false);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->at(1), url);
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile()));
    // The freedesktop trash of the test's own home.
    EXPECT_TRUE(moved->at(0).toLocalFile().startsWith(QDir::homePath())) << moved->at(0).toLocalFile().toStdString();
    EXPECT_TRUE(QFileInfo::exists(moved->at(0).toLocalFile()));
    EXPECT_EQ(note->url(), moved->at(0));
}
