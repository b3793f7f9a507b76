/*
 * Takes notes through encryption into an `.etp` pack, unlocking into a temporary copy, editing,
 * locking and decryption, and checks the disk after the steps. While a note is open, url() stays
 * the pack and getURL() is the decrypted copy; a save reaches the pack later, through Storage's
 * ciphertext queue, so tests wait for that queue before they read the pack. The queues, the
 * settings and the encryption folder are shared by the process. Other tests cover renaming,
 * moving, failing writes, crafted archives and links that lead out of the folder.
 */
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/AtomicFileFaults.h"
#include "platform/PasswordEnvelope.h"
#include "platform/PrivateTempFolder.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

using namespace NoteTestSupport;

namespace {

// Hidden names are listed too, so a forgotten hidden temporary file breaks the comparisons with an
// exact list.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The path is computed, not created. Listing a folder that does not exist gives an empty list, so
// the checks for no entries hold whether the folder is empty or gone.
QString encryptionFolder() {
    return PrivateTempFolder::path().value_or(QString()) + QStringLiteral("/Encryption");
}

// Files below `folder` whose bytes contain `secret`.
QStringList filesHolding(const QString &folder, const QByteArray &secret) {
    QStringList found;
    // Hidden and system entries are included, and subfolders are searched, so a plain copy is
    // found wherever it lies below `folder`.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readAll(path).contains(secret))
            found.append(path);
    }
    return found;
}

// Archives, bundles and half-written packs below `folder`: compressed text would not show in
// filesHolding.
QStringList leftovers(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // The names cover the stages between a note and its pack: the bundle, its archive, and
        // files still being written.
        if (name.endsWith(QLatin1String(".textpack")) || name.endsWith(QLatin1String(".textbundle")) ||
            name.endsWith(QLatin1String("-partial")) || name.endsWith(QLatin1String(".encrypted")))
            found.append(it.filePath());
    }
    return found;
}

// An image whose bytes no compression shrinks and no other file shares.
QByteArray imageBytes(int size) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    // The start value is fixed, so each call yields the same sequence and a shorter image is a
    // prefix of a longer one. Two images that must not share bytes therefore need different parts
    // of it. A size below 8 still gives the 8 signature bytes.
    quint32 state = 2463534242u;
    while (bytes.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes.append(char(state & 0xff));
    }
    return bytes;
}

// One member of a crafted archive. `mode` holds the Unix file type and permissions; for a symbolic
// link `content` is the link's target instead of file data.
struct CraftedEntry {
    QByteArray name;
    QByteArray content;
    unsigned long mode = S_IFREG | 0644;
};

// An archive exactly as given, the way a hostile pack would hold it.
void writeCrafted(const QString &archive, const std::vector<CraftedEntry> &list) {
    zipFile zip = zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const CraftedEntry &entry : list) {
        zip_fileinfo info {};
        // The fields run from seconds to year and months count from 0, so this is noon on 1
        // January 2024.
        info.tmz_date = {0, 0, 12, 1, 0, 2024};
        // ZIP keeps the Unix mode in the upper 16 bits of the external attributes. A regular file
        // with 0644 is 0x81A4, which becomes 0x81A40000.
        info.external_fa = entry.mode << 16;
        // The name goes in unchanged, `..` or a leading slash included. Method 0 stores the bytes
        // without compression. In `(3 << 8) | 20` the 3 names Unix as the creating system, which
        // tells a reader to take the upper attribute bits as a Unix mode; without it the link
        // entry could pass for a plain file.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                          -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.content.constData(), unsigned(entry.content.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

class NoteEncryption : public testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
        UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false);
        UserDefaultsManagement::setFirstLineAsTitle(false);
        Storage::shared().setWriterPause([] {});
        // Tests count the entries of the encryption folder exactly, so copies from an earlier test
        // have to go first.
        Storage::removeTempEncryptionDirectory();
    }

    // Operations still queued could otherwise run into the next test and write files while it
    // lists them.
    void TearDown() override {
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<Note> noteFile(const char *name, const QByteArray &text) {
        return registeredNoteFile(folder, QString::fromUtf8(name), text);
    }

    // Saves the text as the editor does and waits until the pack has it too.
    static void edit(Note &note, const QString &added) {
        note.modifyContent([&](AttributedString &text) { text.append(AttributedString(added)); });
        // The save returns before the pack is sealed again. Without the wait below, a test reading
        // the pack could still get the bytes from before the edit.
        note.saveContent(note.content());
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    }

    // Declared before `root`, which is initialised from it.
    std::shared_ptr<Project> folder = registeredFolder();
    QString root = folder->url.toLocalFile();
    QString pack(const char *name) const { return root + u'/' + QString::fromUtf8(name); }
};

} // namespace

TEST_F(NoteEncryption, ImageNoteThroughEncryptUnlockEditLockAndDecrypt) {
    const QByteArray image = imageBytes(40000);
    writeFile(root + QStringLiteral("/i/photo.png"), image);
    const auto note = noteFile("Trip.md", "# Trip\n\nSecret harbour plan\n\n![photo](i/photo.png)\n");

    // A successful encryption leaves the note locked at once: the image has gone into the pack,
    // `i` stays behind empty, and title, preview and text are cleared from memory.
    ASSERT_TRUE(note->encrypt(QStringLiteral("right horse")));
    EXPECT_EQ(note->url(), QUrl::fromLocalFile(pack("Trip.etp")));
    EXPECT_TRUE(note->isEncryptedAndLocked());
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral("Trip.etp"), QStringLiteral("i")}));
    EXPECT_EQ(entries(root + QStringLiteral("/i")), QStringList());
    EXPECT_TRUE(note->title().isEmpty());
    EXPECT_TRUE(note->preview().isEmpty());
    EXPECT_TRUE(note->content().isEmpty());
    // Two kinds of search are needed: this one finds plain bytes, and leftovers() finds archives
    // by name, where compression would hide the word.
    EXPECT_EQ(filesHolding(root, "harbour"), QStringList());
    EXPECT_EQ(filesHolding(PrivateTempFolder::path().value(), "harbour"), QStringList());
    EXPECT_EQ(leftovers(root), QStringList());
    EXPECT_EQ(leftovers(PrivateTempFolder::path().value()), QStringList());

    // A wrong password opens nothing and leaves nothing behind.
    EXPECT_FALSE(note->unLock(QStringLiteral("wrong horse")));
    EXPECT_TRUE(note->isEncryptedAndLocked());
    EXPECT_EQ(entries(encryptionFolder()), QStringList());

    ASSERT_TRUE(note->unLock(QStringLiteral("right horse")));
    EXPECT_TRUE(note->isUnlocked());
    EXPECT_TRUE(note->isEncrypted());
    EXPECT_FALSE(note->isEncryptedAndLocked());
    EXPECT_EQ(note->url(), QUrl::fromLocalFile(pack("Trip.etp")));
    // The copy is a bundle in a folder of its own below the encryption folder, so the image link
    // now resolves into its `assets`.
    const QString copy = note->getURL().toLocalFile();
    EXPECT_TRUE(copy.startsWith(encryptionFolder() + u'/')) << copy.toStdString();
    EXPECT_TRUE(note->content().string().contains(QStringLiteral("Secret harbour plan")));
    EXPECT_EQ(readAll(copy + QStringLiteral("/assets/photo.png")), image);
    EXPECT_EQ(note->getImagesFromContent(), (QList<QUrl>{QUrl::fromLocalFile(copy + QStringLiteral("/assets/photo.png"))}));

    edit(*note, QStringLiteral("\nMoored at the north quay\n"));
    const QByteArray sealed = readAll(pack("Trip.etp"));
    EXPECT_FALSE(sealed.contains("north quay"));

    ASSERT_TRUE(note->lock());
    EXPECT_TRUE(note->isEncryptedAndLocked());
    // Locking also drops the password, so opening the note again needs it from the user.
    EXPECT_FALSE(note->password().has_value());
    EXPECT_TRUE(note->content().isEmpty());
    EXPECT_EQ(entries(encryptionFolder()), QStringList());
    EXPECT_EQ(filesHolding(root, "north quay"), QStringList());
    EXPECT_EQ(filesHolding(PrivateTempFolder::path().value(), "north quay"), QStringList());
    EXPECT_EQ(leftovers(root), QStringList());
    EXPECT_EQ(leftovers(PrivateTempFolder::path().value()), QStringList());

    // A note made afresh from the pack, as after a restart, reads the edit.
    auto reopened = std::make_shared<Note>(QUrl::fromLocalFile(pack("Trip.etp")), folder);
    EXPECT_TRUE(reopened->isEncryptedAndLocked());
    ASSERT_TRUE(reopened->unLock(QStringLiteral("right horse")));
    EXPECT_TRUE(reopened->content().string().contains(QStringLiteral("Moored at the north quay")));
    ASSERT_TRUE(reopened->lock());

    // A wrong password must fail before the pack is touched, since the pack is the sole copy of
    // the text at this point.
    EXPECT_FALSE(note->unEncrypt(QStringLiteral("wrong horse")));
    EXPECT_TRUE(QFileInfo::exists(pack("Trip.etp")));
    ASSERT_TRUE(note->unEncrypt(QStringLiteral("right horse")));
    // The note began as the flat `Trip.md` but comes back as a bundle, because the pack holds one.
    // That is why the link in the text below reads `assets/photo.png` and no longer `i/photo.png`.
    const QString bundle = pack("Trip.textbundle");
    EXPECT_EQ(note->url(), QUrl::fromLocalFile(bundle));
    EXPECT_EQ(note->container(), NoteContainer::textBundleV2);
    EXPECT_FALSE(note->isEncrypted());
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral("Trip.textbundle"), QStringLiteral("i")}));
    EXPECT_EQ(entries(bundle), (QStringList{QStringLiteral("assets"), QStringLiteral("info.json"), QStringLiteral("text.md")}));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.md")),
              "# Trip\n\nSecret harbour plan\n\n![photo](assets/photo.png)\n\nMoored at the north quay\n");
    EXPECT_EQ(readAll(bundle + QStringLiteral("/assets/photo.png")), image);
    EXPECT_TRUE(note->content().string().contains(QStringLiteral("north quay")));
    EXPECT_EQ(entries(encryptionFolder()), QStringList());
}

TEST_F(NoteEncryption, BundlesSameNamedNotesAndUnlockedNotes) {
    const auto plan = noteFile("Plan.md", "markdown plan\n");
    const auto text = noteFile("Plan.txt", "text plan\n");
    writeFile(pack("Sketch.textbundle/text.md"), "bundle sketch\n");
    writeFile(pack("Sketch.textbundle/info.json"), R"({"version":2,"type":"net.daringfireball.markdown"})");
    auto sketch = std::make_shared<Note>(QUrl::fromLocalFile(pack("Sketch.textbundle")), folder);
    sketch->load(true);
    Storage::shared().add(sketch);

    // Two notes of one base name keep two packs.
    ASSERT_TRUE(plan->encrypt(QStringLiteral("one")));
    ASSERT_TRUE(text->encrypt(QStringLiteral("two")));
    EXPECT_EQ(plan->url(), QUrl::fromLocalFile(pack("Plan.etp")));
    EXPECT_EQ(text->url(), QUrl::fromLocalFile(pack("Plan 2.etp")));
    ASSERT_TRUE(sketch->encrypt(QStringLiteral("three")));
    // Sorted by name, `Plan 2.etp` comes before `Plan.etp`, because a space sorts before a dot.
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral("Plan 2.etp"), QStringLiteral("Plan.etp"),
                                          QStringLiteral("Sketch.etp")}));
    // A note that is already locked refuses another encryption, even with its own password.
    EXPECT_FALSE(plan->encrypt(QStringLiteral("one")));

    ASSERT_TRUE(text->unLock(QStringLiteral("two")));
    EXPECT_EQ(text->content().string(), QStringLiteral("text plan\n"));
    ASSERT_TRUE(plan->unLock(QStringLiteral("one")));
    EXPECT_EQ(plan->content().string(), QStringLiteral("markdown plan\n"));

    // A second unlock replaces its first copy.
    const QString firstCopy = plan->getURL().toLocalFile();
    ASSERT_TRUE(plan->unLock(QStringLiteral("one")));
    EXPECT_NE(plan->getURL().toLocalFile(), firstCopy);
    // The parent folder is checked, not just the bundle, since an unlock makes a folder around its
    // copy. Two folders remain: the new one of `plan` and the one of `text`.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(firstCopy).path()));
    EXPECT_EQ(entries(encryptionFolder()).size(), 2);

    // Encrypting an unlocked note locks it.
    EXPECT_TRUE(text->encrypt(QStringLiteral("ignored")));
    EXPECT_TRUE(text->isEncryptedAndLocked());
    EXPECT_FALSE(text->lock());
    ASSERT_TRUE(text->unLock(QStringLiteral("two")));

    // An open note needs no password to be decrypted for good. Its temporary copy goes with the
    // pack, which leaves one folder, that of `text`.
    ASSERT_TRUE(plan->unEncryptUnlocked());
    EXPECT_EQ(plan->url(), QUrl::fromLocalFile(pack("Plan.textbundle")));
    EXPECT_FALSE(plan->isEncrypted());
    EXPECT_EQ(readAll(pack("Plan.textbundle/text.md")), "markdown plan\n");
    EXPECT_FALSE(QFileInfo::exists(pack("Plan.etp")));
    EXPECT_EQ(entries(encryptionFolder()).size(), 1);

    ASSERT_TRUE(text->lock());
    // Decrypting straight from the locked state also passes through the encryption folder or not
    // at all; either way nothing may remain there.
    ASSERT_TRUE(sketch->unEncrypt(QStringLiteral("three")));
    EXPECT_EQ(readAll(pack("Sketch.textbundle/text.md")), "bundle sketch\n");
    EXPECT_EQ(entries(encryptionFolder()), QStringList());
}

TEST_F(NoteEncryption, EachPackIsRewrittenWithItsOwnPassword) {
    const auto first = noteFile("First.md", "first\n");
    const auto second = noteFile("Second.md", "second\n");
    ASSERT_TRUE(first->encrypt(QStringLiteral("alpha")));
    ASSERT_TRUE(second->encrypt(QStringLiteral("beta")));
    ASSERT_TRUE(first->unLock(QStringLiteral("alpha")));
    ASSERT_TRUE(second->unLock(QStringLiteral("beta")));

    // Both re-encryptions wait behind a held operation: one note's must not drop the other's.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    // The operation holds the queue until `go` is set. It refers to local variables, so it has to
    // finish before they go out of scope, which the wait on the queue below ensures.
    Storage::shared().ciphertextWriter.addOperation([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return go; });
    });
    first->modifyContent([](AttributedString &text) { text.append(AttributedString(QStringLiteral("first edit\n"))); });
    // Both saves succeed while the queue is held, so a save does not wait for its re-encryption.
    ASSERT_TRUE(first->save());
    second->modifyContent([](AttributedString &text) { text.append(AttributedString(QStringLiteral("second edit\n"))); });
    ASSERT_TRUE(second->save());
    {
        const std::lock_guard lock(mutex);
        // Set under the mutex, so the waiting operation cannot miss it. If the operation has not
        // started yet, its condition is true on the first test and it never sleeps.
        go = true;
    }
    released.notify_all();
    Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();

    // If the last queued password had been used for both packs, "beta" would open this one.
    EXPECT_THROW(PasswordEnvelope::decrypt(readAll(pack("First.etp")), QStringLiteral("beta")), std::exception);
    ASSERT_TRUE(first->lock());
    ASSERT_TRUE(second->lock());
    ASSERT_TRUE(first->unLock(QStringLiteral("alpha")));
    ASSERT_TRUE(second->unLock(QStringLiteral("beta")));
    EXPECT_EQ(first->content().string(), QStringLiteral("first\nfirst edit\n"));
    EXPECT_EQ(second->content().string(), QStringLiteral("second\nsecond edit\n"));

    // Without a password of its own the pack is left alone, never sealed with another one.
    const QByteArray before = readAll(pack("First.etp"));
    // The pack must stay the same byte for byte, and locking is refused: the open note now holds
    // an edit that the pack lacks, and closing it would lose that edit.
    first->setPassword(std::nullopt);
    edit(*first, QStringLiteral("unsealed\n"));
    EXPECT_EQ(readAll(pack("First.etp")), before);
    EXPECT_FALSE(first->lock());
    EXPECT_TRUE(first->isUnlocked());
}

TEST_F(NoteEncryption, LockWaitsForAQueuedSaveAndLocksAreNeverWritten) {
    const auto note = noteFile("Diary.md", "day one\n");
    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));

    AttributedString text = note->content();
    text.append(AttributedString(QStringLiteral("day two\n")));
    note->setIsBlocked(true);
    note->saveAttributed(text);
    // Nothing waits for the queued save in between, so lock() itself has to let it finish before
    // the pack is sealed and the copy removed. The unlock at the end finds "day two" in the pack.
    ASSERT_TRUE(note->lock());

    const QByteArray sealed = readAll(pack("Diary.etp"));
    EXPECT_FALSE(PasswordEnvelope::decrypt(sealed, QStringLiteral("key")).isEmpty());
    // A write that reaches a locked note leaves the pack alone.
    note->setContent(AttributedString(QStringLiteral("plain text over the pack")));
    EXPECT_FALSE(note->save());
    note->saveAttributed(AttributedString(QStringLiteral("queued plain text")));
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(readAll(pack("Diary.etp")), sealed);
    EXPECT_EQ(filesHolding(root, "day two"), QStringList());

    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    EXPECT_EQ(note->content().string(), QStringLiteral("day one\nday two\n"));
    ASSERT_TRUE(note->lock());
}

// Renamed while open, the note is locked first, after its waiting save: the pack that moves has
// the last edit, and nothing is left half locked.
TEST_F(NoteEncryption, RenamingAnUnlockedNoteLocksItAfterItsWaitingSave) {
    const auto note = noteFile("Diary.md", "day one\n");
    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    note->addPin(false);
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));

    note->saveAttributed(AttributedString(QStringLiteral("day one\nday two\n")));
    // No wait comes between the queued save and the rename, so the rename has to pick up "day two"
    // by itself. The pin must carry over to the new name.
    note->rename(QStringLiteral("Journal"));

    EXPECT_FALSE(note->isUnlocked());
    EXPECT_TRUE(note->isEncryptedAndLocked());
    EXPECT_TRUE(note->isPinned());
    EXPECT_EQ(note->url().toLocalFile(), pack("Journal.etp"));
    // One entry means the pack was moved, not copied, and the waiting save did not create
    // `Diary.etp` again.
    EXPECT_EQ(entries(root), QStringList{QStringLiteral("Journal.etp")});
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    EXPECT_EQ(note->content().string(), QStringLiteral("day one\nday two\n"));

    // Saves into the open note reach the pack under its new name.
    edit(*note, QStringLiteral("day three\n"));
    ASSERT_TRUE(note->lock());
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    EXPECT_EQ(note->content().string(), QStringLiteral("day one\nday two\nday three\n"));
    ASSERT_TRUE(note->lock());
}

// Moved to another folder while open, the note stays open and its saves follow the pack.
TEST_F(NoteEncryption, MovingAnUnlockedNoteKeepsItOpen) {
    const auto note = noteFile("Plan.md", "step one\n");
    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    const auto other = registeredFolder();
    const QString moved = other->url.toLocalFile() + QStringLiteral("/Plan.etp");

    ASSERT_TRUE(note->move(QUrl::fromLocalFile(moved), other));
    EXPECT_TRUE(note->isUnlocked());
    EXPECT_FALSE(note->isEncryptedAndLocked());
    EXPECT_EQ(note->project(), other);
    edit(*note, QStringLiteral("step two\n"));
    // An empty old folder after the edit shows that the save went to the moved pack and did not
    // write a new one at the old address.
    EXPECT_EQ(entries(root), QStringList());
    ASSERT_TRUE(note->lock());
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    EXPECT_EQ(note->content().string(), QStringLiteral("step one\nstep two\n"));
    ASSERT_TRUE(note->lock());
}

TEST_F(NoteEncryption, FailedEncryptionLeavesTheNoteAsItWas) {
    const QByteArray image = imageBytes(200000);
    writeFile(root + QStringLiteral("/i/big.png"), image);
    const QByteArray text = "# Big\n\n![big](i/big.png)\n";
    const auto note = noteFile("Big.md", text);

    // Refused without a password, before any file is touched; the checks after the second attempt
    // would show a change from either.
    EXPECT_FALSE(note->encrypt(QString()));

    // No file may grow past 64 KB: the image's copy into the bundle fails.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Crossing the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the code under test can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Just the soft limit is lowered, so the process may raise it again afterwards. 65536 bytes
    // are enough for the small text but not for the image of 200000.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and the limit lifted before any check runs, so a failing check cannot
    // leave the rest of the process under the limit.
    const bool encrypted = note->encrypt(QStringLiteral("key"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(encrypted);
    EXPECT_EQ(note->url(), appendingUrl(folder->url, "Big.md"));
    EXPECT_FALSE(note->isEncrypted());
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral("Big.md"), QStringLiteral("i")}));
    EXPECT_EQ(readAll(root + QStringLiteral("/Big.md")), text);
    EXPECT_EQ(readAll(root + QStringLiteral("/i/big.png")), image);
    EXPECT_EQ(entries(encryptionFolder()), QStringList());

    // With the limit gone the same note object encrypts, so the failed attempt left no state that
    // blocks a second one.
    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    EXPECT_EQ(entries(root + QStringLiteral("/i")), QStringList());
}

// A full disk while locking: the command is told why, and nothing changes. An unlocked note
// whose pack cannot take an edit says so, refuses to lock, and saves once the disk has room.
TEST_F(NoteEncryption, AFullDiskRefusesLockingWithItsReason) {
    const auto plain = noteFile("Plan.md", "the plan\n");
    // Writes below `root` now fail as if the disk were full, until clear() is called.
    AtomicFileFaults::fail(root, ENOSPC);
    QString failure;
    EXPECT_FALSE(plain->encrypt(QStringLiteral("key"), &failure));
    EXPECT_EQ(failure, QStringLiteral("No space left on device"));
    EXPECT_FALSE(plain->isEncrypted());
    EXPECT_EQ(entries(root), QStringList{QStringLiteral("Plan.md")});
    EXPECT_EQ(readAll(root + QStringLiteral("/Plan.md")), "the plan\n");
    AtomicFileFaults::clear();

    const auto open = noteFile("Diary.md", "day one\n");
    ASSERT_TRUE(open->encrypt(QStringLiteral("key")));
    ASSERT_TRUE(open->unLock(QStringLiteral("key")));
    const QByteArray sealed = readAll(pack("Diary.etp"));
    AtomicFileFaults::fail(root, ENOSPC);
    edit(*open, QStringLiteral("day two\n"));
    // The failure happens on the queue, after the save has returned, so it is kept on the note and
    // the note is listed in Storage as not saved.
    EXPECT_EQ(open->lastSaveError(), QStringLiteral("No space left on device"));
    EXPECT_TRUE(Storage::shared().getNotesNotSaved().contains(open));
    // Emptied first, so the message from the earlier encryption cannot satisfy the next check.
    failure.clear();
    EXPECT_FALSE(open->lock(&failure));
    EXPECT_EQ(failure, QStringLiteral("No space left on device"));
    EXPECT_TRUE(open->isUnlocked());
    // The refused lock keeps the edit in memory while the pack still has its earlier bytes, so
    // neither version is lost.
    EXPECT_EQ(open->content().string(), QStringLiteral("day one\nday two\n"));
    EXPECT_EQ(readAll(pack("Diary.etp")), sealed);

    AtomicFileFaults::clear();
    // A save writes the whole text, so this one also brings in "day two", which had failed before,
    // and clears both the error and the listing.
    edit(*open, QStringLiteral("day three\n"));
    EXPECT_EQ(open->lastSaveError(), std::nullopt);
    EXPECT_FALSE(Storage::shared().getNotesNotSaved().contains(open));
    ASSERT_TRUE(open->lock());
    ASSERT_TRUE(open->unLock(QStringLiteral("key")));
    EXPECT_EQ(open->content().string(), QStringLiteral("day one\nday two\nday three\n"));
    ASSERT_TRUE(open->lock());
}

// The folder's cache file loses the note's clear title and preview the moment it is encrypted,
// before any full save of the caches, even while the folder was never compared with the disk.
TEST_F(NoteEncryption, EncryptingDropsTheTextFromTheCacheFileAtOnce) {
    const auto other = noteFile("Other.md", "Shopping\n\nmilk\n");
    const auto note = noteFile("Harbour.md", "Harbour plan\n\nmeet at the pier\n");
    // The flag is on just long enough to write the cache file. It is off again during the
    // encryption, so the record has to be rewritten without relying on an ordinary cache save.
    folder->isReadyForCacheSaving = true;
    folder->saveCache();
    folder->isReadyForCacheSaving = false;
    const QString cache = folder->getCacheURL()->toLocalFile();
    // The text has to be in the file beforehand, or its absence later would prove nothing.
    ASSERT_TRUE(readAll(cache).contains("meet at the pier"));

    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    const QByteArray after = readAll(cache);
    EXPECT_FALSE(after.contains("Harbour plan")) << after.toStdString();
    EXPECT_FALSE(after.contains("meet at the pier"));
    // The other note's record must survive, so the file is updated and not simply deleted.
    EXPECT_TRUE(after.contains("milk"));
    const QList<NoteMeta> records = NoteMeta::decode(after);
    ASSERT_EQ(records.size(), 2);
    // The record stays in the list but now points to the pack and has an empty title.
    EXPECT_EQ(records.last().url, note->url());
    EXPECT_TRUE(records.last().title.isEmpty());
}

TEST_F(NoteEncryption, PacksWhoseArchiveLeavesItsFolderAreRefused) {
    // Target of the absolute entry below; it has to stay empty.
    const QString outside = TestEnvironment::makeTempDir();
    // Four ways out of the target folder: a leading `..`, a `..` hidden behind a harmless first
    // part (`assets/../../x` comes down to `../x`), an absolute path, and a symbolic link `x` that
    // points to `..`. The first archive also holds a valid text.md, so one good entry must not
    // save it.
    const struct {
        const char *label;
        std::vector<CraftedEntry> entries;
    } cases[] = {
        {"parent", {{"text.md", "# Hi\n"}, {"../x", "escaped"}}},
        {"deep parent", {{"assets/../../x", "escaped"}}},
        {"absolute", {{(outside + QStringLiteral("/x")).toUtf8(), "escaped"}}},
        {"link", {{"x", "..", S_IFLNK | 0777}, {"info.json", "{}"}}},
    };
    for (const auto &crafted : cases) {
        SCOPED_TRACE(crafted.label);
        const QString archive = TestEnvironment::makeTempDir() + QStringLiteral("/crafted.zip");
        writeCrafted(archive, crafted.entries);
        QFile file(pack("Crafted.etp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sealed properly with the password used below, so decryption succeeds and the refusal can
        // only come from the archive's entries.
        file.write(PasswordEnvelope::encrypt(readAll(archive), QStringLiteral("pw")));
        file.close();

        auto note = std::make_shared<Note>(QUrl::fromLocalFile(pack("Crafted.etp")), folder);
        EXPECT_FALSE(note->unLock(QStringLiteral("pw")));
        EXPECT_TRUE(note->isEncryptedAndLocked());
        EXPECT_EQ(entries(encryptionFolder()), QStringList());
        // Decrypting for good unpacks the archive as well, so it has to refuse it too, and must
        // keep the pack as the folder's single entry.
        EXPECT_FALSE(note->unEncrypt(QStringLiteral("pw")));
        EXPECT_EQ(entries(root), QStringList{QStringLiteral("Crafted.etp")});
        EXPECT_EQ(entries(outside), QStringList());
        // An entry `../x` lands one level above wherever the archive is unpacked. The empty
        // encryption folder covers one possible place; these two checks cover the private folder
        // itself and the parent of the note's folder.
        EXPECT_FALSE(QFileInfo::exists(PrivateTempFolder::path().value() + QStringLiteral("/x")));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).path() + QStringLiteral("/x")));
        // The cases share one file name, so the pack is removed before the next one is written.
        QFile::remove(pack("Crafted.etp"));
    }
}

TEST_F(NoteEncryption, LogLinesNameTheFileNeverTheTitle) {
    // The title now comes from the first line and so differs from the file name. Otherwise the log
    // could not show which of the two it uses.
    UserDefaultsManagement::setFirstLineAsTitle(true);
    const auto note = noteFile("Untitled.md", "Meet Jordan at dawn\nbody\n");
    ASSERT_EQ(note->title(), QStringLiteral("Meet Jordan at dawn"));

    testing::internal::CaptureStdout();
    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    // The failed unlock belongs inside the captured part, since its error line must not give away
    // the title either.
    EXPECT_FALSE(note->unLock(QStringLiteral("nope")));
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    edit(*note, QStringLiteral("more\n"));
    ASSERT_TRUE(note->lock());
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output.find("Jordan"), std::string::npos) << output;
    EXPECT_NE(output.find("Quirnel successfully writed encrypted data for: Untitled.etp"), std::string::npos) << output;
    EXPECT_NE(output.find("Note \"Untitled.etp\" successfully locked."), std::string::npos) << output;
    EXPECT_NE(output.find("Decryption error: "), std::string::npos) << output;
}

TEST_F(NoteEncryption, TemporaryFoldersArePrivateFreshAndRemovedTogether) {
    Storage &storage = Storage::shared();
    const std::optional<QUrl> one = storage.makeTempEncryptionDirectory();
    const std::optional<QUrl> two = storage.makeTempEncryptionDirectory();
    ASSERT_TRUE(one && two);
    EXPECT_NE(*one, *two);
    // The name is a UUID in capitals without braces: 32 hex digits and 4 hyphens make 36.
    const QString name = QFileInfo(one->toLocalFile()).fileName();
    EXPECT_EQ(name, name.toUpper());
    EXPECT_EQ(name.size(), 36);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(one->toLocalFile()).constData(), &status), 0);
    // 0700 lets the owner alone list or enter the folder. The parent is checked as well, because
    // it would otherwise show the names inside.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(encryptionFolder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // What a run that died left behind goes at the next start.
    writeFile(one->toLocalFile() + QStringLiteral("/Left.textbundle/text.md"), "left behind");
    // Removes the whole tree, the filled folder and the empty second one alike.
    Storage::removeTempEncryptionDirectory();
    EXPECT_FALSE(QFileInfo::exists(encryptionFolder()));
}

// Encrypting a flat note packs its own images, never what a link in its folder leads out to:
// the outside file's bytes stay out of the pack, and the link itself is left where it was.
TEST_F(NoteEncryption, LinksThatLeadOutOfTheFolderAreNotPacked) {
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside"));
    const QByteArray secret = imageBytes(3000);
    writeFile(outside + QStringLiteral("/id_key.png"), secret);
    // Bytes of its own: the generator's first bytes are the secret's.
    const QByteArray inner = QByteArray("\x89PNG\r\n\x1a\n", 8) + imageBytes(8000).mid(4000);
    writeFile(root + QStringLiteral("/i/real.png"), inner);
    struct Link {
        const char *name;
        QString target;
        bool packed;
    };
    // One link leads outside, one to a real image in the folder, one to a file that does not exist
    // and one to itself. Just the second may be packed, and the other three must not make the
    // encryption fail.
    const std::vector<Link> links{{"out.png", outside + QStringLiteral("/id_key.png"), false},
                                  {"in.png", root + QStringLiteral("/i/real.png"), true},
                                  {"dangling.png", root + QStringLiteral("/i/gone.png"), false},
                                  {"loop.png", root + QStringLiteral("/i/loop.png"), false}};
    QByteArray text = "# Links\n\n![real](i/real.png)\n";
    for (const Link &link : links) {
        ASSERT_TRUE(QFile::link(link.target, root + QStringLiteral("/i/") + QString::fromUtf8(link.name)));
        text += QByteArray("![x](i/") + link.name + ")\n";
    }
    const auto note = noteFile("Links.md", text);

    ASSERT_TRUE(note->encrypt(QStringLiteral("key")));
    ASSERT_TRUE(note->unLock(QStringLiteral("key")));
    const QString assets = note->getURL().toLocalFile() + QStringLiteral("/assets");
    // The 64 bytes are taken from offset 100, past the signature that both images share. The
    // search runs over the unpacked copy and not over `root`, where the remaining link would lead
    // the reader to the secret.
    EXPECT_EQ(filesHolding(assets, secret.mid(100, 64)), QStringList());
    EXPECT_EQ(filesHolding(encryptionFolder(), secret.mid(100, 64)), QStringList());
    // Shows that the search does find packed image bytes, which gives the two empty results above
    // their meaning.
    EXPECT_FALSE(filesHolding(assets, inner.mid(100, 64)).isEmpty());
    for (const Link &link : links) {
        const QString path = root + QStringLiteral("/i/") + QString::fromUtf8(link.name);
        // What a link led out to stays beside the pack as the link it was; an inside one went in.
        EXPECT_EQ(QFileInfo(path).isSymLink(), !link.packed) << link.name;
    }
    EXPECT_EQ(readAll(outside + QStringLiteral("/id_key.png")), secret);
    ASSERT_TRUE(note->lock());
}

// The same for a conversion into a TextBundle: an outside file is not copied into the bundle.
TEST_F(NoteEncryption, ABundleMadeFromAFlatNoteTakesNoOutsideFileThroughALink) {
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside"));
    const QByteArray secret = imageBytes(3000);
    writeFile(outside + QStringLiteral("/id_key.png"), secret);
    // Creating a link does not create its parent folder.
    QDir().mkpath(root + QStringLiteral("/i"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/id_key.png"), root + QStringLiteral("/i/out.png")));
    const auto note = noteFile("Flat.md", "# Flat\n\n![x](i/out.png)\n");

    note->convertContainer(NoteContainer::textBundleV2);
    // The conversion still goes through: the outside image is left out, and the link stays in `i`
    // instead of stopping the note from becoming a bundle.
    ASSERT_EQ(note->container(), NoteContainer::textBundleV2);
    EXPECT_EQ(filesHolding(note->url().toLocalFile(), secret.mid(100, 64)), QStringList());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/i/out.png")).isSymLink());
    EXPECT_EQ(readAll(outside + QStringLiteral("/id_key.png")), secret);
}
