/*
 * Runs the note commands on a real main window over a small library on disk and checks what they
 * leave in files, storage, clipboard, sheets, menus and note windows. A typical test finds a note
 * by its path, selects its row, calls the command through hostOf() and polls with waitUntil() for
 * results that arrive through the event loop. The window and the library are shared by the whole
 * suite, so files made by one test are still there for the next. SetUp therefore resets the
 * search, the sidebar choice and the active window, and TearDown closes the note windows.
 */
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/Helpers/LineSheet.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/TitleBarView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Git/Commit.h"
#include "core/Git/RepositoryAction.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/NotificationsStandIn.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::waitUntil;

namespace {

// The path is appended as it is, so it has to begin with a slash, as in "/Idea.md".
QString pathOf(const QString &relative) {
    return SelectionLibrary::root() + relative;
}

// The commands over the main window on a small library: notes in folders, a note with an image,
// a TextBundle and a note whose title has blanks, a hyphen and an accented letter.
class NoteCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        s_fileManager = std::make_unique<FileManagerStandIn>(AppTestSupport::sessionBus().address());
        SelectionLibrary::write();
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QDir().mkpath(pathOf("/Media/i"));
        picture.save(pathOf("/Media/i/pic.png"));
        NoteTestSupport::writeFile(pathOf("/Idea.md"), "Plain text");
        NoteTestSupport::writeFile(pathOf("/Media/Photo.md"), "# Photo\n\n![](i/pic.png)\n");
        // A TextBundle is a folder: this file describes it, and the text lies beside it in
        // text.md. The app shows the folder as one note.
        NoteTestSupport::writeFile(pathOf("/Media/Sketch.textbundle/info.json"),
                                   R"({"version":2,"type":"net.daringfireball.markdown","transient":false})");
        NoteTestSupport::writeFile(pathOf("/Media/Sketch.textbundle/text.md"), "# Sketch\n\nLines.\n");
        NoteTestSupport::writeFile(pathOf(QStringLiteral("/Titles/Caf\u00e9 au-lait list.md")),
                                   QStringLiteral("# Caf\u00e9 au-lait list\n\nFoam.\n").toUtf8());
        // From here the suite owns the window through a plain pointer, until TearDownTestSuite
        // deletes it.
        s_window = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
        s_fileManager.reset();
    }
    // Settings outlive a test, so the two are set anew each time. The empty choice leaves no
    // folder or tag selected in the sidebar; tests that need one choose it themselves.
    void SetUp() override {
        UserDefaultsManagement::setNaming(SettingsFilesNaming::autoRename);
        UserDefaultsManagement::setAutoInsertHeader(false);
        ASSERT_TRUE(AppTestSupport::searchCleared(controller()));
        choose({});
        activate(mainWindow());
    }
    void TearDown() override {
        // A copy: a closed window leaves the list at once.
        for (const QPointer<EditorViewController> &window : QList(AppDelegate::noteWindows)) {
            // An entry can be null when its window was deleted, and a controller may have no view;
            // both are skipped.
            if (window && window->view())
                window->view()->window()->close();
        }
        // Closing may finish in later turns of the loop. Waiting here keeps a window that is still
        // closing out of the next test.
        EXPECT_TRUE(waitUntil(AppTestSupport::noteWindowsClosed));
    }

    // Usable between SetUpTestSuite and TearDownTestSuite, while `s_window` is set.
    static ViewController &controller() { return *s_window->viewController(); }
    static QWidget *mainWindow() { return AppTestSupport::hostOf<EditorViewController>(controller()).view()->window(); }
    static SidebarOutlineView &outline() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(); }

    // Makes `window` the active one and waits until the application agrees. A failure is recorded,
    // but the caller goes on.
    static void activate(QWidget *window) {
        // A closed sheet's deactivation still on its way would undo the activation.
        EXPECT_TRUE(AppTestSupport::nextTurnsRan());
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    }
    static void choose(const QStringList &labels) { SelectionLibrary::choose(outline(), labels); }
    // The notes selected in the main list, which has the focus.
    static void select(const QList<std::shared_ptr<Note>> &notes) {
        // A closed sheet leaves no window active on this platform.
        activate(mainWindow());
        // The rows may come some time after a folder is chosen, so they are awaited before
        // anything is selected. An ASSERT in this helper leaves the helper alone: the calling test
        // carries on with the failure recorded.
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(notes.begin(), notes.end(), [](const auto &note) { return list().getIndex(note).has_value(); });
        }));
        // A rebuild still on its way would select its own row.
        ASSERT_TRUE(AppTestSupport::listRebuilt(controller()));
        // Compares the number of selected notes, not which ones they are.
        const auto chosen = [&] {
            return AppTestSupport::hostOf<EditorViewController>(controller()).getSelectedNotes().value_or(QList<std::shared_ptr<Note>>()).size() == notes.size();
        };
        // Looked up after the rebuild, since that may have moved the rows.
        QList<int> rows;
        for (const auto &note : notes)
            rows.append(list().getIndex(note).value_or(-1));
        list().selectRowIndexes(rows, false);
        // Commands choose what they act on by the focus, so a selection made while the sidebar has
        // it would not be enough.
        list().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil(chosen)) << AppTestSupport::hostOf<EditorViewController>(controller()).getSelectedNotes().value_or(QList<std::shared_ptr<Note>>()).size() << " of "
                              << notes.size() << " active " << (QApplication::activeWindow() == mainWindow()) << " rows "
                              << list().selectionModel()->selectedRows().size();
    }
    // Polls the storage, as a note may be loaded some time after its file appears. When the time
    // runs out the answer is null, with a failure that names the path.
    static std::shared_ptr<Note> note(const QString &relative) {
        std::shared_ptr<Note> found;
        EXPECT_TRUE(waitUntil([&] {
            found = Storage::shared().getBy(QUrl::fromLocalFile(pathOf(relative)));
            return found != nullptr;
        })) << relative.toStdString();
        return found;
    }
    static QString clipboard() { return QApplication::clipboard()->text(); }
    // Finds a button by the text it shows; null when the sheet has none with that title.
    static QPushButton *button(QWidget *sheet, const QString &title) {
        for (QPushButton *found : sheet->findChildren<QPushButton *>())
            if (found->text() == title)
                return found;
        return nullptr;
    }

    // Released from its unique_ptr in SetUpTestSuite and deleted by hand in TearDownTestSuite.
    static MainWindowController *s_window;
    // What the app reveals is recorded; no real file manager starts.
    static inline std::unique_ptr<FileManagerStandIn> s_fileManager;
};

MainWindowController *NoteCommands::s_window = nullptr;

TEST_F(NoteCommands, CopiesTheLinkAndTheTitle) {
    const auto cafe = note(QStringLiteral("/Titles/Caf\u00e9 au-lait list.md"));
    ASSERT_TRUE(cafe);
    select({cafe});
    AppTestSupport::hostOf<EditorViewController>(controller()).copyURL();
    // Letters of any script stay; blanks and the hyphen are encoded.
    EXPECT_EQ(clipboard(), QStringLiteral("quirnel://find?id=Caf\u00e9%20au%2Dlait%20list"));
    AppTestSupport::hostOf<EditorViewController>(controller()).copyTitle();
    EXPECT_EQ(clipboard(), QStringLiteral("Caf\u00e9 au-lait list"));

    // The Share menu's items reach the same commands.
    QApplication::clipboard()->clear();
    // The clipboard was emptied just before, so the link can have come back only through the menu
    // item.
    auto *item = mainWindow()->findChild<QAction *>(QStringLiteral("shareMenu.copyURL"));
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(clipboard(), QStringLiteral("quirnel://find?id=Caf\u00e9%20au%2Dlait%20list"));
    // Leaves the title on the clipboard. The last check relies on that: a copyURL() that ran
    // without a selection would put a link in its place.
    mainWindow()->findChild<QAction *>(QStringLiteral("shareMenu.copyTitle"))->trigger();

    // No selection: the clipboard stays.
    list().clearSelection();
    AppTestSupport::hostOf<EditorViewController>(controller()).copyURL();
    EXPECT_EQ(clipboard(), QStringLiteral("Caf\u00e9 au-lait list"));
}

TEST_F(NoteCommands, CopyUrlPostsADesktopNotification) {
    // Has to be on the bus before the command posts. It takes the place of a desktop's
    // notification service on the private session bus.
    NotificationsStandIn daemon(AppTestSupport::sessionBus().address());
    ASSERT_TRUE(daemon.isRunning());
    const auto cafe = note(QStringLiteral("/Titles/Caf\u00e9 au-lait list.md"));
    ASSERT_TRUE(cafe);
    select({cafe});
    AppTestSupport::hostOf<EditorViewController>(controller()).copyURL();
    // The notification travels over the bus and is received through the event loop, so it is
    // polled for rather than read at once.
    ASSERT_TRUE(waitUntil([&] { return !daemon.posted().isEmpty(); }));
    EXPECT_EQ(daemon.posted().first().first, QStringLiteral("URL has been copied to clipboard"));
    EXPECT_EQ(daemon.posted().first().second, QStringLiteral("quirnel://find?id=Caf\u00e9%20au%2Dlait%20list"));
}

// The rows depend on their order, as each copy stays on disk for the next. In the third, "Idea
// Copy" is taken back to "Idea"; "Idea Copy" and "Idea Copy 2" exist by then, so the new file is
// "Idea Copy 3".
TEST_F(NoteCommands, DuplicatesGetNumberedCopyNames) {
    const struct {
        const char *source, *copy;
    } cases[] = {
        {"/Idea.md", "/Idea Copy.md"},
        {"/Idea.md", "/Idea Copy 2.md"},
        // A copy's copy is numbered on from the plain name.
        {"/Idea Copy.md", "/Idea Copy 3.md"},
        {"/Idea Copy 2.md", "/Idea Copy 4.md"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copy);
        select({note(QString::fromUtf8(c.source))});
        AppTestSupport::hostOf<EditorViewController>(controller()).duplicate();
        // Read without waiting: the copy has to be in the storage when duplicate() returns. Its
        // row in the list may come later and is polled for below.
        const auto copy = Storage::shared().getBy(QUrl::fromLocalFile(pathOf(QString::fromUtf8(c.copy))));
        ASSERT_TRUE(copy) << QDir(pathOf("/")).entryList().join(u' ').toStdString();
        EXPECT_EQ(NoteTestSupport::readAll(copy->url().toLocalFile()), "Plain text");
        EXPECT_TRUE(waitUntil([&] { return list().getIndex(copy).has_value(); }));
    }
}

TEST_F(NoteCommands, DuplicatesBundlesAsFilesAndFlatNotesWithTheirImages) {
    // The two notes lie in this folder, so it is chosen to have their rows in the list.
    choose({QStringLiteral("Media")});
    const auto photo = note(QStringLiteral("/Media/Photo.md"));
    const auto sketch = note(QStringLiteral("/Media/Sketch.textbundle"));
    ASSERT_TRUE(photo && sketch);
    select({photo, sketch});
    AppTestSupport::hostOf<EditorViewController>(controller()).duplicate();

    // The flat copy links an image file that exists.
    const auto photoCopy = Storage::shared().getBy(QUrl::fromLocalFile(pathOf("/Media/Photo Copy.md")));
    ASSERT_TRUE(photoCopy) << QDir(pathOf("/Media")).entryList().join(u' ').toStdString();
    const QString text = QString::fromUtf8(NoteTestSupport::readAll(pathOf("/Media/Photo Copy.md")));
    // Cuts the link target out of the Markdown. In the source text "](" stands at 11 and ")" at
    // 22, so the target would start at 13 and be 22 - 11 - 2 = 9 characters long: "i/pic.png".
    const qsizetype link = text.indexOf(QStringLiteral("]("));
    ASSERT_GE(link, 0) << text.toStdString();
    const QString target = text.mid(link + 2, text.indexOf(u')', link) - link - 2);
    // Its own copy of the image: deleting the source's leaves it whole.
    EXPECT_NE(target, QStringLiteral("i/pic.png"));
    // The link is relative to the note's folder and may be percent-encoded, so it is decoded
    // before the file is looked for.
    EXPECT_TRUE(QFileInfo::exists(pathOf("/Media/") + QUrl::fromPercentEncoding(target.toUtf8()))) << text.toStdString();

    // The bundle is copied whole and comes into the list through the file watcher.
    EXPECT_TRUE(QFileInfo::exists(pathOf("/Media/Sketch Copy.textbundle/text.md")));
    // Unlike the flat copy, the bundle is not expected in the storage at once, so both its note
    // and its row are polled for.
    EXPECT_TRUE(waitUntil([] {
        const auto copy = Storage::shared().getBy(QUrl::fromLocalFile(pathOf("/Media/Sketch Copy.textbundle")));
        return copy && list().getIndex(copy).has_value();
    }));
}

TEST_F(NoteCommands, AFailedSaveOfACopyShowsNoRow) {
    const auto budget = note(QStringLiteral("/Work/Budget.md"));
    ASSERT_TRUE(budget);
    choose({QStringLiteral("Work")});
    select({budget});
    // Immutable, so that not even root can write there.
    const QString folder = pathOf("/Work");
    // The immutable flag on a folder stops new entries in it, which makes the save fail. Any
    // result but 0 skips the test, including a chattr that cannot be started or is refused by the
    // file system.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    const int rows = list().model()->rowCount();
    AppTestSupport::hostOf<EditorViewController>(controller()).duplicate();
    // Lifted right after the command and before the checks, so the folder can be written again by
    // the tests that follow.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    // A failed copy must leave no trace in any of three places: the disk, the list and the
    // storage.
    EXPECT_FALSE(QFileInfo::exists(pathOf("/Work/Budget Copy.md")));
    EXPECT_EQ(list().model()->rowCount(), rows);
    EXPECT_FALSE(Storage::shared().getBy(QUrl::fromLocalFile(pathOf("/Work/Budget Copy.md"))));
}

TEST_F(NoteCommands, ChangesTheCreationDateOfEverySelectedNote) {
    const auto reading = note(QStringLiteral("/Books/Reading list.md"));
    const auto shopping = note(QStringLiteral("/Shopping.md"));
    ASSERT_TRUE(reading && shopping);
    select({reading, shopping});
    AppTestSupport::hostOf<EditorViewController>(controller()).changeCreationDate();
    // The command returns with the sheet open, so the test can fill it in. currentAlert() gives
    // the sheet and turns null once it is answered.
    auto *sheet = qobject_cast<LineSheet *>(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("message"))->text(), QStringLiteral("Change Creation Date:"));
    EXPECT_EQ(sheet->field()->placeholderText(), QStringLiteral("2020-08-28 21:59:07"));
    EXPECT_EQ(sheet->field()->size(), QSize(290, 20));
    EXPECT_EQ(sheet->findChildren<QPushButton *>().size(), 1);
    EXPECT_EQ(sheet->focusWidget(), sheet->field());
    // The field starts with the creation date of one of the selected notes, here the first one
    // passed to select(), in the format the placeholder shows.
    EXPECT_EQ(sheet->field()->text(),
              reading->getFileCreationDate()->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // The sheet over the main window, as the user sees it.
    QImage shot = mainWindow()->grab().toImage();
    {
        // The sheet's picture is painted over the window's, centred at the top edge: a window 800
        // wide and a sheet 300 wide give x = 250. The block ends the painter before the image is
        // saved.
        QPainter painter(&shot);
        const QPixmap over = sheet->grab();
        painter.drawPixmap((shot.width() - over.width()) / 2, 0, over);
    }
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/creation-date-sheet.png")));

    sheet->field()->setText(QStringLiteral("2021-03-04 05:06:07"));
    QTest::mouseClick(button(sheet, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert(); }));
    // Local time, as is the text typed into the field. Both notes must get it, although the field
    // showed the date of one.
    const QDateTime wanted(QDate(2021, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(reading->getFileCreationDate(), wanted);
    EXPECT_EQ(shopping->getFileCreationDate(), wanted);

    // A text that is no such date changes nothing.
    select({reading});
    AppTestSupport::hostOf<EditorViewController>(controller()).changeCreationDate();
    sheet = qobject_cast<LineSheet *>(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert());
    ASSERT_TRUE(sheet);
    // Not in the format of the field, so the date set above has to stay.
    sheet->field()->setText(QStringLiteral("4 March 2021"));
    QTest::mouseClick(button(sheet, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert(); }));
    EXPECT_EQ(reading->getFileCreationDate(), wanted);
}

TEST_F(NoteCommands, ConvertsBetweenFlatFilesAndBundlesAsTheFirstNoteIs) {
    // The pack first, so the newer flat notes lead the selection.
    const auto pack = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Packed"), QStringLiteral("Secret"));
    ASSERT_TRUE(pack);
    // Encryption turns the note into a pack, a container that the toggle must leave alone in both
    // directions.
    ASSERT_TRUE(pack->encrypt(QStringLiteral("pass")));
    ASSERT_EQ(pack->container(), NoteContainer::encryptedTextPack);
    const auto first = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Flat one"), QStringLiteral("One"));
    const auto second = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Flat two"), QStringLiteral("Two"));
    ASSERT_TRUE(first && second);
    // Kept to show that the pack is not even moved; its container alone would not tell.
    const QUrl packUrl = pack->url();
    select({first, second, pack});

    // The first selected note sets the direction for all: it is a flat file, so the flat notes
    // become bundles. The same Note objects are checked afterwards, as the conversion changes
    // their container and URL in place.
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleContainer();
    EXPECT_EQ(first->container(), NoteContainer::textBundleV2);
    EXPECT_EQ(second->container(), NoteContainer::textBundleV2);
    // A bundle is a folder on disk, where the flat note was a file.
    EXPECT_TRUE(QFileInfo(first->url().toLocalFile()).isDir());
    EXPECT_EQ(pack->url(), packUrl);

    // Now the first note is a bundle, so the same command takes both back to flat files.
    select({first, second, pack});
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleContainer();
    EXPECT_EQ(first->container(), NoteContainer::none);
    EXPECT_EQ(second->container(), NoteContainer::none);
    EXPECT_EQ(pack->container(), NoteContainer::encryptedTextPack);
}

TEST_F(NoteCommands, ZoomStepsBothFontsAndStoresThem) {
    // Both sizes start from 14 whatever was stored before. Two steps in give 16, one step out 15,
    // and actualSize() returns to 14.
    UserDefaultsManagement::setCodeFontSize(14);
    UserDefaultsManagement::setFontSize(14);
    AppTestSupport::hostOf<EditorViewController>(controller()).zoomIn();
    AppTestSupport::hostOf<EditorViewController>(controller()).zoomIn();
    EXPECT_EQ(UserDefaultsManagement::codeFontSize(), 16);
    EXPECT_EQ(UserDefaultsManagement::fontSize(), 16);
    EXPECT_FALSE(UserDefaultsManagement::codeFontName().isEmpty());
    AppTestSupport::hostOf<EditorViewController>(controller()).zoomOut();
    EXPECT_EQ(UserDefaultsManagement::codeFontSize(), 15);
    EXPECT_EQ(UserDefaultsManagement::fontSize(), 15);
    AppTestSupport::hostOf<EditorViewController>(controller()).actualSize();
    EXPECT_EQ(UserDefaultsManagement::codeFontSize(), 14);
    EXPECT_EQ(UserDefaultsManagement::fontSize(), 14);
    // One point is the smallest.
    UserDefaultsManagement::setCodeFontSize(1);
    UserDefaultsManagement::setFontSize(1);
    AppTestSupport::hostOf<EditorViewController>(controller()).zoomOut();
    EXPECT_EQ(UserDefaultsManagement::codeFontSize(), 1);
    EXPECT_EQ(UserDefaultsManagement::fontSize(), 1);
    // Puts both sizes back from 1, since the settings stay for the tests that follow.
    AppTestSupport::hostOf<EditorViewController>(controller()).actualSize();
}

TEST_F(NoteCommands, CreatesAFolderFromTheNameSheet) {
    choose({QStringLiteral("Books")});
    outline().setFocus(Qt::OtherFocusReason);
    // Opens the name sheet, types `name` and clicks the button titled `pressed`. Without a sheet
    // it records the failure and leaves, as there is nothing to type into.
    const auto answer = [](const QString &name, const QString &pressed) {
        AppTestSupport::hostOf<SidebarHost>(controller()).createFolder(nullptr);
        auto *sheet = qobject_cast<LineSheet *>(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert());
        EXPECT_TRUE(sheet);
        if (!sheet)
            return;
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("message"))->text(), QStringLiteral("New project"));
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("informativeText"))->text(),
                  QStringLiteral("Please enter project name:"));
        EXPECT_TRUE(button(sheet, QStringLiteral("Add")) && button(sheet, QStringLiteral("Cancel")));
        QTest::keyClicks(sheet->field(), name);
        // The sheet may be deleted once it closes. The pointer then turns null, which counts as
        // closed.
        const QPointer<LineSheet> open(sheet);
        QTest::mouseClick(button(sheet, pressed), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    };
    // The folders before the two answers that must create nothing: an empty name with Add, and a
    // name with Cancel.
    const QStringList before = QDir(pathOf("/Books")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    answer(QString(), QStringLiteral("Add"));
    answer(QStringLiteral("Ignored"), QStringLiteral("Cancel"));
    EXPECT_EQ(QDir(pathOf("/Books")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(mainWindow()->focusWidget(), &outline());

    // With the focus in the sidebar the new folder goes into the chosen one, so "Poems" is
    // expected inside "Books".
    outline().setFocus(Qt::OtherFocusReason);
    answer(QStringLiteral("Poems"), QStringLiteral("Add"));
    EXPECT_TRUE(waitUntil([] { return QFileInfo(pathOf("/Books/Poems")).isDir(); }));
    EXPECT_TRUE(waitUntil([] { return mainWindow()->focusWidget() == &outline(); }));

    // Without the sidebar's focus the folder goes to the default one.
    list().setFocus(Qt::OtherFocusReason);
    // "Books" is still chosen here, but the list has the focus, so the folder is expected at the
    // library's root.
    answer(QStringLiteral("Loose"), QStringLiteral("Add"));
    EXPECT_TRUE(waitUntil([] { return QFileInfo(pathOf("/Loose")).isDir(); }));

    // Shift+Alt+N in the window asks for a name too.
    activate(mainWindow());
    list().setFocus(Qt::OtherFocusReason);
    // Sent to the window's handle rather than to a widget, so that it enters as a key press from
    // the platform does and passes the handling of shortcuts.
    QTest::keyClick(mainWindow()->windowHandle(), Qt::Key_N, Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<LineSheet *>(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert()) != nullptr; }));
    AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert()->reject();
    ASSERT_TRUE(waitUntil([] { return !AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert() || !AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert()->isVisible(); }));

    // The attach item asks for an outside folder instead.
    FolderPanelAnswerer panel(std::nullopt);
    QAction attach;
    // The object name tells the command which item called it. With this one it opens a folder
    // panel, while the null sender above led to the name sheet.
    attach.setObjectName(QStringLiteral("fileMenu.attach"));
    AppTestSupport::hostOf<SidebarHost>(controller()).createFolder(&attach);
    // One recorded start folder means one panel was opened.
    EXPECT_TRUE(waitUntil([&] { return panel.startFolders.size() == 1; }));
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert(), nullptr);
}

TEST_F(NoteCommands, RevealFollowsTheFocus) {
    if (!s_fileManager->isRunning())
        GTEST_SKIP() << "no private session bus";
    const auto reading = note(QStringLiteral("/Books/Reading list.md"));
    const auto shopping = note(QStringLiteral("/Shopping.md"));
    select({reading, shopping});
    const qsizetype calls = s_fileManager->shown().size();
    AppTestSupport::hostOf<EditorViewController>(controller()).qrRevealItem(nullptr);
    ASSERT_TRUE(waitUntil([&] { return s_fileManager->shown().size() > calls; }));
    QStringList shown = s_fileManager->shown().last();
    // Both lists are sorted, as the order in which the files are revealed does not matter.
    shown.sort();
    QStringList wanted{reading->url().toString(QUrl::FullyEncoded), shopping->url().toString(QUrl::FullyEncoded)};
    wanted.sort();
    EXPECT_EQ(shown, wanted);

    // In a note window the window's note.
    AppTestSupport::hostOf<EditorViewController>(controller()).openInNewWindow(reading, std::nullopt, false);
    // A new note window is put at the front of the list, so first() is the one just opened.
    auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
    ASSERT_TRUE(window);
    activate(window->window());
    window->qrRevealItem(nullptr);
    ASSERT_TRUE(waitUntil([&] { return s_fileManager->shown().size() > calls + 1; }));
    EXPECT_EQ(s_fileManager->shown().last(), QStringList{reading->url().toString(QUrl::FullyEncoded)});
    // Closed before the sidebar's case, so that no note window is left to be taken as the target.
    window->window()->close();
    ASSERT_TRUE(waitUntil(AppTestSupport::noteWindowsClosed));

    // With the sidebar focused its folder.
    activate(mainWindow());
    choose({QStringLiteral("Books")});
    outline().setFocus(Qt::OtherFocusReason);
    AppTestSupport::hostOf<EditorViewController>(controller()).qrRevealItem(nullptr);
    ASSERT_TRUE(waitUntil([&] { return s_fileManager->shown().size() > calls + 2; }));
    EXPECT_TRUE(s_fileManager->shown().last().join(u' ').contains(QStringLiteral("/Books")));
}

TEST_F(NoteCommands, RenameFromTheSidebarEditsTheFolderRow) {
    choose({QStringLiteral("Books")});
    outline().setFocus(Qt::OtherFocusReason);
    QAction item;
    AppTestSupport::hostOf<EditorViewController>(controller()).qrRenameItem(&item);
    // The folder's name is edited in a line edit inside the sidebar, so the test looks for one
    // that has the focus and lies within the outline.
    EXPECT_TRUE(waitUntil([] {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && outline().isAncestorOf(editor);
    }));
    // Escape leaves the edit without renaming, and later tests still find "Books" by its name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST_F(NoteCommands, RenameFromTheListStartsTheTitleEdit) {
    const auto cafe = note(QStringLiteral("/Titles/Caf\u00e9 au-lait list.md"));
    ASSERT_TRUE(cafe);
    select({cafe});
    list().setFocus(Qt::OtherFocusReason);
    QAction rename;
    // The name marks the sender as the File menu's rename item.
    rename.setObjectName(QStringLiteral("fileMenu.rename"));
    AppTestSupport::hostOf<EditorViewController>(controller()).qrRenameItem(&rename);
    TitleTextField *title = AppTestSupport::hostOf<MainWindowWidgets>(controller()).titleTextField();
    ASSERT_TRUE(title);
    EXPECT_TRUE(waitUntil([&] { return title->isEditing(); }));
    // Ends the edit with nothing typed, so the note keeps its name.
    title->editModeOff();
}

TEST_F(NoteCommands, TheTitleAboveTheEditorShowsAndRenamesTheNote) {
    TitleTextField *title = AppTestSupport::hostOf<MainWindowWidgets>(controller()).titleTextField();
    ASSERT_TRUE(title);
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).titleField(), title);
    // Global coordinates, since the two widgets need not share a parent: the bottom of the title
    // has to lie above the top of the editor.
    EXPECT_LT(title->mapToGlobal(QPoint(0, title->height())).y(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->mapToGlobal(QPoint(0, 1)).y());
    const auto dune = note(QStringLiteral("/Books/Fiction/Dune.md"));
    choose({QStringLiteral("Fiction")});
    select({dune});
    EXPECT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == dune; }));
    // Outside an edit the field shows where the note lies before its name. In an edit it shows the
    // bare name, as checked below.
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("\u203A Dune")));
    EXPECT_TRUE(title->isReadOnly());

    // The widget that gets the focus when the edit ends; the last line of the test checks it.
    title->restoreResponder = &list();
    title->editModeOn();
    EXPECT_EQ(title->text(), QStringLiteral("Dune"));
    // Typing then replaces the old name instead of being added to it.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Dune Messiah"));
    // Return commits the edit. The file is expected under its new name at once, without waiting
    // for the watcher.
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(pathOf("/Books/Fiction/Dune Messiah.md")));
    EXPECT_FALSE(QFileInfo::exists(pathOf("/Books/Fiction/Dune.md")));
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("\u203A Dune Messiah")));
    EXPECT_EQ(QApplication::focusWidget(), &list());
}

TEST_F(NoteCommands, ImportsEachChosenFile) {
    // A folder outside the library, so the files can be in it only after an import.
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("import"));
    NoteTestSupport::writeFile(outside + QStringLiteral("/First.md"), "first");
    NoteTestSupport::writeFile(outside + QStringLiteral("/Second.md"), "second");
    {
        // Answers the file panel with both paths; one panel serves the two files. The block ends
        // its stay before the next import, which opens none.
        FilePanelAnswerer panel({outside + QStringLiteral("/First.md"), outside + QStringLiteral("/Second.md")});
        AppTestSupport::hostOf<EditorViewController>(controller()).importNote();
        EXPECT_EQ(panel.panels, 1);
    }
    // SetUp left no folder chosen, so the imported files land at the library's root.
    EXPECT_EQ(NoteTestSupport::readAll(pathOf("/First.md")), "first");
    EXPECT_EQ(NoteTestSupport::readAll(pathOf("/Second.md")), "second");

    // A file that cannot be read is reported and does not stop the ones after it.
    NoteTestSupport::writeFile(outside + QStringLiteral("/Third.md"), "third");
    {
        AlertAnswerer ok;
        // The missing file comes first, so "Third.md" arrives only if the import goes on after the
        // failure. One alert is expected for the two files.
        AppTestSupport::hostOf<EditorViewController>(controller()).importFiles({QUrl::fromLocalFile(outside + QStringLiteral("/Missing.md")),
                                  QUrl::fromLocalFile(outside + QStringLiteral("/Third.md"))});
        EXPECT_TRUE(AppTestSupport::waitUntil([&] { return ok.texts.size() == 1; }));
    }
    EXPECT_EQ(NoteTestSupport::readAll(pathOf("/Third.md")), "third");
    EXPECT_FALSE(QFileInfo::exists(pathOf("/Missing.md")));
}

TEST_F(NoteCommands, OpensNotesInWindowsOfTheirOwn) {
    const auto shopping = note(QStringLiteral("/Shopping.md"));
    select({shopping});
    AppTestSupport::hostOf<EditorViewController>(controller()).openWindow();
    ASSERT_FALSE(AppDelegate::noteWindows.isEmpty());
    EXPECT_EQ(AppDelegate::noteWindows.first()->editorView()->note, shopping);

    // With a tag selected the new note holds it once.
    activate(mainWindow());
    choose({QStringLiteral("Ideas")});
    choose({QStringLiteral("Ideas"), QStringLiteral("errands")});
    // Counts the window opened above, which stays open; the checks below go on from this number.
    const qsizetype windows = AppDelegate::noteWindows.size();
    AppTestSupport::hostOf<EditorViewController>(controller()).createInNewWindow();
    ASSERT_EQ(AppDelegate::noteWindows.size(), windows + 1);
    // The newest window is at the front of the list, so this is the note just created. The tag is
    // counted in its file on disk: none would mean it was not added, two that it was added twice.
    const auto tagged = AppDelegate::noteWindows.first()->editorView()->note;
    ASSERT_TRUE(tagged);
    EXPECT_EQ(QString::fromUtf8(NoteTestSupport::readAll(tagged->url().toLocalFile())).count(QStringLiteral("#errands")), 1);

    // No tag is chosen for the quick note, which adds a second window to the count.
    choose({});
    AppTestSupport::hostOf<EditorViewController>(controller()).quickNote();
    ASSERT_EQ(AppDelegate::noteWindows.size(), windows + 2);
    EXPECT_TRUE(Storage::shared().getBy(AppDelegate::noteWindows.first()->editorView()->note->url()));
}

TEST_F(NoteCommands, BackLinksSearchForTheWikiLink) {
    AppDelegate delegate;
    const auto garden = note(QStringLiteral("/Ideas/Garden.md"));
    select({garden});
    // The command is called once the editor shows the note, so the empty editor checked afterwards
    // is its doing.
    ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == garden; }));
    AppTestSupport::hostOf<EditorViewController>(controller()).showBackLinks();
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note, nullptr);
    // The search text is the note's title as a wiki link: "Garden" becomes "[[Garden]]".
    EXPECT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->text() == QStringLiteral("[[Garden]]"); }));
    // A search left in place would filter the list for the tests that follow.
    EXPECT_TRUE(AppTestSupport::searchCleared(controller()));
}

TEST_F(NoteCommands, HistoryPopsUpTheRevisionsBesideTheRow) {
    const auto roadmap = note(QStringLiteral("/Work/Plans/Roadmap.md"));
    choose({QStringLiteral("Plans")});
    select({roadmap});
    const auto popup = [] { return QApplication::activePopupWidget(); };
    // No commits: nothing.
    AppTestSupport::hostOf<EditorViewController>(controller()).historyMenu();
    // That nothing opens cannot be polled for, so the loop runs for a fixed time before the check.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(popup(), nullptr);

    const auto root = Storage::shared().getDefault();
    // An empty result means the action succeeded. The file is changed after this first commit so
    // that the second has something to record.
    ASSERT_EQ(root->gitDo(RepositoryAction::initCommit), std::nullopt);
    NoteTestSupport::writeFile(pathOf("/Work/Plans/Roadmap.md"), "# Roadmap\n\nFour steps.\n");
    root->commit(QStringLiteral("second"));
    // Reads the history again after the commits, before the note is asked for its own.
    root->cacheHistory();
    const std::vector<Commit> commits = roadmap->getCommits();
    ASSERT_FALSE(commits.empty());

    // Not without a selected row.
    list().clearSelection();
    AppTestSupport::hostOf<EditorViewController>(controller()).historyMenu();
    AppTestSupport::idleFor(50);
    EXPECT_EQ(popup(), nullptr);

    select({roadmap});
    const QRect row = list().visualRect(list().model()->index(*list().getIndex(roadmap), 0));
    // The menu opens beside the row, at the width of the first split pane plus 5 and the row's top
    // plus 8. A pane 200 wide and a row at y = 60 give (205, 68) in the list's viewport, which is
    // then mapped to the screen.
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).popupLocation(),
              list().viewport()->mapToGlobal(QPoint(AppTestSupport::hostOf<MainWindowWidgets>(controller()).editorSplit()->widget(0)->width() + 5, row.y() + 8)));
    AppTestSupport::hostOf<EditorViewController>(controller()).historyMenu();
    ASSERT_TRUE(waitUntil([&] { return popup() != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(popup());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("fileMenu.history"));
    ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(commits.size()));
    // The entries stand in the order of getCommits(), each showing its commit's date.
    for (std::size_t at = 0; at < commits.size(); ++at)
        EXPECT_EQ(menu->actions().at(static_cast<qsizetype>(at))->text(), commits[at].getDate());
    // An open popup takes the input, so it has to be gone before another window is activated.
    menu->close();
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    // In a note window: beside the window's right edge, near its bottom.
    AppTestSupport::hostOf<EditorViewController>(controller()).openInNewWindow(roadmap, std::nullopt, false);
    auto *window = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.first().data());
    ASSERT_TRUE(window);
    activate(window->window());
    const QWidget *content = window->view();
    // For a content area of 600 by 400 the menu opens at (610, 395), measured from its top left
    // corner.
    EXPECT_EQ(window->popupLocation(), content->mapToGlobal(QPoint(content->width() + 10, content->height() - 5)));
}

TEST_F(NoteCommands, WithoutSelectedNotesTheCommandsDoNothing) {
    choose({QStringLiteral("Books")});
    // The list has to hold rows, so that it is the missing selection and not an empty folder that
    // stops the commands.
    ASSERT_TRUE(waitUntil([] { return list().model()->rowCount() > 0; }));
    list().clearSelection();
    list().setFocus(Qt::OtherFocusReason);
    // The editor empties some time after the selection goes. Waiting for it leaves no open note
    // that a command could act on.
    ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note == nullptr; }));
    const QStringList before = QDir(pathOf("/Books")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    AppTestSupport::hostOf<EditorViewController>(controller()).duplicate();
    AppTestSupport::hostOf<EditorViewController>(controller()).toggleContainer();
    AppTestSupport::hostOf<EditorViewController>(controller()).changeCreationDate();
    AppTestSupport::hostOf<EditorViewController>(controller()).historyMenu();
    AppTestSupport::hostOf<EditorViewController>(controller()).openWindow();
    // Gives anything the five calls may have started time to show. The checks then cover their
    // possible traces: new files, a sheet, a popup and a note window.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(QDir(pathOf("/Books")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(AppDelegate::noteWindows.isEmpty());
}

TEST_F(NoteCommands, MoveMenuPopsUpTheMoveSubmenu) {
    const auto roadmap = note(QStringLiteral("/Work/Plans/Roadmap.md"));
    choose({QStringLiteral("Plans")});
    activate(s_window->window());
    // Null when no popup is open, and also when the open one is not a menu.
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };

    // Not without a selected row.
    list().clearSelection();
    AppTestSupport::hostOf<EditorViewController>(controller()).moveMenu();
    AppTestSupport::idleFor(50);
    EXPECT_EQ(popup(), nullptr);

    select({roadmap});
    AppTestSupport::hostOf<EditorViewController>(controller()).moveMenu();
    // Polled for, as the menu may open in a later turn of the loop.
    ASSERT_TRUE(waitUntil([&] { return popup() != nullptr; }));
    QMenu *menu = popup();
    EXPECT_EQ(menu->objectName(), QStringLiteral("fileMenu.move"));
    // The one in the main menu, refilled for this note: the trash first, then the other folders.
    EXPECT_EQ(menu, s_window->window()->findChild<QMenu *>(QStringLiteral("fileMenu.move")));
    // Separators have no folder behind them, so they are left out and the first entry is a real
    // target.
    QStringList targets;
    for (const QAction *item : menu->actions())
        if (!item->isSeparator())
            targets.append(item->text());
    ASSERT_FALSE(targets.isEmpty());
    EXPECT_EQ(targets.first(), QStringLiteral("Trash"));
    const auto books = Storage::shared().getProjectBy(QUrl::fromLocalFile(pathOf("/Books")));
    ASSERT_NE(books, nullptr);
    EXPECT_TRUE(targets.contains(books->getNestedLabel())) << targets.join(QStringLiteral(", ")).toStdString();
    // Not the note's own folder.
    const auto plans = roadmap->project();
    ASSERT_NE(plans, nullptr);
    EXPECT_FALSE(targets.contains(plans->getNestedLabel()));
    EXPECT_TRUE(menu->isVisible());
    // Closed and awaited, so the next test does not start with a popup that takes its input.
    menu->close();
    EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
}

} // namespace
