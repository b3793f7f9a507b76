/*
 * Checks what happens on the disk when a note is renamed, moved, copied, trashed or deleted for
 * good, and which name it ends up with when the wanted one is taken. The tests put real files into
 * a folder registered with the shared library, act on a Note that stands for one of them, then
 * read back both the note's state and the files. Neighbouring files hold other text than the note,
 * so an overwrite shows up as wrong content. The settings are shared by the whole process, so the
 * fixture sets the extension and the naming rule anew before each test.
 */
#include "core/Business/NameHelper.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// Sorted by name, so a test can compare the whole list with a literal one. Hidden files are left
// out, as QDir::AllEntries does not include them.
QStringList entries(const QUrl &folder) {
    return QDir(folder.toLocalFile()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// The library's trash folder, made with the registry.
std::shared_ptr<Project> trashFolder() {
    return Storage::shared().getDefaultTrash();
}

class NoteFiles : public testing::Test {
protected:
    // After a fatal failure in SetUp gtest skips the test body, so the tests may use trashFolder()
    // without a null check of their own.
    void SetUp() override {
        UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
        UserDefaultsManagement::setNaming(SettingsFilesNaming::autoRename);
        ASSERT_NE(trashFolder(), nullptr);
    }

    // A note file on the disk with its text loaded, registered with the library.
    std::shared_ptr<Note> noteFile(const char *name, const QByteArray &text = "text") {
        return registeredNoteFile(folder, QString::fromUtf8(name), text, false);
    }

    // Made while the fixture is constructed, so it is there before SetUp runs. noteFile reads it
    // at call time: a test that assigns a new folder gets its next notes in that one.
    std::shared_ptr<Project> folder = registeredFolder();
};

} // namespace

// The first free name is found by counting up. A plain name gets 1 appended, while a number that
// already ends the name is itself counted on: with "Plan 2024.md" taken the result is "Plan
// 2025.md" and not "Plan 2024 1.md". A colon and a slash are dropped without a replacement.
TEST_F(NoteFiles, RenameCountsOnWhenTheNameIsTaken) {
    struct Case {
        QStringList taken;
        const char *wanted;
        const char *expected;
    };
    const Case cases[] = {
        {{QStringLiteral("Notes.md")}, "Notes", "Notes 1.md"},
        {{QStringLiteral("Notes.md"), QStringLiteral("Notes 1.md")}, "Notes", "Notes 2.md"},
        {{QStringLiteral("Plan 2024.md")}, "Plan 2024", "Plan 2025.md"},
        {{}, "a:b/c", "abc.md"},
    };
    for (const Case &c : cases) {
        // A new folder for each case, or the files of the case before would count as taken. The
        // first case, for instance, leaves its note behind as "Notes 1.md".
        folder = registeredFolder();
        for (const QString &name : c.taken)
            writeFile(folder->url.toLocalFile() + u'/' + name, "other");
        const auto note = noteFile("Draft.md", "mine");
        note->rename(QString::fromUtf8(c.wanted));
        EXPECT_EQ(note->name(), QString::fromUtf8(c.expected)) << c.wanted;
        EXPECT_EQ(readAll(note->url().toLocalFile()), "mine");
        EXPECT_FALSE(QFileInfo::exists(folder->url.toLocalFile() + QStringLiteral("/Draft.md")));
        for (const QString &name : c.taken)
            EXPECT_EQ(readAll(folder->url.toLocalFile() + u'/' + name), "other");
    }
}

// Counting on from the taken "Ideas" arrives at "Ideas 1", which is the note's own name. That has
// to count as free for this note; otherwise it would move on to "Ideas 2".
TEST_F(NoteFiles, RenameToANameItAlreadyHasChangesNothing) {
    writeFile(folder->url.toLocalFile() + QStringLiteral("/Ideas.md"), "other");
    const auto note = noteFile("Ideas 1.md", "mine");
    note->rename(QStringLiteral("Ideas"));
    EXPECT_EQ(note->name(), QStringLiteral("Ideas 1.md"));
    EXPECT_EQ(entries(folder->url), (QStringList{QStringLiteral("Ideas 1.md"), QStringLiteral("Ideas.md")}));
}

// Linux names are case-sensitive: "ideas.md" and "Ideas.md" are two notes.
TEST_F(NoteFiles, CaseOnlyRenameNeverOverwritesAnotherFile) {
    writeFile(folder->url.toLocalFile() + QStringLiteral("/Ideas.md"), "other");
    const auto note = noteFile("ideas.md", "mine");
    // A check that folds case would take "Ideas.md" for the note's own file in another spelling
    // and write over it. The rename leaves the name as it is, and the direct move after it answers
    // false.
    note->rename(QStringLiteral("Ideas"));
    EXPECT_EQ(note->name(), QStringLiteral("ideas.md"));
    EXPECT_FALSE(note->move(appendingUrl(folder->url, "Ideas.md"), nullptr, true));
    EXPECT_EQ(readAll(folder->url.toLocalFile() + QStringLiteral("/Ideas.md")), "other");
    EXPECT_EQ(readAll(folder->url.toLocalFile() + QStringLiteral("/ideas.md")), "mine");

    // Without another file the case changes.
    const auto alone = noteFile("plan.md", "plan");
    alone->rename(QStringLiteral("Plan"));
    EXPECT_EQ(alone->name(), QStringLiteral("Plan.md"));
}

// The wanted name is busy in the target folder, so the title supplies the new name instead of a
// counted "Busy 1". Project, pin and text go along with the note.
TEST_F(NoteFiles, MoveOntoAnExistingFileTakesAFreeNameFromTheTitle) {
    const auto target = registeredFolder();
    writeFile(target->url.toLocalFile() + QStringLiteral("/Busy.md"), "other");
    const auto note = noteFile("Busy.md", "mine");
    note->setTitle(QStringLiteral("Chosen title"));
    note->addPin(false);

    // The message goes to standard output, so the capture has to start before the move and be
    // fetched after it. It names both files without folder or extension.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(note->move(appendingUrl(target->url, "Busy.md")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File moved from \"Busy\" to \"Chosen title\"\n");
    EXPECT_EQ(note->url(), appendingUrl(target->url, "Chosen title.md"));
    EXPECT_EQ(note->project(), target);
    EXPECT_TRUE(note->isPinned());
    EXPECT_EQ(readAll(target->url.toLocalFile() + QStringLiteral("/Busy.md")), "other");
    EXPECT_EQ(readAll(note->url().toLocalFile()), "mine");
    // New names are built for the folder the note is in now, so after the move the answer lies in
    // the target folder.
    EXPECT_EQ(note->getNewURL(QStringLiteral("a:b/c")), appendingUrl(target->url, "abc.md"));
}

// The suffix runs "Copy", "Copy 2", "Copy 3": the first copy has no number. An existing suffix is
// cut off before a free one is looked for, so "Ideas Copy 2" leads to "Ideas Copy 3" and not to
// "Ideas Copy 2 Copy".
TEST_F(NoteFiles, CopyNames) {
    const auto ideas = noteFile("Ideas.md");
    EXPECT_EQ(ideas->getDupeName(), QStringLiteral("Ideas Copy"));
    writeFile(folder->url.toLocalFile() + QStringLiteral("/Ideas Copy.md"));
    EXPECT_EQ(ideas->getDupeName(), QStringLiteral("Ideas Copy 2"));
    // A copy of a copy is named like a copy of the original.
    const auto second = noteFile("Ideas Copy 2.md");
    EXPECT_EQ(second->getDupeName(), QStringLiteral("Ideas Copy 3"));

    // generateCopy gives a whole URL with the extension, where getDupeName gives just the name. By
    // now "Ideas Copy" and "Ideas Copy 2" are both on the disk, so 3 is next.
    EXPECT_EQ(NameHelper::generateCopy(ideas->url()), appendingUrl(folder->url, "Ideas Copy 3.md"));
    // The suffix is recognised in capitals too. "Plan COPY 3" is cut to "Plan", and as no copy of
    // that exists the answer is "Plan Copy", not a count onward from 3.
    EXPECT_EQ(NameHelper::generateCopy(appendingUrl(folder->url, "Plan COPY 3.md")),
              appendingUrl(folder->url, "Plan Copy.md"));
}

// getAutoRenameTitle answers with the name the note should get, or with none when there is nothing
// to rename. Heading marks, colons and slashes go, and the rest is cut to 64 characters. An empty
// title, the present name and a name another file has all give none. The row with "Untitled"
// relies on the note still having that name after the rows before it.
TEST_F(NoteFiles, AutomaticRenamingFromTheTitle) {
    const auto note = noteFile("Untitled.md");
    struct Case {
        QString title;
        std::optional<QString> expected;
    };
    const QString hundred(100, u'x');
    const Case cases[] = {
        {QStringLiteral("## Weekly review"), QStringLiteral("Weekly review")},
        {QStringLiteral("a: b/c"), QStringLiteral("a bc")},
        {hundred, hundred.left(64)},
        {QStringLiteral("Untitled"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        note->setTitle(c.title);
        EXPECT_EQ(note->getAutoRenameTitle(), c.expected) << c.title.toStdString();
    }
    writeFile(folder->url.toLocalFile() + QStringLiteral("/Taken.md"));
    note->setTitle(QStringLiteral("Taken"));
    EXPECT_EQ(note->getAutoRenameTitle(), std::nullopt);

    // "Fresh" is free and differs from the present name, so from here on only the naming setting
    // and the note's age decide.
    note->setTitle(QStringLiteral("Fresh"));
    UserDefaultsManagement::setNaming(SettingsFilesNaming::uuid);
    EXPECT_EQ(note->getAutoRenameTitle(), std::nullopt);
    UserDefaultsManagement::setNaming(SettingsFilesNaming::autoRenameNew);
    // With this setting only a young note is renamed. An age of 31 seconds is already too much,
    // while a note created just now still passes.
    note->setCreationDate(std::optional<QDateTime>(QDateTime::currentDateTime().addSecs(-31)));
    EXPECT_EQ(note->getAutoRenameTitle(), std::nullopt);
    note->setCreationDate(std::optional<QDateTime>(QDateTime::currentDateTime()));
    EXPECT_EQ(note->getAutoRenameTitle(), QStringLiteral("Fresh"));
}

// A name taken in the trash gets _0, then _1, unlike the " 1" of a rename. removeFile returns the
// new URL followed by the old one when the note was moved, and no value when it was deleted or its
// file was already gone.
TEST_F(NoteFiles, TrashNamesAndMovingToTheTrash) {
    const QString trash = trashFolder()->url.toLocalFile();
    const auto first = noteFile("a.md", "first");
    const auto firstOld = first->url();
    const auto moved = first->removeFile(false);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, (QList<QUrl>{appendingUrl(trashFolder()->url, "a.md"), firstOld}));
    EXPECT_TRUE(first->isTrash());

    // The first move freed "a.md" in the folder, so a second note can be made under the same name.
    const auto second = noteFile("a.md", "second");
    ASSERT_TRUE(second->removeFile(false).has_value());
    EXPECT_EQ(second->name(), QStringLiteral("a_0.md"));
    // The folder has no "a.md" any more at this point. The name in the URL is enough to find the
    // next free one in the trash.
    EXPECT_EQ(Storage::shared().trashItem(appendingUrl(folder->url, "a.md")),
              appendingUrl(trashFolder()->url, "a_1.md"));
    EXPECT_EQ(readAll(trash + QStringLiteral("/a.md")), "first");
    EXPECT_EQ(readAll(trash + QStringLiteral("/a_0.md")), "second");

    // Removing a note that is in the trash deletes it for good.
    EXPECT_FALSE(first->removeFile(false).has_value());
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/a.md")));
    EXPECT_FALSE(first->removeFile(false).has_value());
}

TEST_F(NoteFiles, RemoveMovesOrDeletesAndKeepsThePin) {
    const auto note = noteFile("Pinned.md", "text");
    note->remove();
    EXPECT_TRUE(note->isTrash());
    EXPECT_TRUE(QFileInfo::exists(note->url().toLocalFile()));

    // An empty note in the trash goes for good and loses its pin.
    note->setContent(AttributedString());
    note->addPin(false);
    // Read after the first remove(), so it points into the trash, and before the second, so the
    // check does not depend on what the note's URL is afterwards.
    const QString path = note->url().toLocalFile();
    note->remove();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(note->isPinned());
    EXPECT_TRUE(note->isEmpty());
    // The text is still empty here. The container alone turns the answer, so an encrypted note
    // does not pass for a blank one.
    note->setContainer(NoteContainer::encryptedTextPack);
    EXPECT_FALSE(note->isEmpty());
}

// Deleting for good takes only files in the note's own attachment folders that no other note links.
TEST_F(NoteFiles, DeletingForGoodTakesOnlyTheNotesOwnAttachments) {
    const QString root = folder->url.toLocalFile();
    writeFile(root + QStringLiteral("/i/own.png"), "own");
    writeFile(root + QStringLiteral("/files/own.pdf"), "own");
    writeFile(root + QStringLiteral("/i/shared.png"), "shared");
    writeFile(root + QStringLiteral("/Neighbour.md"), "neighbour");
    writeFile(root + QStringLiteral("/pictures/elsewhere.png"), "elsewhere");
    // Five links with different fates. "i/own.png" and "files/own.pdf" go with the note,
    // "i/shared.png" is held by the other note, "i/../Neighbour.md" begins with an attachment
    // folder but leads out of it, and "pictures" is not an attachment folder.
    const auto note = noteFile("Doomed.md", "![](i/own.png) ![](files/own.pdf) ![](i/shared.png) "
                                            "![](i/../Neighbour.md) ![](pictures/elsewhere.png)");
    const auto other = noteFile("Other.md", "![](i/shared.png)");
    // The other note goes back into the library marked as not loaded, so its link to the shared
    // picture has to count in that state too.
    Storage::shared().removeBy(other);
    other->setIsLoaded(false);
    Storage::shared().add(other);

    EXPECT_FALSE(note->removeFile(true).has_value());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Doomed.md")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/i/own.png")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/files/own.pdf")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/i/shared.png")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Neighbour.md")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/pictures/elsewhere.png")));

    // A bundle keeps its text and assets in one folder, so deleting it for good takes that folder
    // as a whole.
    const QString bundle = root + QStringLiteral("/Box.textbundle");
    writeFile(bundle + QStringLiteral("/text.md"), "![](assets/a.png)");
    writeFile(bundle + QStringLiteral("/assets/a.png"), "a");
    auto box = std::make_shared<Note>(QUrl::fromLocalFile(bundle), folder);
    box->load(false);
    EXPECT_FALSE(box->removeFile(true).has_value());
    EXPECT_FALSE(QFileInfo::exists(bundle));
}

// A note deleted for good while its save waits stays deleted: the waiting write is dropped, so
// no file comes back and the library does not take the note in again.
TEST_F(NoteFiles, DeletedNoteWithAWaitingSaveStaysDeleted) {
    Storage &storage = Storage::shared();
    // The note is already in the trash when it is returned, so the row's removeFile(false) deletes
    // it instead of moving it.
    const auto inTrash = [&](const char *name) {
        auto note = noteFile(name);
        const auto moved = note->removeFile(false);
        EXPECT_TRUE(moved.has_value());
        return note;
    };
    // Each row pairs a way to make a note with a way to delete it for good. The lambdas reach
    // folder and storage by reference, so they must be called within this test body.
    const struct {
        const char *name;
        std::function<std::shared_ptr<Note>()> make;
        std::function<void(const std::shared_ptr<Note> &)> remove;
    } cases[] = {
        {"flat, deleted for good", [&] { return noteFile("flat.md"); },
         [](const std::shared_ptr<Note> &note) { note->removeFile(true); }},
        {"in the trash, removed", [&] { return inTrash("trashed.md"); },
         [](const std::shared_ptr<Note> &note) { note->removeFile(false); }},
        {"bundle, deleted for good",
         [&] {
             writeFile(folder->url.toLocalFile() + QStringLiteral("/box.textbundle/text.md"), "text");
             auto note = std::make_shared<Note>(appendingUrl(folder->url, "box.textbundle"), folder);
             note->load(false);
             storage.add(note);
             return note;
         },
         [](const std::shared_ptr<Note> &note) { note->removeFile(true); }},
        {"through the registry", [&] { return noteFile("listed.md"); },
         [&](const std::shared_ptr<Note> &note) { EXPECT_TRUE(storage.removeNotes({note}, true, true).isEmpty()); }},
    };
    for (const auto &row : cases) {
        const auto note = row.make();
        const QString path = note->url().toLocalFile();
        {
            // waitForPauses(1) returns once the first save is held, so the second edit queues
            // behind it and the deletion arrives with one write open and one waiting. The inner
            // block ends the gate's life before the writer is waited for; with the gate still in
            // place that wait would hang on the held write.
            PauseGate gate;
            note->saveAttributed(AttributedString(QStringLiteral("first edit")));
            gate.waitForPauses(1);
            note->saveAttributed(AttributedString(QStringLiteral("waiting edit")));
            row.remove(note);
            storage.removeBy(note);
        }
        storage.plainWriter.waitUntilAllOperationsAreFinished();
        EXPECT_FALSE(QFileInfo::exists(path)) << row.name;
        EXPECT_EQ(storage.getBy(QUrl::fromLocalFile(path)), nullptr) << row.name;
        EXPECT_FALSE(storage.noteList().contains(note)) << row.name;
        // Dropping the waiting write must not leave the note blocked.
        EXPECT_FALSE(note->isBlocked()) << row.name;
    }
}
