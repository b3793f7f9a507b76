/*
 * Puts entries into the inbox by hand, runs SharedInboxImport::importSharedClips() and checks what
 * appears in the default folder and what stays behind. Text files become notes with the same
 * extension, .qrclip folders become .textbundle folders, and an imported entry leaves the inbox.
 * The fixture empties the inbox before each test but not the default folder, so each test needs
 * note titles of its own.
 */
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "share/SharedInbox.h"
#include "share/SharedInboxImport.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The tail of an inbox name, which the import has to drop: "Idea" with this tail and ".md" becomes
// Idea.md.
const QString kUuid = QStringLiteral(" - 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

QString inbox() {
    return SharedInbox::directory().toLocalFile();
}

// Makes the parent folders too, so one call can build a clip's subfolder with its file. A failed
// ASSERT leaves only this helper, not the test that called it.
void write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The marker text keeps a missing file from comparing equal to an empty one.
QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SharedInboxImportTest : public testing::Test {
protected:
    void SetUp() override {
        QDir(inbox()).removeRecursively();
        folder = Storage::shared().getDefault();
        ASSERT_TRUE(folder);
        QDir().mkpath(folder->url.toLocalFile());
        root = QDir(folder->url.toLocalFile()).absolutePath() + u'/';
    }
    std::shared_ptr<Project> folder;
    QString root;
};

} // namespace

TEST_F(SharedInboxImportTest, TextEntriesBecomeNoteFilesUnderFreeNames) {
    write(inbox() + QStringLiteral("Idea") + kUuid + QStringLiteral(".md"), "first");
    SharedInboxImport::importSharedClips();
    EXPECT_EQ(read(root + QStringLiteral("Idea.md")), QByteArray("first"));

    // Same title but other bytes: Idea.md is taken and must not be overwritten, so the note goes
    // to "Idea 2.md".
    write(inbox() + QStringLiteral("Idea") + kUuid + QStringLiteral(".md"), "second");
    SharedInboxImport::importSharedClips();
    EXPECT_EQ(read(root + QStringLiteral("Idea 2.md")), QByteArray("second"));

    // The same bytes again: imported before, nothing written.
    write(inbox() + QStringLiteral("Idea") + kUuid + QStringLiteral(".md"), "first");
    // Another extension, an extension in capitals and a hidden name: none of them may be imported
    // or removed.
    const QStringList others{QStringLiteral("Idea.pdf"), QStringLiteral("Idea.MD"), QStringLiteral(".Idea.md")};
    for (const QString &name : others)
        write(inbox() + name, "other");
    SharedInboxImport::importSharedClips();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("Idea 3.md")));
    QStringList left = QDir(inbox()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // The repeated entry has left the inbox although no note was written for it.
    EXPECT_EQ(left, (QStringList{QStringLiteral(".Idea.md"), QStringLiteral("Idea.MD"), QStringLiteral("Idea.pdf")}));
}

TEST_F(SharedInboxImportTest, ClipsBecomeBundlesWithAttachmentsInNumericOrder) {
    const QString clip = inbox() + QStringLiteral("Trip") + kUuid + QStringLiteral(".qrclip");
    // Sorted as text, 10 would come before 2; the expected order is x, 1, 2, 10, with the folder
    // that has no number first.
    write(clip + QStringLiteral("/10/c.png"), "ten");
    write(clip + QStringLiteral("/2/b (1) [x].png"), "two");
    write(clip + QStringLiteral("/1/a.png"), "one");
    write(clip + QStringLiteral("/x/first.png"), "zero");
    SharedInboxImport::importSharedClips();

    EXPECT_FALSE(QFileInfo::exists(clip));
    const QString bundle = root + QStringLiteral("Trip.textbundle");
    ASSERT_TRUE(QFileInfo(bundle).isDir());
    // The title comes first, then one image link for each attachment. Space, parentheses and
    // brackets are percent-encoded in label and target alike, while the file itself keeps its
    // plain name, as the next check shows.
    EXPECT_EQ(read(bundle + QStringLiteral("/text.markdown")),
              QByteArray("Trip\n\n![first.png](assets/first.png)\n\n![a.png](assets/a.png)\n\n"
                         "![b%20%281%29%20%5Bx%5D.png](assets/b%20%281%29%20%5Bx%5D.png)\n\n![c.png](assets/c.png)\n"));
    EXPECT_EQ(read(bundle + QStringLiteral("/assets/b (1) [x].png")), QByteArray("two"));
}

TEST_F(SharedInboxImportTest, AFailingClipLeavesNoNoteAndStaysInTheInbox) {
    const QString clip = inbox() + QStringLiteral("Broken") + kUuid + QStringLiteral(".qrclip");
    write(clip + QStringLiteral("/0/a.png"), "one");
    // Subfolder 0 is in order, so it is this file that makes the clip fail.
    write(clip + QStringLiteral("/.DS_Store"), "a plain file beside the subfolders");
    // One failing clip must not keep the other entries from being imported.
    write(inbox() + QStringLiteral("Fine") + kUuid + QStringLiteral(".txt"), "fine");
    SharedInboxImport::importSharedClips();

    EXPECT_TRUE(QFileInfo(clip).isDir());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Broken.textbundle")));
    EXPECT_EQ(read(root + QStringLiteral("Fine.txt")), QByteArray("fine"));
}

TEST_F(SharedInboxImportTest, NothingIsImportedWhileTheDefaultFolderIsEncrypted) {
    const QString entry = inbox() + QStringLiteral("Secret") + kUuid + QStringLiteral(".md");
    write(entry, "text");
    folder->isEncrypted = true;
    SharedInboxImport::importSharedClips();
    // Cleared right after the import, so the flag does not outlast this test whatever the checks
    // find.
    folder->isEncrypted = false;
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("Secret.md")));
    // The entry was only held back: the next import without the flag picks it up.
    SharedInboxImport::importSharedClips();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(read(root + QStringLiteral("Secret.md")), QByteArray("text"));
}
