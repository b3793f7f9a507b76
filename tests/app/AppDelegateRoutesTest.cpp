/*
 * Launches one AppDelegate on a library folder under the home path, hands it route addresses and
 * file URLs, and checks the selection, the editor, the search field and the bytes on disk. The
 * tests share that running app, so state carries over between them: the fixture clears the search,
 * waits for pending saves and takes a snapshot of the library before a test, then puts the library
 * back afterwards. Many effects of a route come in later turns of the event loop, so the tests
 * poll with waitUntil for them before checking what depends on them.
 */
#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItemType.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::waitUntil;
using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

namespace {

// Has to be the folder the launched app loads its notes from, since the tests write files here and
// then look them up by title in Storage.
QString root() {
    return QDir::homePath() + QStringLiteral("/Documents/Quirnel");
}

// Every file of the library with its bytes: what a route may change is compared whole.
QMap<QString, QByteArray> libraryFiles() {
    // QMap sorts by path, so two snapshots compare equal whatever order the directory iterator
    // gives.
    QMap<QString, QByteArray> files;
    // Hidden files count too, so a stray dot file shows as a change. Folders are not listed, so an
    // empty folder that a test leaves behind makes no difference.
    QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readAll(path));
    }
    return files;
}

// gtest makes a new fixture object for every test, so m_library is per test, while the static
// s_delegate lasts for the whole suite.
class Routes : public ::testing::Test {
protected:
    // The notes are written before the launch so that the first load finds them. The tests rely on
    // their exact text, for example that "Oats" stands in one body and in no title.
    static void SetUpTestSuite() {
        writeFile(root() + QStringLiteral("/Ideas/Garden.md"), "# Garden\n\nTomatoes.\n");
        writeFile(root() + QStringLiteral("/Apple crumble.md"), "# Apple crumble\n\nOats.\n");
        writeFile(root() + QStringLiteral("/Pear.md"), "# Pear\n\nRipe.\n");
        writeFile(root() + QStringLiteral("/Diary.md"), "# Diary\n\nMonday.\n");
        s_delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(AppTestSupport::launchUntilLoaded(*s_delegate));
    }
    // Ends the app with the suite instead of leaving it to static destruction at process exit.
    static void TearDownTestSuite() { s_delegate.reset(); }

    void SetUp() override {
        ASSERT_NE(controller(), nullptr);
        ASSERT_TRUE(AppTestSupport::searchCleared(*controller()));
        // A save still queued from earlier would land after the snapshot and be taken for a change
        // made by this test.
        savesFinished();
        m_library = libraryFiles();
    }
    // The library as the test found it: what it made goes, what it changed is written back.
    void TearDown() override {
        ASSERT_TRUE(AppTestSupport::searchCleared(*controller()));
        savesFinished();
        const QMap<QString, QByteArray> now = libraryFiles();
        for (auto file = now.cbegin(); file != now.cend(); ++file) {
            if (m_library.value(file.key()) == file.value())
                continue;
            const auto note = Storage::shared().getBy(QUrl::fromLocalFile(file.key()), false);
            // Not in the snapshot, so the test made it. Both the Storage entry and the file go, or
            // a later lookup by title could still find the note.
            if (!m_library.contains(file.key())) {
                if (note)
                    Storage::shared().removeBy(note);
                QFile::remove(file.key());
            } else if (note) {
                // A loaded note is restored through the note object, so that its text in memory
                // and the file agree. Writing the file alone would leave the test's text in the
                // note.
                note->setContent(AttributedString(QString::fromUtf8(m_library.value(file.key()))));
                note->save();
            } else {
                writeFile(file.key(), m_library.value(file.key()));
            }
        }
        savesFinished();
        // Compares whole maps, so a file that is missing, left over or different fails the test
        // that caused it and not a later one.
        EXPECT_EQ(libraryFiles(), m_library);
    }

    // Every save asked for so far is on disk.
    static void savesFinished() {
        // Plain and encrypted saves have separate queues, and the tests here make both kinds, so
        // both are drained.
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    }

    static ViewController *controller() { return &AppTestSupport::mainViewController(); }
    static QWidget *focused() { return MainWindowController::shared()->window()->focusWidget(); }
    // Sends the address in as a command-line argument would arrive, with the home folder as the
    // working directory.
    static void open(const QString &address) { s_delegate->openArguments({address}, QDir::homePath()); }
    // Gives nullptr for no selection and also for several selected notes. Callers in waitUntil
    // test the pointer before using it, because the selection may be empty while the list is
    // rebuilt.
    static std::shared_ptr<Note> selected() {
        const auto notes = AppTestSupport::hostOf<MainWindowWidgets>(*controller()).noteListView()->getSelectedNotes();
        return notes && notes->size() == 1 ? notes->first() : nullptr;
    }

    static std::unique_ptr<AppDelegate> s_delegate;
    QMap<QString, QByteArray> m_library;
};

std::unique_ptr<AppDelegate> Routes::s_delegate;

TEST_F(Routes, FindOpensANamedNoteOrSearchesForTheText) {
    // An "id" that names a note: search emptied, note selected beside its folder, editor focused.
    AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField()->setText(QStringLiteral("leftover"));
    open(QStringLiteral("quirnel://find?id=Garden"));
    ASSERT_TRUE(waitUntil([] { return selected() && selected()->title() == QStringLiteral("Garden"); }));
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField()->text().isEmpty());
    EXPECT_EQ(focused(), AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor());
    // Compares the pointers, so the editor must hold the very note object that is selected, not
    // just one with the same title.
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->note, selected());

    // An "id" that names none: the field holds the text, has the focus, the list is filtered.
    open(QStringLiteral("quirnel://find?id=Oats"));
    // Tests the start of the text, not the whole, because the field may complete what was searched
    // for. "Oats" occurs in the body of Apple crumble alone, which is why one note is listed
    // below.
    ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField()->text().startsWith(QStringLiteral("Oats")); }));
    EXPECT_EQ(focused(), AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField());
    const auto listed = AppTestSupport::hostOf<MainWindowWidgets>(*controller()).noteListView()->getNoteList();
    // Stops here on an empty list, as first() needs an element.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first()->title(), QStringLiteral("Apple crumble"));
    // Saving an image does not make missing folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(MainWindowController::shared()->window()->grab().save(
        QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/url-find.png")));

    // A path word equal to a title apart from case selects it; "nv" with any other host searches
    // for the host as written.
    ASSERT_TRUE(AppTestSupport::searchCleared(*controller()));
    open(QStringLiteral("quirnel://find/pear"));
    ASSERT_TRUE(waitUntil([] { return selected() && selected()->title() == QStringLiteral("Pear"); }));
    // The match ignores case but leaves the text alone: the field keeps "pear" although the title
    // is "Pear".
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField()->text(), QStringLiteral("pear"));
    // QUrl gives hosts back in lower case, so the capital D expected in the field has to come from
    // the address as written.
    open(QStringLiteral("nv://Diary"));
    ASSERT_TRUE(waitUntil([] { return selected() && selected()->title() == QStringLiteral("Diary"); }));
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField()->text(), QStringLiteral("Diary"));

    // A word that only starts a title is completed with it.
    open(QStringLiteral("nvalt://find/Apple"));
    ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(*controller()).searchTextField()->text().startsWith(QStringLiteral("Apple")); }));
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).noteListView()->getNoteList().size(), 1);
    // Completing the word filters the list to Apple crumble but selects nothing, unlike the full
    // titles above.
    EXPECT_EQ(selected(), nullptr);
}

TEST_F(Routes, NewAndMakeCreateNotesFromTheirItems) {
    // "file" is the path below root(), and "text" is the whole content expected in that file.
    struct Case {
        const char *address;
        const char *file;
        QByteArray text;
    };
    // The values are decoded before use: "+" gives a space and "%3Cb%3E" gives "<b>". With both
    // txt and html, txt wins. The nv "make" case adds its tags as a last line and ignores the
    // folder, so Tagged lands in the root and not in Ideas.
    const Case cases[] = {
        {"quirnel://new?title=Two+Words&txt=x", "/Two Words.markdown", "x"},
        {"quirnel://new?title=Page&html=%3Cb%3Ehi%3C/b%3E", "/Page.markdown", "<b>hi</b>"},
        {"quirnel://new?title=Both&txt=plain&html=%3Cb%3E", "/Both.markdown", "plain"},
        // A name from the address stays one file name.
        {"quirnel://new?title=..%2F..%2Fevil&txt=c", "/evil.markdown", "c"},
        {"nv://make?title=Tagged&txt=body&tags=one%20two&folder=Ideas", "/Tagged.markdown", "body\n\nnvALT tags: one two"},
        // Last: the new folder is selected afterwards.
        {"quirnel://new?title=Filed&txt=a&folder=Ideas", "/Ideas/Filed.markdown", "a"},
    };
    // The header a new note may get is createNote's rule, tested with it; here only the route's text.
    UserDefaultsManagement::setAutoInsertHeader(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        // Starting from All makes the place of the new file depend on the address, not on a folder
        // that was selected before.
        AppTestSupport::hostOf<MainWindowWidgets>(*controller()).sidebarView()->selectSidebar(SidebarItemType::All);
        ASSERT_TRUE(AppTestSupport::listRebuilt(*controller()));
        open(QString::fromUtf8(c.address));
        const QString path = root() + QString::fromUtf8(c.file);
        // EXPECT and not ASSERT, so one failing address does not keep the others from running; the
        // trace names the address.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(path); }));
        EXPECT_EQ(readAll(path), c.text);
    }
    // A folder name that would lead elsewhere is not used.
    open(QStringLiteral("quirnel://new?title=Escape&txt=b&folder=.."));
    EXPECT_TRUE(waitUntil([] { return Storage::shared().getByTitleOrName(QStringLiteral("Escape")) != nullptr; }));
    EXPECT_TRUE(Storage::shared().getByTitleOrName(QStringLiteral("Escape"))->url().toLocalFile().startsWith(root() + u'/'));
    // From the library folder, ".." would lead one level up, to Documents.
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Documents/Escape.markdown")));
    // "../../evil" from the library folder would lead two levels up, to the home folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/evil.markdown")));
}

TEST_F(Routes, OpenAppendsToANoteOrSelectsATag) {
    const QString diary = root() + QStringLiteral("/Diary.md");
    open(QStringLiteral("quirnel://open?title=Diary&txt=Tuesday"));
    ASSERT_TRUE(waitUntil([] { return selected() && selected()->title() == QStringLiteral("Diary"); }));
    // The old text already ends in a newline, so "Tuesday" starts its own line and is followed by
    // two newlines. The bytes found are printed on failure.
    EXPECT_TRUE(waitUntil([&] { return readAll(diary) == "# Diary\n\nMonday.\nTuesday\n\n"; })) << readAll(diary).data();
    EXPECT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->textCursor().position() == AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->toPlainText().size(); }));

    // A title that names no note makes it; a title with a lone "%" is used as decoded once.
    open(QStringLiteral("quirnel://open?title=100%25&txt=full"));
    EXPECT_TRUE(waitUntil([] { return QFileInfo::exists(root() + QStringLiteral("/100%.markdown")); }));

    // "tag" wins over "title".
    writeFile(root() + QStringLiteral("/Tagged note.md"), "# Tagged note\n\n#garden\n");
    // The file was written while the app runs, so the app has to pick it up and read its tag
    // before the route can use it.
    ASSERT_TRUE(waitUntil([] {
        const auto tagged = Storage::shared().getByTitleOrName(QStringLiteral("Tagged note"));
        return tagged && tagged->tags().contains(QStringLiteral("garden"));
    }));
    // Fills the sidebar's tags anew, so that there is a "garden" entry for the route to select.
    AppTestSupport::hostOf<MainWindowWidgets>(*controller()).sidebarView()->loadAllTags();
    const QByteArray pear = readAll(root() + QStringLiteral("/Pear.md"));
    open(QStringLiteral("quirnel://open?tag=garden&title=Pear&txt=never"));
    EXPECT_TRUE(waitUntil([] {
        const auto tags = AppTestSupport::hostOf<MainWindowWidgets>(*controller()).sidebarView()->getSidebarTags();
        return tags && *tags == QStringList{QStringLiteral("garden")};
    }));
    // An append made by mistake could still be queued, so the bytes of Pear are compared after the
    // queues are empty.
    savesFinished();
    EXPECT_EQ(readAll(root() + QStringLiteral("/Pear.md")), pear);
}

TEST_F(Routes, OpenLeavesALockedNoteAsItIs) {
    writeFile(root() + QStringLiteral("/Secret.md"), "# Secret\n\nKept.\n");
    ASSERT_TRUE(waitUntil([] { return Storage::shared().getByTitleOrName(QStringLiteral("Secret")) != nullptr; }));
    const auto secret = Storage::shared().getByTitleOrName(QStringLiteral("Secret"));
    ASSERT_TRUE(secret->encrypt(QStringLiteral("horse")));
    ASSERT_TRUE(secret->isEncryptedAndLocked());
    savesFinished();
    // Read through the note's URL after encrypting, not through the path written above, so it is
    // the file the note stands for now.
    const QByteArray pack = readAll(secret->url().toLocalFile());
    open(QStringLiteral("quirnel://open?title=Secret&txt=plain"));
    // The locked note is still selected; what the route must leave out is the text.
    ASSERT_TRUE(waitUntil([&] { return selected() == secret; }));
    savesFinished();
    EXPECT_EQ(readAll(secret->url().toLocalFile()), pack);
    EXPECT_TRUE(secret->isEncryptedAndLocked());
}

TEST_F(Routes, BadAddressesChangeNothing) {
    savesFinished();
    const auto before = libraryFiles();
    // In order: capitals in the scheme and in the host, "make" under the wrong scheme, a foreign
    // scheme, no "//", two empty hosts, an escape that is not hexadecimal, and "%E9", a lone byte
    // that is not valid UTF-8.
    const char *addresses[] = {
        "Quirnel://new?title=Upper",  "quirnel://New?title=Upper", "quirnel://make?title=Other",
        "mailto:new?title=Other",     "quirnel:new?title=Bare",    "quirnel://?title=None",
        "nv://?title=None",           "quirnel://open?title=%zz",  "quirnel://new?title=%E9",
    };
    for (const char *address : addresses)
        open(QString::fromUtf8(address));
    savesFinished();
    // The names are compared first because a failure prints them; the next check covers the
    // contents without printing every file.
    EXPECT_EQ(libraryFiles().keys(), before.keys());
    EXPECT_TRUE(libraryFiles() == before);
    EXPECT_FALSE(s_delegate->hasParkedRequests());
}

TEST_F(Routes, FilesAreSelectedOrCopiedIn) {
    // A note of the library: its folder, then the note.
    s_delegate->application({QUrl::fromLocalFile(root() + QStringLiteral("/Ideas/Garden.md"))});
    // The folder is expected to be selected as soon as application() returns, while the note's
    // selection comes later and is polled.
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).sidebarView()->getSelectedProject()->url,
              QUrl::fromLocalFile(root() + QStringLiteral("/Ideas")));
    ASSERT_TRUE(waitUntil([] { return selected() && selected()->title() == QStringLiteral("Garden"); }));

    // Two outside files are both copied; the taken name gets a copy name. A folder and a PDF
    // are passed over.
    AppTestSupport::hostOf<MainWindowWidgets>(*controller()).sidebarView()->selectSidebar(SidebarItemType::All);
    ASSERT_TRUE(AppTestSupport::listRebuilt(*controller()));
    const QString outside = QDir::homePath() + QStringLiteral("/Downloads");
    writeFile(outside + QStringLiteral("/Pear.md"), "# Pear\n\nOutside.\n");
    writeFile(outside + QStringLiteral("/Plum.txt"), "Plum\n");
    writeFile(outside + QStringLiteral("/Manual.pdf"), "%PDF-1.4\n");
    // A folder whose name ends like a note, so the ending alone must not let it in.
    QDir().mkpath(outside + QStringLiteral("/Folder.md"));
    s_delegate->application({QUrl::fromLocalFile(outside + QStringLiteral("/Pear.md")),
                             QUrl::fromLocalFile(outside + QStringLiteral("/Manual.pdf")),
                             QUrl::fromLocalFile(outside + QStringLiteral("/Folder.md")),
                             QUrl::fromLocalFile(outside + QStringLiteral("/Plum.txt"))});
    // The library has its own Pear.md, so the copy gets another name. Both copies are expected on
    // disk when application() returns, hence no waiting.
    EXPECT_EQ(readAll(root() + QStringLiteral("/Pear Copy.md")), "# Pear\n\nOutside.\n") << libraryFiles().keys().join(u' ').toStdString();
    EXPECT_EQ(readAll(root() + QStringLiteral("/Plum.txt")), "Plum\n");
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/Manual.pdf")));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/Folder.md")));
    // Of several copied files, the last one in the list ends up selected.
    EXPECT_TRUE(waitUntil([] { return selected() && selected()->url().fileName() == QStringLiteral("Plum.txt"); }));
    EXPECT_NE(Storage::shared().getBy(QUrl::fromLocalFile(root() + QStringLiteral("/Pear Copy.md"))), nullptr);
}

} // namespace
