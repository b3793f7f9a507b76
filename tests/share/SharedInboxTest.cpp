/*
 * Exercises SharedInbox on its folder on disk: how titles become file names and are read back, how
 * a clip of attachments is laid out, and which error a refused write throws. The tests share that
 * one folder, so those that count entries empty it first with clearInbox(). After enqueue(),
 * onlyEntry() finds the result, and its name is taken apart twice, by kClipName and by
 * noteTitle().
 */
#include "share/FileWriteError.h"
#include "share/SharedInbox.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Hidden and system entries are listed too, so a temporary file left behind by a write would fail
// the counts.
QStringList inboxEntries() {
    return QDir(SharedInbox::directory().toLocalFile())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Empties the inbox but keeps the folder itself.
void clearInbox() {
    QDir inbox(SharedInbox::directory().toLocalFile());
    for (const QString &name : inboxEntries()) {
        QFileInfo info(inbox.filePath(name));
        // Attachment clips are folders, which QFile::remove() cannot delete.
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

QString onlyEntry() {
    const QStringList entries = inboxEntries();
    EXPECT_EQ(entries.size(), 1) << entries.join(u',').toStdString();
    // value() gives an empty string for an empty list, so a missing entry fails the check above
    // instead of reading out of range.
    return entries.value(0);
}

const QString kUuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
// The form enqueue() has to produce: title, " - ", a UUID in capitals and one of three extensions.
// Group 1 is the title and group 2 the extension. Group 1 is greedy, so a title that contains " -
// " itself is still captured whole.
const QRegularExpression kClipName(QStringLiteral(
    "^(.*) - [0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(md|txt|qrclip)$"));

} // namespace

TEST(SharedInbox, InboxIsAPrivateFolderOfTheGroupFolder) {
    const QString inbox = SharedInbox::directory().toLocalFile();
    EXPECT_TRUE(inbox.endsWith(QStringLiteral("/Shared Inbox/")));
    EXPECT_TRUE(QFileInfo(inbox).isDir());
    // Without dropping the closing slash, path() would answer the inbox itself and not its parent.
    const QFileInfo group(QFileInfo(inbox.chopped(1)).path());
    // All three bits must be off: mode 0700 or 0710 passes, 0750 does not.
    EXPECT_EQ(group.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
}

// The title is the name without its extension and, if present, without the 39 characters of " - "
// and a UUID. "Recipe" with that tail has 45 characters, which leaves the first 6. A UUID in small
// letters counts as well.
TEST(SharedInbox, NoteTitleOfEntryNames) {
    struct Case {
        QString name;
        QString title;
    } cases[] = {
        {QStringLiteral("Recipe - ") + kUuid + QStringLiteral(".md"), QStringLiteral("Recipe")},
        {QStringLiteral("Recipe.md"), QStringLiteral("Recipe")},
        {QStringLiteral("photo - ") + kUuid.toLower() + QStringLiteral(".qrclip"), QStringLiteral("photo")},
        // 36 characters that are no UUID, or no " - " before them: the name stays.
        {QStringLiteral("Long name - 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FX.md"),
         QStringLiteral("Long name - 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FX")},
        {QStringLiteral("Long name -_") + kUuid + QStringLiteral(".txt"), QStringLiteral("Long name -_") + kUuid},
        // Just the separator and the UUID: 39 characters, too short to hold a title.
        {QStringLiteral(" - ") + kUuid + QStringLiteral(".md"), QStringLiteral(" - ") + kUuid},
    };
    // No such files are made here: the title has to come from the name alone.
    for (const Case &c : cases)
        EXPECT_EQ(SharedInbox::noteTitle(QUrl::fromLocalFile(QStringLiteral("/inbox/") + c.name)), c.title)
            << c.name.toStdString();
}

// Slash, colon, backslash and tab become spaces, and dots at both ends go. A title with nothing
// left becomes "Shared Page". The length limit is 210 bytes of UTF-8, not characters, and never
// splits one: in the last case 1 + 104 × 2 = 209 bytes fit, and another two would make 211.
TEST(SharedInbox, TextClipsAreNamedBySafeTitles) {
    struct Case {
        QString title;
        bool markdown;
        QString expected;
    } cases[] = {
        {QStringLiteral("Recipe"), true, QStringLiteral("Recipe")},
        {QStringLiteral("/:  / "), false, QStringLiteral("Shared Page")},
        {QStringLiteral("..a/b:c\\d\te.."), true, QStringLiteral("a b c d e")},
        {QString(300, u'x'), true, QString(210, u'x')},
        // Three bytes each: 70 fit in 210 bytes, the 71st would pass them.
        {QString(100, QChar(0x20AC)), true, QString(70, QChar(0x20AC))},
        {QStringLiteral("a") + QString(105, QChar(0x00E9)), true, QStringLiteral("a") + QString(104, QChar(0x00E9))},
    };
    for (const Case &c : cases) {
        // onlyEntry() below needs the previous case's file gone.
        clearInbox();
        SharedInbox::enqueue(c.title, QStringLiteral("body ü"), c.markdown);
        const QString name = onlyEntry();
        const auto match = kClipName.match(name);
        ASSERT_TRUE(match.hasMatch()) << name.toStdString();
        EXPECT_EQ(match.captured(1), c.expected);
        EXPECT_EQ(match.captured(2), c.markdown ? QStringLiteral("md") : QStringLiteral("txt"));
        // Reading the name back gives the cleaned title, not the one passed in.
        EXPECT_EQ(SharedInbox::noteTitle(QUrl::fromLocalFile(name)), c.expected);
        QFile file(SharedInbox::directory().toLocalFile() + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file holds the bare UTF-8 bytes, with no byte order mark or added line end: 7 bytes,
        // as ü takes two.
        EXPECT_EQ(file.readAll(), QStringLiteral("body ü").toUtf8());
    }
    clearInbox();
}

TEST(SharedInbox, AttachmentClipsHoldOneNumberedFolderPerFile) {
    clearInbox();
    // An empty list is no error and leaves no empty clip folder. The type is spelled out to pick
    // the overload for attachments.
    SharedInbox::enqueue(QList<SharedInbox::Attachment>{});
    EXPECT_TRUE(inboxEntries().isEmpty());

    // Only the last part of a path is kept, and a leading dot is dropped, so .profile is stored as
    // profile. Equal names do not clash, since each file has its own numbered folder. The clip
    // takes its title from the first file.
    SharedInbox::enqueue({{QStringLiteral("/some/where/photo.jpg"), "one"}, {QStringLiteral("photo.jpg"), "two"},
                          {QStringLiteral(".profile"), "three"}});
    const QString name = onlyEntry();
    ASSERT_TRUE(kClipName.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(SharedInbox::noteTitle(QUrl::fromLocalFile(name)), QStringLiteral("photo"));
    const QString clip = SharedInbox::directory().toLocalFile() + name;
    const std::pair<QString, QByteArray> expected[] = {
        {QStringLiteral("/0/photo.jpg"), "one"}, {QStringLiteral("/1/photo.jpg"), "two"}, {QStringLiteral("/2/profile"), "three"}};
    for (const auto &[path, bytes] : expected) {
        QFile file(clip + path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), bytes);
    }
    // Hidden entries count here too: a plain file beside the numbered folders would make
    // SharedInboxImport fail the clip.
    EXPECT_EQ(QDir(clip).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    clearInbox();
}

TEST(SharedInbox, CraftedAttachmentNamesAreRefusedBeforeAnythingIsWritten) {
    // In each of these the last part of the path is empty or made of dots only, so it gives no
    // usable file name.
    for (const QString &bad : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("dir/"), QStringLiteral("a/..."),
                               QString()}) {
        clearInbox();
        try {
            // The bad name comes second on purpose: if files were written as the list is walked,
            // fine.png would be left in the inbox.
            SharedInbox::enqueue({{QStringLiteral("fine.png"), "x"}, {bad, "y"}});
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const FileWriteError &error) {
            EXPECT_EQ(error.code(), FileWriteError::Code::fileWriteInvalidFileName);
        }
        EXPECT_TRUE(inboxEntries().isEmpty()) << inboxEntries().join(u',').toStdString();
    }
}

TEST(SharedInbox, WithoutTheGroupFolderEveryWriteFailsWithNoPermission) {
    // The group folder replaced by a file that is no folder of ours.
    const QString inbox = SharedInbox::directory().toLocalFile();
    // Worked out before the swap, because directory() throws once the link is in place.
    const QString group = QFileInfo(inbox.chopped(1)).path();
    const QString aside = group + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(group, aside));
    // The link leads to the real folder, so a write that followed it would succeed. The error has
    // to come from a look at the group folder itself.
    ASSERT_TRUE(QFile::link(aside, group));
    for (const auto &write : {std::function<void()>([] { SharedInbox::directory(); }),
                              std::function<void()>([] { SharedInbox::enqueue(QStringLiteral("t"), QStringLiteral("x"), true); }),
                              std::function<void()>([] { SharedInbox::enqueue({{QStringLiteral("a.png"), "x"}}); })}) {
        try {
            write();
            ADD_FAILURE() << "wrote through a symbolic link";
        } catch (const FileWriteError &error) {
            EXPECT_EQ(error.code(), FileWriteError::Code::fileWriteNoPermission);
        }
    }
    // Removes the link and not the folder it points to, which then gets its name back for the
    // other tests.
    ASSERT_TRUE(QFile::remove(group));
    ASSERT_TRUE(QDir().rename(aside, group));
}
