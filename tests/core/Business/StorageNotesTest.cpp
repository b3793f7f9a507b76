/*
 * Checks how the registry holds notes: what makes two notes the same, how they are found by
 * folder, URL, name, title or text, which URLs count as notes, and what removal does to registry
 * and disk. The fixture's tests work on the process-wide registry with two registered folders, and
 * put notes into it themselves. One of them drives the registry with random changes and compares
 * its per-folder answer with a plain scan after every step. The removal test works with real files
 * and the default trash, and reads the outcome from a callback.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace NoteTestSupport;

namespace {

// Gives each test two registered folders of its own, so equal file names can be tried in different
// folders.
class StorageNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = registeredFolder();
        other = registeredFolder();
    }

    // Makes a note without registering it; the test decides when and in which order to add it.
    // With no title given, setTitle is not called.
    std::shared_ptr<Note> note(const std::shared_ptr<Project> &in, const char *name, const char *title = "") {
        auto made = std::make_shared<Note>(appendingUrl(in->url, name), in);
        if (*title)
            made->setTitle(QString::fromUtf8(title));
        return made;
    }

    Storage &storage = Storage::shared();
    std::shared_ptr<Project> folder;
    std::shared_ptr<Project> other;
};

TEST_F(StorageNotesTest, IdentityIsFolderAndExactName) {
    const auto first = note(folder, "Idea.md");
    const auto sameName = note(other, "Idea.md");
    const auto otherCase = note(folder, "idea.md");
    const auto twin = note(folder, "Idea.md");
    // Three of the five notes added below are new: first, sameName and otherCase. The repeated
    // first and the twin are refused, each with one line in the log, so the next id grows by 3.
    const int before = storage.getNextId();

    testing::internal::CaptureStdout();
    storage.add(QList<std::shared_ptr<Note>>{first, sameName, otherCase, first});
    storage.add(twin);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(storage.getNextId(), before + 3);
    const std::string line = "Note already exists: Idea.md (" + first->url().toString().toStdString() + ")\n";
    EXPECT_EQ(log, line + line);
    // The twin was refused, yet contains() answers true for it, because it compares identity and
    // not the object. removeBy() below does ask for the very object.
    EXPECT_TRUE(storage.contains(*twin));
    // Another object with the same identity is not that note.
    storage.removeBy(twin);
    EXPECT_EQ(storage.getNextId(), before + 3);
    storage.removeBy(first);
    EXPECT_FALSE(storage.contains(*twin));
    EXPECT_EQ(storage.getNotesBy(*folder), QList<std::shared_ptr<Note>>{otherCase});
}

// A folder's notes are kept apart for the lookup; they must be those a scan of the registry in
// registration order finds, through every way the registry and the notes change.
TEST_F(StorageNotesTest, NotesOfAFolderAreThoseAScanFinds) {
    const auto twinOfFolder = std::make_shared<Project>(folder->url); // same URL, never registered
    const QList<std::shared_ptr<Project>> folders{folder, other, twinOfFolder};
    // The reference answer, slow but simple. It compares folder URLs and not pointers, so the
    // unregistered twin has to get the same notes as the folder it copies.
    const auto scan = [&](const Project &project) {
        QList<std::shared_ptr<Note>> found;
        for (const auto &note : storage.noteList())
            if (note->project() && note->project()->url == project.url)
                found.append(note);
        return found;
    };
    // The fixed seed makes the same steps run each time, so a step number in a failure can be
    // reached again.
    std::mt19937 random(3204);
    QList<std::shared_ptr<Note>> made;
    for (int step = 0; step < 600; ++step) {
        const auto in = folders.at(qsizetype(random() % folders.size()));
        // With 40 names for 600 steps, names come up repeatedly and additions run into notes that
        // are already registered.
        const QByteArray name = "n" + QByteArray::number(int(random() % 40)) + ".md";
        switch (random() % 7) {
        case 0: made.append(note(in, name.constData())); storage.add(made.last()); break;
        // Three at once through the list form of add(); two of them may carry the same name.
        case 1: {
            QList<std::shared_ptr<Note>> batch;
            for (int i = 0; i < 3; ++i)
                batch.append(note(in, ("b" + QByteArray::number(int(random() % 40)) + ".md").constData()));
            made.append(batch);
            storage.add(batch);
            break;
        }
        case 2:
            if (!made.isEmpty())
                storage.removeBy(made.at(qsizetype(random() % made.size())));
            break;
        // Both picks may be the same note, and either may have been removed before or never
        // accepted, so removal has to cope with all of these.
        case 3:
            if (!made.isEmpty())
                storage.removeBy(QList<std::shared_ptr<Note>>{made.at(qsizetype(random() % made.size())),
                                                              made.at(qsizetype(random() % made.size()))});
            break;
        // The note changes its folder without any call to the registry here, so notes kept per
        // folder would go stale if the move were not noticed. The note may also be one that is not
        // registered.
        case 4:
            if (!made.isEmpty())
                made.at(qsizetype(random() % made.size()))->setProject(in);
            break;
        // The answer does not matter; the lookup is here to run between the changes.
        case 5: (void)storage.getBy(appendingUrl(in->url, name.constData())); break;
        default:
            // Replaces the whole list, dropping up to two notes from its front. It is rare, one
            // step in 140 on average, so that the registry has time to fill.
            if (random() % 20 == 0)
                storage.setNoteList(storage.noteList().mid(qsizetype(random() % 3)));
            break;
        }
        // Checked after every step and for all three folders, so a failure names the step that
        // caused it. Lists are compared whole, which includes their order.
        for (const auto &project : folders)
            ASSERT_EQ(storage.getNotesBy(*project), scan(*project)) << "step " << step;
    }
}

TEST_F(StorageNotesTest, LookupsByUrlAreExactUnlessAskedOtherwise) {
    const auto upper = note(folder, "Idea.md");
    const auto lower = note(folder, "idea.md");
    storage.add(QList<std::shared_ptr<Note>>{upper, lower});

    EXPECT_EQ(storage.getBy(appendingUrl(folder->url, "idea.md")), lower);
    EXPECT_EQ(storage.getBy(appendingUrl(folder->url, "Idea.md")), upper);
    // The dot segment does not count: both spellings lead to the same file.
    EXPECT_EQ(storage.getBy(QUrl::fromLocalFile(folder->url.path() + QStringLiteral("/./Idea.md"))), upper);
    EXPECT_EQ(storage.getBy(appendingUrl(folder->url, "IDEA.md")), nullptr);
    // Folding case finds the first registered of the two.
    EXPECT_EQ(storage.getBy(appendingUrl(folder->url, "IDEA.md"), false), upper);
    // This form takes the folder's name and the file name, joined by a slash, instead of a full
    // URL.
    EXPECT_EQ(storage.getByUrl(lastPathComponent(folder->url) + QStringLiteral("/idea.md")), lower);
}

TEST_F(StorageNotesTest, LookupsByNameTitleAndText) {
    auto trash = registeredFolder(false, true);
    const auto plan = note(folder, "plan.md", "Weekly Plan");
    const auto binned = note(trash, "old.md", "Weekly Plan old");
    const auto twin = note(other, "plan 2.md", "weekly plan");
    const auto pinned = note(other, "pinned.md", "Pinned");
    pinned->setIsPinned(true);
    storage.add(QList<std::shared_ptr<Note>>{plan, binned, twin, pinned});

    EXPECT_EQ(storage.getByName(QStringLiteral("plan 2.md")), twin);
    EXPECT_EQ(storage.getByName(QStringLiteral("Plan 2.md")), nullptr);
    // Both plan and twin match once case is ignored, and the one registered first is answered.
    // Passing plan as the note to leave out gives twin.
    EXPECT_EQ(storage.getByTitle(QStringLiteral("WEEKLY PLAN")), plan);
    EXPECT_EQ(storage.getByTitle(QStringLiteral("weekly plan"), plan.get()), twin);
    // A title that only a note in the trash has finds nothing.
    EXPECT_EQ(storage.getByTitle(QStringLiteral("Weekly Plan old")), nullptr);
    // Here the name is given without its extension and case is ignored, unlike in getByName().
    EXPECT_EQ(storage.getByFileName(QStringLiteral("PLAN")), plan);
    EXPECT_EQ(storage.getByTitleOrName(QStringLiteral("Pinned")), pinned);
    EXPECT_EQ(storage.getByTitleOrName(QStringLiteral("weekly plan")), plan);

    // A search by beginning includes the trash, while the search by contained text below leaves it
    // out. Single notes are looked for, since the shared registry may hold others that match.
    const auto starting = storage.getByStartWith(QStringLiteral("weekly"));
    EXPECT_TRUE(starting.contains(plan) && starting.contains(binned) && starting.contains(twin));
    const auto containing = storage.getByContains(QStringLiteral("LY PL"));
    EXPECT_TRUE(containing.contains(plan) && containing.contains(twin));
    EXPECT_FALSE(containing.contains(binned));
    EXPECT_TRUE(storage.getPinned().contains(pinned));
    EXPECT_FALSE(storage.getPinned().contains(plan));
    EXPECT_EQ(storage.getAllTrash(), QList<std::shared_ptr<Note>>{binned});
}

// Listed extensions pass on the name alone, as nothing under /lib is created here. The extension
// is matched with its case, so a.MD fails, and a hidden folder on the path rules a note out. The
// extension csv is not on the list; that file passes as text, so it has to exist on the disk.
TEST(StorageValidNote, ByExtensionTypeAndFolder) {
    const QString dir = TestEnvironment::makeTempDir();
    writeFile(dir + QStringLiteral("/table.csv"), "a,b\n1,2\n");
    writeFile(dir + QStringLiteral("/image.png"), QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    struct Case {
        QString path;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("/lib/a.md"), true},
        {QStringLiteral("/lib/.hidden/a.md"), false},
        {QStringLiteral("/lib/.git/notes.txt"), false},
        {QStringLiteral("a.md"), true},
        {QStringLiteral("/lib/a.MD"), false},
        {QStringLiteral("/lib/x.textbundle"), true},
        {QStringLiteral("/lib/y.etp"), true},
        {QStringLiteral("/lib/z.txt"), true},
        {dir + QStringLiteral("/table.csv"), true},
        {dir + QStringLiteral("/image.png"), false},
    };
    for (const Case &c : cases) {
        // A path without a leading slash becomes a relative URL with no file scheme, which must be
        // accepted too.
        const QUrl url = c.path.startsWith(u'/') ? QUrl::fromLocalFile(c.path) : QUrl(c.path);
        EXPECT_EQ(Storage::isValidNote(url), c.valid) << c.path.toStdString();
    }
}

TEST(StorageValidNote, SizeLimitOfOtherTextFiles) {
    const QString dir = TestEnvironment::makeTempDir();
    const QString atLimit = dir + QStringLiteral("/limit.csv");
    const QString over = dir + QStringLiteral("/over.csv");
    writeFile(atLimit, "a,b\n");
    writeFile(over, "a,b\n");
    // Resizing brings the files to one byte below the limit and exactly to it. The limit itself is
    // already too large: 99,999,999 bytes pass and 100,000,000 do not.
    ASSERT_TRUE(QFile::resize(atLimit, 99'999'999));
    ASSERT_TRUE(QFile::resize(over, 100'000'000));
    EXPECT_TRUE(Storage::isValidNote(QUrl::fromLocalFile(atLimit)));
    EXPECT_FALSE(Storage::isValidNote(QUrl::fromLocalFile(over)));
}

} // namespace

namespace {

TEST(StorageRemoveNotes, UnregistersOnlyNotesWhoseFilesAreGone) {
    Storage &storage = Storage::shared();
    const auto folder = registeredFolder();
    const auto trash = storage.getDefaultTrash();
    ASSERT_NE(trash, nullptr);
    // The file is written before the note is made and registered, so that each removal starts with
    // both in place.
    const auto noteFile = [&](const char *name) {
        const QUrl url = appendingUrl(folder->url, name);
        writeFile(url.toLocalFile(), "text");
        auto note = std::make_shared<Note>(url, folder);
        storage.add(note);
        return note;
    };

    int calls = 0;
    std::optional<Storage::RemovedUrls> urls;
    // Keeps the last answer and counts the calls. An earlier map is overwritten, so an empty value
    // later shows that the callback ran again without URLs.
    const auto record = [&](const std::optional<Storage::RemovedUrls> &given) {
        ++calls;
        urls = given;
    };
    // With nothing to remove the callback still runs, once and before the call returns, so a
    // caller waiting for it is not left hanging.
    EXPECT_TRUE(storage.removeNotes({}, true, false, record).isEmpty());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(urls);

    const auto kept = noteFile("kept.md");
    // With false as the second argument the note leaves the registry but its file stays, and there
    // are no URLs to hand over.
    storage.removeNotes({kept}, false, false, record);
    EXPECT_FALSE(storage.contains(*kept));
    EXPECT_TRUE(QFileInfo::exists(kept->url().toLocalFile()));
    EXPECT_FALSE(urls);

    const auto moved = noteFile("moved.md");
    // The map is keyed by the URL from before the move, so that URL is saved before the call.
    const QUrl movedFrom = moved->url();
    EXPECT_TRUE(storage.removeNotes({moved}, true, false, record).isEmpty());
    EXPECT_FALSE(storage.contains(*moved));
    ASSERT_TRUE(urls);
    EXPECT_EQ(urls->value(movedFrom), appendingUrl(trash->url, "moved.md"));

    // Without a trash folder on the disk the move fails: the note stays, and is answered.
    const auto stuck = noteFile("stuck.md");
    ASSERT_TRUE(QDir(trash->url.toLocalFile()).removeRecursively());
    testing::internal::CaptureStdout();
    const auto failed = storage.removeNotes({stuck}, true, false, record);
    const std::string log = testing::internal::GetCapturedStdout();
    // Put back before the checks, because the default trash belongs to the shared registry and the
    // rest of the process needs it.
    QDir().mkpath(trash->url.toLocalFile());
    EXPECT_EQ(failed, QList<std::shared_ptr<Note>>{stuck});
    EXPECT_TRUE(storage.contains(*stuck));
    EXPECT_TRUE(QFileInfo::exists(stuck->url().toLocalFile()));
    EXPECT_NE(log.find("Note not removed: " + stuck->url().toLocalFile().toStdString()), std::string::npos);
    EXPECT_FALSE(urls);
}

} // namespace
