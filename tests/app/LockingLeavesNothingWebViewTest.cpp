/*
 * Checks that locking a note takes away what its open state left behind: its tags, thumbnails,
 * rendered pages, and the files under the cache, data, runtime and temporary folders. One main
 * window over a library written beforehand serves all the tests. A test opens a note, shows it in
 * list and preview, notes down keys, paths and byte samples, locks it, and then looks for those
 * traces. They must be gathered before the lock, since the note's text and picture cannot be read
 * in plain form afterwards. Further tests cover work still under way at the lock, the kept page
 * body, and two previews side by side.
 */
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteLockTraces.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewPage.h"
#include "app/View/MPreviewView.h"
#include "app/View/NotesTableView.h"
#include "app/View/RowThumbnailCache.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SearchTextField.h"
#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SleepLockEvents.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/PreviewWebViewSupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using Notes = QList<std::shared_ptr<Note>>;

namespace {

const QString password = QStringLiteral("lock-test");

// Noise, so that no other file holds a run of its bytes by chance.
void writePicture(const QString &path, quint32 seed) {
    // A fixed seed gives the same picture in each run, and different seeds give the notes
    // different pictures. The 0xff000000 sets the top byte to opaque.
    QImage image(64, 48, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path, "PNG"));
}

// A sample of 48 bytes to recognise a copy of the picture by. It is taken from the middle because
// the start of a PNG holds the signature and header, which pictures of one size share. The size
// check makes sure the middle lies well inside the image data.
QByteArray middleOf(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_GT(bytes.size(), 1000) << qPrintable(path);
    return bytes.mid(bytes.size() / 2, 48);
}

// Every file below the application's cache, data, runtime and temporary folders that holds one
// of the needles.
QStringList filesHolding(const QList<QByteArray> &needles) {
    QStringList found;
    for (const char *variable : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        QDirIterator files(qEnvironmentVariable(variable), QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo info(files.next());
            QFile file(info.filePath());
            // A file may vanish between being listed and being opened while the app tidies up; it
            // then fails to open and is passed over. Links are skipped because their target, not
            // the link, holds the bytes.
            if (info.isSymLink() || !info.isFile() || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (std::any_of(needles.cbegin(), needles.cend(), [&](const QByteArray &needle) { return bytes.contains(needle); }))
                found.append(info.filePath());
        }
    }
    return found;
}

// Null when there is no editor, when its markdown view is not a preview container, or when the web
// view is gone. Callers check for null, since locking may remove the view.
MPreviewView *previewOf(const EditTextView *editor) {
    const auto *container = editor ? qobject_cast<MPreviewContainerView *>(editor->markdownView.data()) : nullptr;
    return container ? container->webView.data() : nullptr;
}

// The host of the page's URL names the view's own folder. Callers that check the folder after a
// lock or a close take this path beforehand, while the view and its URL are still there.
QString pageFolderOf(const MPreviewView &view) {
    return *PrivateTempFolder::path() + u'/' + PreviewPage::previewFolderName + u'/' + view.pageUrl().host();
}

// The picture element alone is not enough: naturalWidth stays 0 until the image has been loaded
// and decoded. Without the element the first half is already false.
bool showsPicture(MPreviewView &view) {
    return PreviewWebViewSupport::waitFor(
        view, QStringLiteral("document.querySelector('img.quirnel-preview') && "
                             "document.querySelector('img.quirnel-preview').naturalWidth > 0"));
}

// One colour all over: the empty page of a locked note.
bool drawsNothing(QWidget &view) {
    // Compares every fourth pixel in both directions with the top left one, which is enough to
    // find text or a picture and keeps repeated polling cheap.
    const QImage drawn = view.grab().toImage();
    for (int y = 0; y < drawn.height(); y += 4)
        for (int x = 0; x < drawn.width(); x += 4)
            if (drawn.pixel(x, y) != drawn.pixel(0, 0))
                return false;
    return true;
}

// The body can be missing while a page is being replaced; that reads as empty text instead of a
// script error.
QString pageText(MPreviewView &view) {
    return PreviewWebViewSupport::evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// One main window over a library of secret notes, each with its marker text, its tag and its
// picture; one plain note shares a tag with every secret one of the root.
class LockingLeavesNothing : public ::testing::Test {
protected:
    // The settings and the whole library have to be in place before the window is started at the
    // end, so that it finds the notes when it loads.
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        // Thumbnails only where a case shows them.
        UserDefaultsManagement::setHidePreviewImages(true);
        const QString root = SelectionLibrary::root();
        NoteTestSupport::writeFile(root + QStringLiteral("/Plain.md"), "# Plain\n\nNothing to hide. #sharedtag\n");
        // Counts up per note, so a byte sample from one picture does not match another note's
        // picture.
        quint32 seed = 1;
        // Nearly one note per case, so a note locked in one is not needed open in another. A name
        // with a slash puts the note in a folder of its own, which the folder commands can then
        // lock without touching the rest.
        for (const char *name : {"One", "All", "Sleep", "Slow", "Pictured", "Vault/Inside", "Crypt/Deep", "Kept/Body"}) {
            const QString path = root + u'/' + QString::fromLatin1(name) + QStringLiteral(".md");
            const QString picture = QFileInfo(path).path() + QStringLiteral("/i/") +
                                    QFileInfo(path).baseName().toLower() + QStringLiteral(".png");
            writePicture(picture, seed++);
            // Built from the file name alone: "Vault/Inside" gives "insidetag". The first test
            // derives the same name again to look for the row.
            const QByteArray tag = QFileInfo(path).baseName().toLower().toUtf8() + "tag";
            QByteArray text = "# " + QFileInfo(path).baseName().toUtf8() + "\n\n" + marker(name) + " #" + tag + " #sharedtag\n\n![](i/" +
                              QFileInfo(picture).fileName().toUtf8() + ")\n";
            if (QByteArray(name) == "Slow") {
                // Tables thousands of columns wide take the renderer seconds.
                QByteArray wide = "\n";
                // Three rows of 3000 cells make one table of about 36,000 bytes. The newline at
                // the start of "wide" leaves a blank line between the copies, so the eight repeats
                // are separate tables, about 288,000 bytes together.
                for (const char *cell : {"| h ", "|---", "| c "}) {
                    for (int column = 0; column < 3000; ++column)
                        wide += cell;
                    wide += "|\n";
                }
                text += wide.repeated(8);
            }
            NoteTestSupport::writeFile(path, text);
        }
        // Two notes of two folders whose pictures lie at the same relative path.
        for (const Side &side : sides) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(side.colour);
            const QString path = root + QString::fromLatin1(side.path);
            QDir().mkpath(QFileInfo(path).path() + QStringLiteral("/i"));
            EXPECT_TRUE(image.save(QFileInfo(path).path() + QStringLiteral("/i/picture.png")));
            NoteTestSupport::writeFile(path, "# Side\n\n![](i/picture.png)\n");
        }
        // The fixture takes over ownership through a plain pointer; TearDownTestSuite deletes it.
        s_window = SelectionLibrary::start().release();
        QApplication::setActiveWindow(s_window->window());
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }
    // Runs after each test and is also called by hand between the roads of the first one, so it
    // has to work when there is nothing left to undo.
    void TearDown() override {
        // The hook set in a test refers to that test's local variables, so it must be gone before
        // a later load could call it.
        list().rowThumbnails().beforeLoad = {};
        // Goes over a copy of the list, so closing a window may change the original meanwhile.
        for (const QPointer<EditorViewController> &window : QList(AppDelegate::noteWindows)) {
            if (window && window->view())
                window->view()->window()->close();
        }
        // togglePreview switches both ways, so it is called just when the preview is on.
        if (editor().isPreviewEnabled())
            controller().togglePreview(nullptr);
        UserDefaultsManagement::setHidePreviewImages(true);
        AppTestSupport::nextTurnsRan();
    }

    struct Side {
        const char *path;
        QColor colour;
    };
    // The red channels are 180 apart, far more than the tolerance of the colour comparison, so one
    // picture cannot pass for the other.
    static inline const Side sides[] = {{"/Left/Side.md", QColor(220, 40, 40)}, {"/Right/Side.md", QColor(40, 80, 220)}};

    // "Vault/Inside" becomes "Xq7-Vault-Inside-secret-words", a text that no other note holds.
    static QByteArray marker(const char *name) { return "Xq7-" + QByteArray(name).replace('/', '-') + "-secret-words"; }
    static ViewController &mainController() { return *s_window->viewController(); }
    static EditorViewController &controller() { return hostOf<EditorViewController>(mainController()); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(mainController()); }
    static EditTextView &editor() { return *widgets().mainEditor(); }
    static NotesTableView &list() { return *widgets().noteListView(); }
    static SidebarOutlineView &sidebar() { return *widgets().sidebarView(); }
    // Kept: encrypting renames the file.
    static std::shared_ptr<Note> note(const char *name) {
        // The note is looked up by its plain path once and then kept by name, because that path no
        // longer leads to it after encryption. A failed lookup stays null in the table and is
        // tried again on the next call.
        static QHash<QString, std::shared_ptr<Note>> notes;
        std::shared_ptr<Note> &found = notes[QString::fromLatin1(name)];
        if (!found)
            found = Storage::shared().getBy(
                QUrl::fromLocalFile(SelectionLibrary::root() + u'/' + QString::fromLatin1(name) + QStringLiteral(".md")));
        return found;
    }
    static std::shared_ptr<Project> folder(const char *name) { return note(name)->project(); }

    static bool hasTagRow(const QString &tag) {
        const SidebarModel &model = sidebar().sidebarModel();
        // The search starts at the first top-level row and goes down into the children, stopping
        // at the first exact match. A tag that merely begins with the same letters does not count.
        return !model.match(model.index(0, 0), Qt::DisplayRole, tag, 1, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    }
    static void selectSidebarRow(const QString &label) {
        const QModelIndex row = SelectionLibrary::row(sidebar().sidebarModel(), label);
        // A failed assertion leaves this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(row.isValid()) << label.toStdString();
        sidebar().selectRowIndexes({row}, false);
        AppTestSupport::nextTurnsRan();
    }
    static void activateMain() {
        s_window->window()->activateWindow();
        QApplication::setActiveWindow(s_window->window());
        EXPECT_TRUE(waitUntil([] { return QApplication::activeWindow() == s_window->window(); }, 5000));
    }
    // The note in the main editor as its page, with its picture, and selected in the list.
    static MPreviewView *showPage(const std::shared_ptr<Note> &shown) {
        activateMain();
        list().setSelected(shown);
        // The editor takes up the selection with a delay. Turning the preview on before the note
        // has arrived could show the previous note's page.
        EXPECT_TRUE(waitUntil([&] { return editor().note == shown; }));
        if (!editor().isPreviewEnabled())
            controller().togglePreview(nullptr);
        MPreviewView *page = previewOf(&editor());
        // Reports a missing page but still returns null, so a caller that goes on to use the view
        // has to check it.
        EXPECT_TRUE(page && showsPicture(*page));
        return page;
    }
    // The note's row shows its thumbnails.
    static void showThumbnails(const std::shared_ptr<Note> &shown) {
        UserDefaultsManagement::setHidePreviewImages(false);
        list().reloadData();
        // Each poll repaints the list and asks for the row again, since the thumbnails arrive
        // later and the row's index may have changed by then.
        EXPECT_TRUE(waitUntil([&] {
            list().viewport()->repaint();
            const std::optional<int> row = list().getIndex(shown);
            const RowThumbnails::Row *state = row ? list().rowThumbnails().row(*row) : nullptr;
            return state && !state->images.isEmpty();
        }));
    }
    // The cache keys of the note's pictures; a picture without a key is left out. Tests take them
    // while the note is open and ask the cache about them once it is locked.
    static QStringList thumbnailKeys(const Note &shown) {
        QStringList keys;
        for (const QUrl &image : shown.imageUrl().value_or(QList<QUrl>()))
            if (const std::optional<QString> key = RowThumbnailCache::key(image))
                keys.append(*key);
        return keys;
    }
    static bool rowShowsThumbnails(const std::shared_ptr<Note> &shown) {
        const std::optional<int> row = list().getIndex(shown);
        const RowThumbnails::Row *state = row ? list().rowThumbnails().row(*row) : nullptr;
        // The row's state is matched against the note as well, because after a change in the list
        // the same index may still hold the state of another note.
        return state && state->note == shown && !state->images.isEmpty();
    }
    // An encrypted note, unlocked, with its tags in the sidebar. Encrypted as the commands do,
    // so the thumbnails of its plain days go.
    static std::shared_ptr<Note> unlocked(const char *name) {
        const std::shared_ptr<Note> secret = note(name);
        if (!secret->isEncrypted()) {
            // The traces object is made while the note is still plain and swept after it has been
            // encrypted. Made later, it would see the note in its encrypted form.
            const NoteLockTraces traces({secret});
            EXPECT_TRUE(secret->encrypt(password));
            traces.sweep();
        }
        EXPECT_TRUE(secret->unLock(password));
        secret->load(true);
        // The tags are put into the sidebar explicitly, so that a test has a row whose
        // disappearance it can check.
        hostOf<FileEventViews>(mainController()).insertTags(secret);
        return secret;
    }
    // What to look for on disk: the note's marker text and a piece of its picture. The picture
    // file must still be readable in plain form at this point.
    static QList<QByteArray> needles(const char *name, const QString &picture) {
        return {marker(name), middleOf(picture)};
    }

    static MainWindowController *s_window;
};

MainWindowController *LockingLeavesNothing::s_window = nullptr;

} // namespace

// Takes one note through each way of locking it. Every round first proves that the traces exist,
// then locks, then checks the sidebar, the thumbnail cache, the page folders, the disk and the
// screen. The proof matters: without it a check for absence would pass for a note that had never
// left anything.
TEST_F(LockingLeavesNothing, EveryRoadThatLocksTakesTagsThumbnailsAndPagesAway) {
    // The state the note is brought into before the lock: encrypted and opened by itself,
    // encrypted and opened with its folder, or still plain, where the encryption itself is the
    // lock.
    enum class Start { unlockedNote, unlockedFolder, plainFolder };
    struct Road {
        const char *name;
        const char *note;
        Start start;
        bool noteWindow; // the note is also shown in a window of its own
        // Called once the note is selected and shown in the main window, as the commands act on
        // the current selection.
        std::function<void()> lock;
    } const roads[] = {
        {"one note, from the lock command", "One", Start::unlockedNote, true, [] { controller().toggleNotesLock(nullptr); }},
        {"a folder, from Lock Folder", "Vault/Inside", Start::unlockedFolder, false,
         [] { sidebar().toggleFolderLock(nullptr); }},
        {"a folder, encrypted", "Crypt/Deep", Start::plainFolder, false,
         [] { sidebar().encrypt({folder("Crypt/Deep")}, password); }},
        {"Lock All, from the File menu", "All", Start::unlockedNote, false,
         [] { s_window->window()->findChild<QAction *>(QStringLiteral("fileMenu.lockAll"))->trigger(); }},
        {"the screen lock", "Sleep", Start::unlockedNote, false, [] { emit AppTestSupport::systemEvents(mainController()).screenLocked(); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        const QString tag = QFileInfo(QString::fromLatin1(road.note)).baseName().toLower() + QStringLiteral("tag");
        const std::shared_ptr<Note> secret = note(road.note);
        ASSERT_TRUE(secret);
        const bool inFolder = road.start != Start::unlockedNote;
        // The sidebar's own commands do both steps here, since a folder lock needs a folder that
        // was encrypted as one. Events run in between so the first step has settled before the
        // second begins.
        if (road.start == Start::unlockedFolder) {
            // The folder's notes are encrypted with it and opened with it.
            sidebar().encrypt({secret->project()}, password);
            AppTestSupport::nextTurnsRan();
            sidebar().unlock({secret->project()}, password, std::nullopt);
        } else if (road.start == Start::unlockedNote) {
            unlocked(road.note);
        }
        // A folder case needs its folder selected, because the folder commands work on the
        // sidebar's selection. The other cases use the row that lists the notes of the root.
        ASSERT_NO_FATAL_FAILURE(selectSidebarRow(inFolder ? secret->project()->label : QStringLiteral("Notes")));
        ASSERT_TRUE(road.start == Start::plainFolder ? !secret->isEncrypted() : secret->isUnlocked());
        ASSERT_TRUE(waitUntil([&] { return hasTagRow(tag) && list().getIndex(secret); }, 5000));
        // With no picture this is an empty path, which the existence check on the next line
        // catches.
        const QString picture = secret->imageUrl().value_or(QList<QUrl>()).value(0).toLocalFile();
        ASSERT_TRUE(QFileInfo::exists(picture)) << picture.toStdString();
        const QList<QByteArray> traces = needles(road.note, picture);

        // The text in the editor first: a plain note's inline picture is cached for it.
        QStringList editorThumbnails;
        // A plain note also gets a thumbnail file for the picture inside the editor's text. It is
        // noted down here because the encryption has to remove it too.
        if (road.start == Start::plainFolder) {
            activateMain();
            list().setSelected(secret);
            ASSERT_TRUE(waitUntil([&] { return editor().note == secret; }));
            const QUrl file = *NoteAttachment::getCacheUrl(QUrl::fromLocalFile(picture), NoteAttachment::thumbnailsFolderName);
            EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(file.toLocalFile()); }, 5000));
            editorThumbnails.append(file.toLocalFile());
        }
        ASSERT_NO_FATAL_FAILURE(showThumbnails(secret));
        const QStringList keys = thumbnailKeys(*secret);
        ASSERT_FALSE(keys.isEmpty());
        MPreviewView *page = showPage(secret);
        ASSERT_NE(page, nullptr);
        QList<MPreviewView *> pages = {page};
        // A second view of the same note has its own page folder, so the lock must reach further
        // than the main editor.
        if (road.noteWindow) {
            controller().openInNewWindow(secret, std::nullopt, true);
            ASSERT_TRUE(waitUntil([] { return !AppDelegate::noteWindows.isEmpty() && previewOf(AppDelegate::noteWindows.first()->editorView()); }));
            MPreviewView *windowPage = previewOf(AppDelegate::noteWindows.first()->editorView());
            ASSERT_TRUE(showsPicture(*windowPage));
            pages.append(windowPage);
            // The new window has taken the focus; the lock command should be given in the main
            // window.
            activateMain();
        }
        // Kept as paths, not views: by the time they are checked, the lock may have destroyed the
        // view or given it another URL.
        QStringList pageFolders;
        for (MPreviewView *shown : std::as_const(pages))
            pageFolders.append(pageFolderOf(*shown));
        EXPECT_FALSE(filesHolding(traces).isEmpty()) << "the page folders held nothing to take away";

        road.lock();

        EXPECT_TRUE(secret->isEncryptedAndLocked());
        // Waited for, as the sidebar may drop the row in a later turn of the event loop.
        EXPECT_TRUE(waitUntil([&] { return !hasTagRow(tag); }, 3000)) << "a tag only the locked note carries stays";
        // Plain.md carries this tag as well, and it lies in the root. In the folder cases the
        // locked note was the one note of its folder, so there is no other carrier to keep the
        // row.
        if (!inFolder) {
            EXPECT_TRUE(hasTagRow(QStringLiteral("sharedtag"))) << "a tag another note carries went";
        }
        for (const QString &key : keys)
            EXPECT_FALSE(list().rowThumbnails().cache().holds(key));
        for (const QString &file : std::as_const(editorThumbnails))
            EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(rowShowsThumbnails(secret));
        for (const QString &pageFolder : std::as_const(pageFolders))
            EXPECT_FALSE(QFileInfo::exists(pageFolder)) << pageFolder.toStdString();
        // A render still under way would land now.
        QThreadPool::globalInstance()->waitForDone();
        AppTestSupport::idleFor(300);
        EXPECT_EQ(filesHolding(traces), QStringList());
        // The views are fetched anew, since those from before the lock may no longer exist. A null
        // entry means that there is no page left to check.
        QList<MPreviewView *> left = {previewOf(&editor())};
        for (const QPointer<EditorViewController> &window : std::as_const(AppDelegate::noteWindows))
            left.append(window ? previewOf(window->editorView()) : nullptr);
        for (MPreviewView *shown : std::as_const(left)) {
            if (shown) {
                EXPECT_TRUE(waitUntil([&] { return !pageText(*shown).contains(QString::fromLatin1(marker(road.note))); }, 5000));
                // The document can already be empty while the widget still draws its last image,
                // so the pixels are checked apart from the text.
                EXPECT_TRUE(waitUntil([&] { return drawsNothing(*shown); }, 5000)) << "the screen still shows the page";
            }
        }

        EXPECT_TRUE(s_window->window()->grab().save(PreviewWebViewSupport::screenshotsFolder() + QStringLiteral("/locked-") +
                                                    QFileInfo(QString::fromLatin1(road.note)).baseName() + QStringLiteral(".png")));
        // The screen lock leaves the editor in its locked state. It is lifted here, or the next
        // road could not show its note.
        if (AppTestSupport::isEditorStateLocked(mainController())) {
            emit AppTestSupport::systemEvents(mainController()).screenUnlocked();
            EXPECT_TRUE(waitUntil([] { return !AppTestSupport::isEditorStateLocked(mainController()); }));
        }
        // The next road has to start without note windows, with the preview off and with
        // thumbnails hidden, as the fixture's own call comes just once, after the last road.
        TearDown();
    }
}

// Locks at the moment when work on the open note is still running: first two page renders, then a
// thumbnail load. Both finish after the lock, and their results must then be thrown away instead
// of being written or shown.
TEST_F(LockingLeavesNothing, LockingWhileThePageRendersOrThumbnailsAreMadeDropsTheLateResults) {
    ASSERT_NO_FATAL_FAILURE(selectSidebarRow(QStringLiteral("Notes")));

    // The main editor's page and a page outside any editor, both rendering when the note locks.
    const std::shared_ptr<Note> slow = unlocked("Slow");
    const QString picture = slow->imageUrl().value_or(QList<QUrl>()).value(0).toLocalFile();
    const QList<QByteArray> traces = needles("Slow", picture);
    MPreviewView *page = showPage(slow);
    ASSERT_NE(page, nullptr);
    // A view without an editor around it is not reached through the list of windows, so it shows
    // whether the lock also finds pages that stand alone.
    MPreviewView loose(nullptr, slow, {}, false);
    loose.resize(400, 300);
    loose.show();
    ASSERT_TRUE(showsPicture(loose));
    // Both pages have finished rendering once by now; this call and the next start a new render in
    // each.
    controller().refillEditArea(true);
    loose.load(slow, true);
    const auto rendering = [](MPreviewView &view) { return view.findChild<QLabel *>(QStringLiteral("rendering"))->isVisible(); };
    // Both renders must be seen running at the same time. If one had already finished, the lock
    // would not meet it halfway and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return rendering(*page) && rendering(loose); }, 5000)) << "the render was not slow enough to see";
    activateMain();
    list().setSelected(slow);
    controller().toggleNotesLock(nullptr);
    ASSERT_TRUE(slow->isEncryptedAndLocked());
    // Lets the late renders come to their end, so that anything they would write is there to be
    // found.
    QThreadPool::globalInstance()->waitForDone();
    AppTestSupport::idleFor(500);
    EXPECT_EQ(filesHolding(traces), QStringList());
    for (MPreviewView *shown : {previewOf(&editor()), &loose}) {
        if (shown) {
            EXPECT_TRUE(waitUntil([&] { return !pageText(*shown).contains(QString::fromLatin1(marker("Slow"))); }, 5000));
        }
    }

    // A row's thumbnails being made when the note locks.
    const std::shared_ptr<Note> pictured = unlocked("Pictured");
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(pictured).has_value(); }));
    const QStringList keys = thumbnailKeys(*pictured);
    ASSERT_FALSE(keys.isEmpty());
    const QList<QByteArray> picturedTraces = needles("Pictured", pictured->imageUrl()->first().toLocalFile());
    // Shared between the test and the thread that loads thumbnails, hence atomic: "started"
    // reports that a load has begun, "released" lets it go on.
    std::atomic<bool> started{false}, released{false};
    // Declared after the two flags, so it runs before they are destroyed, also when an assertion
    // leaves the test early. Without it the loader would wait forever for the release, or read
    // flags that no longer exist.
    const auto release = qScopeGuard([&] {
        released = true;
        list().rowThumbnails().waitForLoads();
    });
    // Holds the load at its beginning until the test releases it, which makes the overlap with the
    // lock certain instead of a matter of timing.
    list().rowThumbnails().beforeLoad = [&] {
        started = true;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Its row alone in the list, so the thumbnails counted are its own, whatever an earlier case
    // left showing.
    const auto search = [](const QString &text) {
        widgets().searchTextField()->setText(text);
        widgets().searchTextField()->controlTextDidChange();
    };
    // Clears the search on every way out, so the tests that follow see the full list again.
    const auto unsearch = qScopeGuard([&] {
        search(QString());
        AppTestSupport::listRebuilt(mainController());
    });
    search(QStringLiteral("Pictured"));
    ASSERT_TRUE(AppTestSupport::listRebuilt(mainController()));
    ASSERT_EQ(list().getNoteList(), QList<std::shared_ptr<Note>>{pictured});
    UserDefaultsManagement::setHidePreviewImages(false);
    list().reloadData();
    // Repainting the row is what asks for its thumbnails; the wait ends when the loader has
    // reached the hook.
    ASSERT_TRUE(waitUntil([&] {
        list().viewport()->repaint();
        return started.load();
    }));
    // Read while the load is held, so the thumbnail under way is not yet counted.
    const int made = list().rowThumbnails().cache().madeCount();
    controller().lockUnlocked({pictured});
    ASSERT_TRUE(pictured->isEncryptedAndLocked());
    // Released after the lock on purpose: the load now goes on for a note that is already locked.
    released = true;
    list().rowThumbnails().waitForLoads();
    AppTestSupport::idleFor(300);
    list().viewport()->repaint();
    // An unchanged count shows that no thumbnail was made at all, which is more than the cache
    // having dropped it afterwards.
    EXPECT_EQ(list().rowThumbnails().cache().madeCount(), made);
    for (const QString &key : keys)
        EXPECT_FALSE(list().rowThumbnails().cache().holds(key));
    EXPECT_FALSE(rowShowsThumbnails(pictured));
    EXPECT_EQ(filesHolding(picturedTraces), QStringList());
}

// The page's body is kept for the next switch to the page: a note encrypted since takes it along,
// though no page shows it any more.
TEST_F(LockingLeavesNothing, ThePageBodyKeptForTheNextSwitchGoesWhenItsNoteIsEncrypted) {
    const std::shared_ptr<Note> kept = note("Kept/Body");
    ASSERT_TRUE(kept);
    // The sidebar's commands encrypt the folders selected in it.
    ASSERT_NO_FATAL_FAILURE(selectSidebarRow(kept->project()->label));
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(kept).has_value(); }, 5000));
    ASSERT_NE(showPage(kept), nullptr);
    // Back to the text view. From here on no page shows the note, and its rendered body lives on
    // just in the store for the next switch.
    controller().togglePreview(nullptr);
    ASSERT_TRUE(waitUntil([] { return !editor().isPreviewEnabled(); }));
    // Makes sure there is a kept body to lose; otherwise the check after the encryption would pass
    // without proving anything.
    ASSERT_TRUE(MPreviewView::keepsRenderedBody());

    sidebar().encrypt({folder("Kept/Body")}, password);
    ASSERT_TRUE(kept->isEncryptedAndLocked());
    EXPECT_TRUE(waitUntil([] { return !MPreviewView::keepsRenderedBody(); }));
    // Encrypting the shown note may leave the editor locked, which would carry over into the next
    // test, as all of them share one window.
    if (AppTestSupport::isEditorStateLocked(mainController())) {
        emit AppTestSupport::systemEvents(mainController()).screenUnlocked();
        EXPECT_TRUE(waitUntil([] { return !AppTestSupport::isEditorStateLocked(mainController()); }));
    }
}

// The two notes refer to their pictures by the same relative path, i/picture.png. If the views
// shared a folder, one would show the other's picture.
TEST_F(LockingLeavesNothing, TwoPreviewsShowTheirOwnImagesAndAPageGoesWithItsView) {
    Notes notes;
    for (const Side &side : sides) {
        notes.append(Storage::shared().getBy(QUrl::fromLocalFile(SelectionLibrary::root() + QString::fromLatin1(side.path))));
        ASSERT_TRUE(notes.last());
    }
    ASSERT_NO_FATAL_FAILURE(selectSidebarRow(QStringLiteral("Notes")));
    ASSERT_TRUE(waitUntil([&] { return list().getIndex(notes[0]) && list().getIndex(notes[1]); }, 5000));
    MPreviewView *left = showPage(notes[0]);
    ASSERT_NE(left, nullptr);
    controller().openInNewWindow(notes[1], std::nullopt, true);
    ASSERT_TRUE(waitUntil([] { return !AppDelegate::noteWindows.isEmpty() && previewOf(AppDelegate::noteWindows.first()->editorView()); }));
    // Fetched now, because the entry in the list may be gone once the window closes.
    QWidget *noteWindow = AppDelegate::noteWindows.first()->view()->window();
    MPreviewView *right = previewOf(AppDelegate::noteWindows.first()->editorView());
    ASSERT_TRUE(showsPicture(*right));
    ASSERT_TRUE(showsPicture(*left));
    ASSERT_NE(pageFolderOf(*left), pageFolderOf(*right));

    // Each page draws its own picture: its centre on screen has the picture's colour.
    const auto drawn = [](MPreviewView &view) {
        const QVariantList at = PreviewWebViewSupport::evaluate(
                                    view, QStringLiteral("(function () { var r = document.querySelector('img.quirnel-preview')"
                                                         ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
                                    .toList();
        if (at.size() != 2)
            return QColor();
        return QColor(view.grab().toImage().pixel(qRound(at[0].toDouble()), qRound(at[1].toDouble())));
    };
    // Allows a difference below 30 per channel, so small changes in scaling or colour conversion
    // do not matter: 220 against 200 passes, 220 against 40 does not.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 && std::abs(a.blue() - b.blue()) < 30;
    };
    EXPECT_TRUE(waitUntil([&] { return near(drawn(*left), sides[0].colour); }, 10000)) << drawn(*left).name().toStdString();
    EXPECT_TRUE(waitUntil([&] { return near(drawn(*right), sides[1].colour); }, 10000)) << drawn(*right).name().toStdString();
    for (MPreviewView *view : {left, right})
        EXPECT_TRUE(QFileInfo::exists(pageFolderOf(*view) + QStringLiteral("/i/picture.png")));
    // A page reads its own page folder, not another view's.
    for (const auto &[folderOf, answer] : {std::pair{right, "refused"}, std::pair{left, "loaded"}}) {
        // The flag is set back to null first, so the answer from the round before cannot be taken
        // for this one.
        PreviewWebViewSupport::evaluate(
            *left, QStringLiteral("window.fetched = null; var image = new Image();"
                                  "image.onload = function () { window.fetched = 'loaded'; };"
                                  "image.onerror = function () { window.fetched = 'refused'; };"
                                  "image.src = '/%1/%2/i/picture.png';")
                       .arg(PreviewPage::previewFolderName, folderOf->pageUrl().host()));
        EXPECT_TRUE(PreviewWebViewSupport::waitFor(*left, QStringLiteral("window.fetched === '%1'").arg(QLatin1String(answer))))
            << answer;
    }

    // Side by side, as they are on screen.
    const QImage shot =
        PreviewWebViewSupport::sideBySide(s_window->window()->grab().toImage(), noteWindow->grab().toImage(), Qt::white);
    EXPECT_TRUE(shot.save(PreviewWebViewSupport::screenshotsFolder() + QStringLiteral("/two-previews.png")));

    // The note window's page folder goes with its window; the main window's stays while shown.
    const QString rightFolder = pageFolderOf(*right);
    // Both paths are taken before the window closes, since the right view goes with it and the
    // left one moves on to another note.
    const QString leftFolder = pageFolderOf(*left);
    noteWindow->close();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(rightFolder); }, 5000));
    // Checked once the right folder is gone, so a clean-up that removed too much would show here.
    EXPECT_TRUE(QFileInfo::exists(leftFolder));
    // Another note in the same view: nothing of the first stays in the page folder.
    list().setSelected(note("Plain"));
    ASSERT_TRUE(waitUntil([] { return editor().note == note("Plain"); }));
    // The folder itself has to go, even though the main editor lives on: the next note does not
    // take over the folder of the one before.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(leftFolder); }, 5000));
}
